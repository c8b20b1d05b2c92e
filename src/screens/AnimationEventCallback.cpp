/*
 * Receives messages by name through a table and passes them on to the UI controller or the
 * achievement service. The handlers keep no state: each that has work to do looks its target up at
 * the moment of the call and does nothing when there is none.
 */
#include "screens/AnimationEventCallback.h"

#include "services/AchivementManager.h"
#include "ui/UIController.h"

namespace pimoly {

const engine::MessageTable& AnimationEventCallback::Messages() const {
    // Built on the first call and shared by all instances, since it holds member pointers and no
    // object.
    static const engine::MessageTable table = engine::MessageTable::For<AnimationEventCallback>({
        {"CloseShop", &AnimationEventCallback::CloseShop},
        {"AchivementInit", &AnimationEventCallback::AchivementInit},
        {"GetCoinReward", &AnimationEventCallback::GetCoinReward},
        {"SetAppearIngame", &AnimationEventCallback::SetAppearIngame},
        {"SetShieldButtonPosition", &AnimationEventCallback::SetShieldButtonPosition},
    });
    return table;
}

void AnimationEventCallback::CloseShop() {
    if (auto* ui = UIController::instance()) ui->SetActiveShop(false);
}

void AnimationEventCallback::AchivementInit() {
    if (auto* services = AchivementManager::instance())
        services->Initialize(AchivementManager::NextProcessType::None);
}

void AnimationEventCallback::GetCoinReward() {
    auto* ui = UIController::instance();
    if (!ui) return;
    // Sent by name, so the result screen's type need not be known here.
    if (auto* result = ui->GetUI(GameControllerEnums::GameStatus::Result))
        result->SendMessage("OnRewardCoinEffect");
}

void AnimationEventCallback::SetAppearIngame() {
    if (auto* ui = UIController::instance()) ui->SetActiveIngameUI(true, true);
}

}  // namespace pimoly
