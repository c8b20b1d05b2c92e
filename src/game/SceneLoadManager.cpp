/*
 * Loads scenes and runs the opening screens. SplashScene starts loading "game" and disables itself
 * when that is done. In the logo screen, AddPart records the pictures, OnEnable starts the
 * animation, and LateUpdate copies the track values onto the parts. EndFrame then leads through a
 * delayed LoadNextScene to a fade and the Main status.
 */
#include "game/SceneLoadManager.h"

#include "game/GameController.h"
#include "platform/animation/TimelineAnimation.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiGraphics.h"
#include "ui/UIController.h"
#include "world/MapController.h"

namespace pimoly {

SceneLoadManager* SceneLoadManager::instance() {
    if (SceneLoadManager* registered = s_instance.get()) return registered;
    engine::World* world = engine::World::Current();
    engine::GameObject* object = world ? world->Find("ManagerModules") : nullptr;
    // The result is not stored, so registration stays with Awake and its check for a duplicate.
    return object ? object->GetComponent<SceneLoadManager>() : nullptr;
}

void SceneLoadManager::Awake() {
    if (s_instance && s_instance.get() != this) {
        // A second "ManagerModules" came with a newly loaded scene: it goes with everything on it.
        world().Destroy(gameObject().root());
        return;
    }
    s_instance = this;
    world().DontDestroyOnLoad(&gameObject());
}

// The name and the callback are taken by value because the sequence outlives the call that started
// it; references could dangle after the first wait.
engine::Sequence SceneLoadManager::LoadSceneAsyncByName(SceneLoadManager* owner, std::string scenename,
                                                        std::function<void()> callback) {
    auto operation = owner->world().scenes().LoadSceneAsync(scenename);
    // When no operation was started the callback is not called, so a caller cannot count on it.
    if (!operation) co_return;
    while (!operation->isDone()) co_await engine::NextFrame();
    if (callback) callback();
}

void SceneLoadManager::LoadSceneAsync(const std::string& name, std::function<void()> callback) {
    StartSequence(LoadSceneAsyncByName(this, name, std::move(callback)), "LoadSceneAsyncByName");
}

void SceneLoadManager::LoadScene(const std::string& name, std::function<void()> callback) {
    world().scenes().LoadScene(name);
    // Runs as soon as LoadScene returns, with no check of the outcome.
    if (callback) callback();
}

void SplashScene::Start() {
    async = world().scenes().LoadSceneAsync("game");
}

void SplashScene::Update() {
    if (async && async->isDone()) SetEnabled(false);
}

const engine::MessageTable& Logo::Messages() const {
    // EndFrame refers to LoadNextScene by this string, so a rename has to change both places.
    static const engine::MessageTable table = engine::MessageTable::For<Logo>({
        {"SetMirnZ", &Logo::SetMirnZ},
        {"EndFrame", &Logo::EndFrame},
        {"LoadNextScene", &Logo::LoadNextScene},
    });
    return table;
}

void Logo::AddPart(std::string name, engine::GameObject& object) {
    auto* rect = object.GetComponent<engine::RectTransform>();
    if (!rect) return;
    // The position at this moment becomes the rest point that the x and y tracks are added to, so
    // an object has to be in place before it is added.
    Part part{name + ".x", name + ".y", name + ".scale", name + ".alpha", rect, rect->anchoredPosition, {}};
    for (auto* graphic : object.GetComponentsInChildren<engine::Graphic>(true))
        part.graphics.emplace_back(graphic);
    parts_.push_back(std::move(part));
}

void Logo::OnEnable() {
    // The logo plays over the world as the menu will show it: the sky and the hills of the worn skin.
    if (auto* map = MapController::instance()) {
        const auto* gc = GameController::instance();
        const int32_t skin = gc ? static_cast<int32_t>(gc->curSkinType) : 0;
        map->ChangeBackground(skin);
        map->ChangeBackgroundObject(skin);
    }
    if (auto* animation = m_spFade.get()) animation->SetAnimation(0, "logo", false);
    // Applies the opening pose at once, so the parts do not wait for the next LateUpdate to leave
    // their resting look.
    LateUpdate();
}

void Logo::LateUpdate() {
    const auto* animation = m_spFade.get();
    if (!animation) return;
    const float fade = animation->Value("alpha", 1.0f);
    for (const Part& part : parts_) {
        engine::RectTransform* rect = part.rect.get();
        if (!rect) continue;
        // Computed from the rest point and not from the last position, so offsets do not pile up
        // over frames.
        rect->anchoredPosition =
            part.rest + engine::Vector2{animation->Value(part.x, 0.0f), animation->Value(part.y, 0.0f)};
        const float scale = animation->Value(part.scale, 1.0f);
        rect->gameObject().SetLocalScale({scale, scale, 1.0f});
        // The two fades multiply: 0.5 for the whole logo and 0.5 for a part give 0.25. This
        // replaces the graphic's own alpha and leaves its colour as it is.
        const float alpha = fade * animation->Value(part.alpha, 1.0f);
        for (const auto& ref : part.graphics) {
            if (auto* graphic = ref.get()) graphic->color.a = alpha;
        }
    }
}

void Logo::SetMirnZ() {
    engine::GameObject* mirn = m_logoMirnTr.get();
    // Sibling order has meaning just under a parent, so an object without one is left alone.
    if (!mirn || !mirn->parent()) return;
    mirn->SetAsLastSibling();
}

void Logo::EndFrame() {
    Invoke("LoadNextScene", 1.0f);
}

// Loads no scene itself: it hands the fade a callback that puts the controller into Main. Without
// a UIController nothing happens and the status stays as it was.
void Logo::LoadNextScene() {
    auto* ui = UIController::instance();
    if (!ui) return;
    ui->SetFadeInOut(
        UIControllerEnums::FadeType::FadeIn,
        [] {
            if (auto* gc = GameController::instance())
                gc->SetStatus(GameControllerEnums::GameStatus::Main, false);
        },
        true);
}

}  // namespace pimoly
