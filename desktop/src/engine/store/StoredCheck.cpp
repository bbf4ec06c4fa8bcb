#include "engine/store/StoredCheck.h"

#include "engine/project/RecordEquality.h"

namespace wrenhold::ondrel {

bool operator==(const StoredCheck& a, const StoredCheck& b) { return detail::SameMembers(a, b); }

}  // namespace wrenhold::ondrel
