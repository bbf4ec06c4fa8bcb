#include "engine/probes/ssh/SftpOutcome.h"

#include "engine/project/RecordEquality.h"

namespace wrenhold::ondrel {

bool operator==(const SftpOutcome& a, const SftpOutcome& b) { return detail::SameMembers(a, b); }

}  // namespace wrenhold::ondrel
