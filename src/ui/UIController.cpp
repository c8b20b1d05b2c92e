#include "ui/UIController.h"

#include <string_view>

#include "game/GameController.h"
#include "platform/animation/TimelineAnimation.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/ui/RectTransform.h"
#include "resources/AtlasManager.h"
#include "ui/ScreenMotion.h"

namespace pimoly {

namespace {
// "UI_Main" → "Main": the piece after the first underscore names the status the screen belongs to.
std::string_view StatusPiece(std::string_view name) {
    const auto first = name.find('_');
    if (first == std::string_view::npos) return {};
    const auto rest = name.substr(first + 1);
    return rest.substr(0, rest.find('_'));
}
}  // namespace

UIController* UIController::instance() {
    engine::World* world = engine::World::Current();
    if (world) {
        if (engine::GameObject* object = world->Find("UIController")) {
            if (auto* ui = object->GetComponent<UIController>()) {
                s_instance = ui;
                return ui;
            }
        }
    }
    if (UIController* registered = s_instance.get()) return registered;
    if (!world) return nullptr;
    auto* object = world->CreateGameObject("UIController");
    return object->AddComponent<UIController>();
}

void UIController::Awake() {
    // The first controller survives scene loads; a copy in a newly loaded scene goes.
    if (s_instance && s_instance.get() != this) {
        world().Destroy(&gameObject());
        return;
    }
    s_instance = this;
    world().DontDestroyOnLoad(&gameObject());
}

void UIController::SetActiveByStatus(GameStatus status) {
    const std::string_view wanted = ToString(status);
    // A status without a screen (the shop) hides them all and keeps the last shown one as current.
    for (auto& ref : obj_uis) {
        engine::GameObject* screen = ref.get();
        if (!screen) continue;
        const bool show = !wanted.empty() && StatusPiece(screen->name()) == wanted;
        screen->SetActive(show);
        if (show) m_currentUI = screen;
    }
}

void UIController::SetActiveByType(UIType type) {
    const auto i = static_cast<size_t>(type);
    if (i < obj_uis.size()) {
        if (auto* screen = obj_uis[i].get()) screen->SetActive(true);
    }
}

engine::GameObject* UIController::GetUI(GameStatus status) const {
    const std::string_view wanted = ToString(status);
    for (const auto& ref : obj_uis) {
        engine::GameObject* screen = ref.get();
        if (screen && StatusPiece(screen->name()) == wanted) return screen;
    }
    return nullptr;
}

void UIController::RefreshCurrentUI() {
    if (auto* current = m_currentUI.get()) {
        current->SetActive(false);
        current->SetActive(true);
    }
}

void UIController::SetActiveShop(bool isActive) {
    engine::GameObject* shop = obj_shop.get();
    if (!shop) return;
    shop->SetActive(isActive);
    if (isActive) return;
    auto* gc = GameController::instance();
    if (!gc) return;
    // The shop may have spent coins or changed the skin; the screen under it shows both. The screens
    // list these operations among their messages.
    const GameStatus status = gc->GetStatus();
    if (status == GameStatus::Main) {
        if (auto* screen = GetUI(GameStatus::Main)) {
            screen->SendMessage("SetCoinInfo");
            screen->SendMessage("SetShopButton");
            screen->SendMessage("SetShieldButton");
        }
    } else if (status == GameStatus::Result) {
        if (auto* screen = GetUI(GameStatus::Result)) {
            screen->SendMessage("SetCoinInfo");
            screen->SendMessage("SetShopButton");
        }
    }
}

std::shared_ptr<engine::SpriteAtlas> UIController::GetAtlasUI() {
    if (!m_atl_ui) {
        if (auto* atlases = AtlasManager::instance()) m_atl_ui = atlases->GetAtlas("atl_ui", false);
    }
    return m_atl_ui;
}

void UIController::SetActiveIngameUI(bool isActive, bool forceMove) {
    SlideMotion* score = obj_ingameScore.get();
    SlideMotion* gauge = obj_ingameGauge.get();
    if (!isActive) {
        if (gauge) gauge->gameObject().SetActive(false);
        if (score) score->gameObject().SetActive(false);
        return;
    }
    if (forceMove) {
        const auto place = [](SlideMotion* widget, engine::Vector2 position) {
            if (!widget) return;
            if (auto* rt = widget->gameObject().GetComponent<engine::RectTransform>())
                rt->anchoredPosition = position;
        };
        place(score, aniPosOrigin[0]);
        place(gauge, aniPosOrigin[1]);
    }
    if (score) score->gameObject().SetActive(true);
    if (gauge) gauge->gameObject().SetActive(true);
    // Triggers after showing: a hidden widget drops its triggers.
    if (gauge) gauge->SetTrigger("start");
    if (score) score->SetTrigger("start");
}

void UIController::SetFadeInOut(FadeType type, std::function<void()> callback, bool isConnectedFadeOut) {
    fadeCallback_ = std::move(callback);
    connectedFadeOut_ = isConnectedFadeOut;
    if (auto* overlay = obj_faceInOut.get()) {
        if (!overlay->activeSelf()) overlay->SetActive(true);
    }
    engine::TimelineAnimation* fade = obj_sp_FadeEffect.get();
    const char* animation = nullptr;
    if (type == FadeType::FadeIn) {
        animation = "fade_in";
        if (fade) fade->AddCompletionHandler([this](const std::string& name) { OnFadeInComplete(name); });
    } else if (type == FadeType::FadeOut) {
        animation = "fade_out";
        if (fade) fade->AddCompletionHandler([this](const std::string& name) { OnFadeOutComplete(name); });
    } else {
        return;
    }
    if (fade && fade->SetAnimation(0, animation, false)) return;
    // No fade animation here: the moment it would have reached is now.
    if (type == FadeType::FadeIn) {
        OnFadeInComplete("fade_in");
    } else {
        OnFadeOutComplete("fade_out");
    }
}

void UIController::OnFadeInComplete(const std::string& animation) {
    if (animation != "fade_in") return;
    // Every fade-in handler still registered hears this completion; the callback runs for the first.
    // Taken before the call, so a fade the callback starts keeps its own callback.
    auto callback = std::move(fadeCallback_);
    fadeCallback_ = nullptr;
    if (callback) callback();
    if (connectedFadeOut_) SetFadeInOut(FadeType::FadeOut, nullptr, true);
}

void UIController::OnFadeOutComplete(const std::string& animation) {
    if (animation != "fade_out") return;
    if (auto* fade = obj_sp_FadeEffect.get()) fade->ResetState();
    if (auto* overlay = obj_faceInOut.get()) overlay->SetActive(false);
}

void UIController::SetActiveLoading(bool isActive) {
    if (auto* loading = obj_loading.get()) loading->SetActive(isActive);
}

}  // namespace pimoly
