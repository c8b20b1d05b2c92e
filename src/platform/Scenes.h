#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class World;

// Progress of an asynchronous scene load. Done once the new scene has replaced the old one.
class AsyncOperation {
  public:
    bool isDone() const { return done_; }
    float progress() const { return done_ ? 1.0f : (started_ ? 0.9f : 0.0f); }
    const std::string& sceneName() const { return scene_; }
    // Runs once, when the load completes (at once if it already has).
    void OnCompleted(std::function<void()> callback);

  private:
    friend class SceneManager;
    std::string scene_;
    std::vector<std::function<void()>> callbacks_;
    bool started_ = false;
    bool done_ = false;
};

// Scenes registered by name and built in code. A load replaces every object of the current scene;
// objects kept across loads stay.
class SceneManager {
  public:
    using Builder = std::function<void(World&)>;

    explicit SceneManager(World& world) : world_(world) {}

    void Register(std::string name, Builder builder);
    bool Has(std::string_view name) const;
    // Replaces the current scene at the end of this frame, or at once when no frame is running.
    bool LoadScene(std::string_view name);
    // Replaces it at the end of the next frame; the completion is seen from then on. Null if unknown.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
    const std::string& activeSceneName() const { return activeName_; }
    int activeSceneId() const { return activeId_; }
    int loadCount() const { return loadCount_; }

  private:
    friend class World;
    struct Pending {
        std::string name;
        std::shared_ptr<AsyncOperation> operation;
        int64_t readyFrame;
    };
    // Called by the world at the end of each frame.
    void ProcessPending();
    void Activate(const std::string& name);

    World& world_;
    std::map<std::string, Builder, std::less<>> builders_;
    std::vector<Pending> pending_;
    std::string activeName_;
    int activeId_ = 1;
    int loadCount_ = 0;
};

}  // namespace engine
