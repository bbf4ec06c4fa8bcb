#pragma once

#include "core/runtime/Runtime.h"
#include "support/TempFolder.h"

#include <memory>

namespace wrenhold::assistant {
class AssistantService;
}  // namespace wrenhold::assistant

namespace wrenhold::desktop {
class AssistantViewModel;
}  // namespace wrenhold::desktop

namespace wrenhold::testing {

// A conversation with the assistant for the pictures: a chat model over the assistant service, set
// up with a provider and a key, whose provider answers from a script and nothing leaves the process.
// Asked about a failing monitor, the assistant answers with text and a code block, reads the
// monitor's history through an action, and then asks to check the monitor, an action that waits for
// the user's Run or Skip. Qt thread only.
class ScriptedAssistant {
public:
    ScriptedAssistant();
    ScriptedAssistant(const ScriptedAssistant&) = delete;
    ScriptedAssistant& operator=(const ScriptedAssistant&) = delete;
    ~ScriptedAssistant();

    // Asks the question and processes events until the chat waits for the decision; fails with a
    // sentence when it does not.
    void AskUntilDecision();

    [[nodiscard]] desktop::AssistantViewModel& Model() const noexcept { return *model_; }
    [[nodiscard]] assistant::AssistantService& Service() const noexcept { return *service_; }
    [[nodiscard]] core::Runtime& Runtime() noexcept { return runtime_; }

private:
    TempFolder folder_;
    core::Runtime runtime_;
    std::shared_ptr<assistant::AssistantService> service_;
    std::unique_ptr<desktop::AssistantViewModel> model_;
};

}  // namespace wrenhold::testing
