#pragma once

#include <string>

namespace pimoly {

// Small questions to the device that no manager owns.
class EtcUtil {
  public:
    // Whether an app with this Android package identifier is installed. Only Android's package manager can
    // tell; everywhere else the answer is no.
    static bool IsInstalledApp(const std::string& packageName);
};

}  // namespace pimoly
