#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Instance.h"
#include "platform/Math.h"

namespace engine {
class Graphic;
class RectTransform;
class TimelineAnimation;
}  // namespace engine

namespace pimoly {

// Changes scenes for the rest of the game; lives on "ManagerModules", which survives scene loads.
class SceneLoadManager : public engine::Component {
  public:
    // The registered instance; while none is registered, the one on "ManagerModules" (looked up anew).
    static SceneLoadManager* instance();
    void Awake() override;

    void LoadSceneAsync(const std::string& name, std::function<void()> callback);
    void LoadScene(const std::string& name, std::function<void()> callback);
    static engine::Sequence LoadSceneAsyncByName(SceneLoadManager* owner, std::string scenename,
                                                 std::function<void()> callback);

  private:
    static inline engine::Ref<SceneLoadManager> s_instance;
};

// The first scene: starts loading "game" before its first frame and waits for it.
class SplashScene : public engine::Component {
  public:
    void Start() override;
    void Update() override;

    std::shared_ptr<engine::AsyncOperation> async;
};

// The logo screen of the scene "game"; its animation's events call SetMirnZ and EndFrame. Its pictures
// are parts that the animation moves by name: a part "title" follows the tracks "title.x", "title.y"
// (canvas units from where the part rests), "title.scale" and "title.alpha"; the track "alpha" fades
// every part at once.
class Logo : public engine::Component {
  public:
    const engine::MessageTable& Messages() const override;
    void OnEnable() override;
    void LateUpdate() override;
    void SetMirnZ();
    void EndFrame();
    void LoadNextScene();

    void AddPart(std::string name, engine::GameObject& object);

    engine::Ref<engine::GameObject> m_logoMirnTr;
    engine::Ref<engine::TimelineAnimation> m_spFade;

  private:
    struct Part {
        std::string x, y, scale, alpha;  // the track names
        engine::Ref<engine::RectTransform> rect;
        engine::Vector2 rest;
        // Found once: the logo fades them every frame.
        std::vector<engine::Ref<engine::Graphic>> graphics;
    };
    std::vector<Part> parts_;
};

// Marks the logo screen root.
class UI_Logo : public engine::Component {};

}  // namespace pimoly
