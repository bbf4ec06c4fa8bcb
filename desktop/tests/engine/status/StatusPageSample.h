#pragma once

#include "engine/status/StatusPageData.h"

// A fixed status page with every kind of piece: two incidents (one open, one resolved), a window in
// force and a planned one, and two groups whose monitors have days of every class, no checks at
// all, and every level but Down. Shared by the rendering tests and the browser test.
namespace wrenhold::ondrel::sample {

// The page's texts; the sample puts them where the page shows data.
struct SampleTexts {
    std::string Title = "Shop status";
    std::string Group = "Web";
    std::string Monitor = "Api";
    std::string IncidentTitle = "Checkout is slow";
    std::string Note = "A fix is out; we are watching.";
    std::string Covering = "Api and Shop";
    std::string Window = "Database upgrade";
};

[[nodiscard]] StatusPageData SamplePage(const SampleTexts& texts = {});

}  // namespace wrenhold::ondrel::sample
