#include "core/text/IgnoreCaseSet.h"

#include "core/text/Text.h"

namespace wrenhold::text {

bool IgnoreCaseSet::Add(std::string_view name) { return folded_.insert(FoldCase(name)).second; }

bool IgnoreCaseSet::Contains(std::string_view name) const { return folded_.contains(FoldCase(name)); }

}  // namespace wrenhold::text
