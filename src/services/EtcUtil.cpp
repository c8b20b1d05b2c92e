#include "services/EtcUtil.h"

namespace pimoly {

bool EtcUtil::IsInstalledApp(const std::string& /*packageName*/) {
    // The desktop build has no package manager to ask, and nothing in the game depends on the answer.
    return false;
}

}  // namespace pimoly
