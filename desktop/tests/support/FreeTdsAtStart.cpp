// Test programs prepare FreeTDS's settings as the desktop program does: before main, so before any
// thread of theirs starts. A failure is kept by the configuration and given to every FreeTDS
// connection the tests make.
#include "sql/FreeTdsConfiguration.h"

#include <exception>

namespace {

[[maybe_unused]] const bool FreeTdsPrepared = [] {
    try {
        wrenhold::sql::FreeTdsConfiguration::Prepare();
    } catch (const std::exception&) {
        return false;
    }
    return true;
}();

}  // namespace
