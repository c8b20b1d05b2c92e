#pragma once

#include <string>
#include <vector>

#include "game/EnumExpression.h"
#include "platform/Instance.h"

namespace pimoly {

// Game services: sign-in, achievements, the leaderboard and the cloud copy of the save file.
class AchivementManager : public engine::Component {
  public:
    using NextProcessType = AchivementManagerEnums::NextProcessType;
    using AchivementType = EnumExpression::AchivementType;

    static AchivementManager* instance() { return engine::RegisteredOrNamed(s_instance, "ManagerModules"); }
    void Awake() override;

    void Initialize(NextProcessType next);
    void ReportProgressAchivement(AchivementType type, double progress);
    // Reports since the last call, as "name:progress" (for the automation interface).
    std::vector<std::string> TakeReports();

    bool isInitialized = false;

  private:
    std::vector<std::string> reports_;
    static inline engine::Ref<AchivementManager> s_instance;
};

}  // namespace pimoly
