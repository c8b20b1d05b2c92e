#include "services/AchivementManager.h"

#include <utility>

namespace pimoly {

void AchivementManager::Awake() {
    if (!s_instance) s_instance = this;
}

void AchivementManager::Initialize(NextProcessType /*next*/) {
    isInitialized = true;
}

void AchivementManager::ReportProgressAchivement(AchivementType type, double progress) {
    reports_.push_back(std::string(ToString(type)) + ":" + std::to_string(static_cast<int>(progress)));
}

std::vector<std::string> AchivementManager::TakeReports() {
    return std::exchange(reports_, {});
}

}  // namespace pimoly
