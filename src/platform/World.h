#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Clock.h"
#include "platform/Input.h"
#include "platform/Object.h"
#include "platform/Random.h"
#include "platform/Scenes.h"
#include "platform/Screen.h"
#include "platform/Sequence.h"
#include "platform/Time.h"

namespace engine {

// An engine piece that runs at fixed points of the frame (contacts, tweens, animation, audio).
class EngineSystem {
  public:
    virtual ~EngineSystem() = default;
    virtual void OnFixedStep(World&) {}
    // After Update and the timed sequences, before LateUpdate.
    virtual void OnFrame(World&) {}
    // After LateUpdate, before destruction and scene changes.
    virtual void OnLateFrame(World&) {}
    // An object or component is about to be freed.
    virtual void OnComponentDestroyed(Component&) {}
};

// The running game: owns every object, drives the frame loop and the lifecycle.
// Frame order: starts, fixed steps (FixedUpdate, then systems), starts again, Update, timed sequences,
// delayed calls, systems' OnFrame, LateUpdate, systems' OnLateFrame, destruction, scene change.
class World {
  public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world whose frame is running (the last one constructed outside a frame otherwise).
    static World* Current();

    GameObject* CreateGameObject(std::string name, GameObject* parent = nullptr);
    // Destroyed at the end of the frame, children included.
    void Destroy(GameObject* object);
    void Destroy(Component* component);
    void DontDestroyOnLoad(GameObject* object);

    // Objects built inside a batch awake together when the outermost batch closes.
    class BuildBatch {
      public:
        explicit BuildBatch(World& world);
        ~BuildBatch();
        BuildBatch(const BuildBatch&) = delete;
        BuildBatch& operator=(const BuildBatch&) = delete;

      private:
        World& world_;
    };

    // Lookup. Find takes a name or a path from a root ("UIController/UI_Main") and sees only active objects.
    GameObject* Find(std::string_view nameOrPath) const;
    // Like Find, but inactive objects are seen as well.
    GameObject* FindIncludingInactive(std::string_view path) const;
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    std::vector<GameObject*> RootObjects() const;

    // One frame with this much real time.
    void Step(double realDeltaSeconds);
    void SetApplicationPaused(bool paused);
    bool applicationPaused() const { return applicationPaused_; }
    void RequestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    // Sends the quit notice and destroys every object; the world can be dropped afterwards.
    void Shutdown();

    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Input& input() { return input_; }
    const Input& input() const { return input_; }
    Screen& screen() { return screen_; }
    const Screen& screen() const { return screen_; }
    WallClock& clock() { return clock_; }
    const WallClock& clock() const { return clock_; }
    // The shared random generator (process-wide, seeded by the command line).
    Random& random() { return Random::Shared(); }
    SceneManager& scenes() { return scenes_; }
    const SceneManager& scenes() const { return scenes_; }
    SequenceScheduler& sequences() { return sequences_; }

    template <class T>
    T* AddSystem(std::unique_ptr<T> system) {
        T* raw = system.get();
        systems_.push_back(std::move(system));
        return raw;
    }
    template <class T>
    T* GetSystem() const {
        for (const auto& s : systems_) {
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        }
        return nullptr;
    }

    bool inFrame() const { return inFrame_; }
    size_t objectCount() const { return objects_.size(); }
    size_t componentCount() const;

  private:
    friend class GameObject;
    friend class Component;
    friend class SceneManager;

    struct Invocation {
        Component* target;
        std::string method;
        double due;
    };

    void RegisterComponent(Component* component);
    void Awaken(Component* component);
    void ActivateComponent(Component* component);
    void DeactivateComponent(Component* component);
    void OnObjectActivated(GameObject* object);
    void OnObjectDeactivated(GameObject* object);
    void RunPendingStarts();
    void RunInvocations();
    void FlushDestroyed();
    void FreeSubtree(GameObject* object);
    void FreeComponent(Component* component);
    void ForgetComponent(Component* component);
    template <class Fn>
    void ForEachRunnable(Fn&& fn);
    void DestroySceneObjects(int sceneId);
    void CloseBatch();
    void Invoke(Component* target, std::string_view method, float delay);
    void CancelInvoke(const Component* target, std::string_view method, bool all);
    bool IsInvoking(const Component* target, std::string_view method) const;

    Time time_;
    Input input_;
    Screen screen_;
    WallClock clock_;
    SequenceScheduler sequences_;
    SceneManager scenes_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
    struct ComponentSlot {
        Component* component;
        uint64_t order;
    };
    std::vector<ComponentSlot> components_;  // creation order; null where freed
    std::vector<Component*> pendingStart_;
    std::vector<Component*> batchAwake_;
    std::vector<GameObject*> destroyQueue_;
    std::vector<Component*> componentDestroyQueue_;
    std::vector<Invocation> invocations_;
    std::vector<std::unique_ptr<EngineSystem>> systems_;
    uint64_t nextOrder_ = 1;
    double fixedAccumulator_ = 0.0;
    int batchDepth_ = 0;
    size_t nullComponents_ = 0;
    bool inFrame_ = false;
    bool applicationPaused_ = false;
    bool quitRequested_ = false;
    bool shutDown_ = false;
    bool tornDown_ = false;
};

template <class T>
T* World::FindObjectOfType(bool includeInactive) const {
    for (const auto& slot : components_) {
        Component* c = slot.component;
        if (!c || c->destroyed()) continue;
        if (!includeInactive && !c->gameObject().activeInHierarchy()) continue;
        if (auto* t = dynamic_cast<T*>(c)) return t;
    }
    return nullptr;
}

}  // namespace engine
