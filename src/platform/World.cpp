/*
 * Carries objects and components from creation to release, and runs the frame in between.
 * Activation sends Awake and OnEnable and queues the component for Start; per-frame callbacks
 * reach it only after that Start. Destruction has two phases: Destroy marks and queues, while
 * FlushDestroyed sends the notices and releases memory once the frame's callbacks are done.
 * Callbacks may create or destroy things during a walk, so the lists are walked by index, and
 * freed entries are set to null before they are compacted.
 */
#include "platform/World.h"

#include <algorithm>
#include <cstdio>

namespace engine {

namespace {
// Thread-local, so a world made current on one thread is not seen by Current() on another.
thread_local World* g_current = nullptr;

// Makes a world current for the duration of a call and restores the previous one.
class CurrentScope {
  public:
    explicit CurrentScope(World* w) : previous_(g_current) { g_current = w; }
    ~CurrentScope() { g_current = previous_; }

  private:
    World* previous_;
};

// Eight steps cover 0.16 s of scaled time. A frame of 1/3 s would need 16, so it runs eight and
// Step discards the rest.
constexpr int kMaxFixedStepsPerFrame = 8;
}  // namespace

World* World::Current() {
    return g_current;
}

// Members are built in header order: time_ exists before sequences_ takes it, but objects_ and
// roots_ do not exist yet when scenes_ receives this world.
World::World() : sequences_(time_), scenes_(*this) {
    g_current = this;
}

World::~World() {
    {
        // Callbacks sent during teardown can still reach this world through Current().
        CurrentScope scope(this);
        if (!tornDown_) {
            tornDown_ = true;
            for (auto* root : std::vector<GameObject*>(roots_)) Destroy(root);
            FlushDestroyed();
        }
        // Systems go only after the flush, because ForgetComponent notifies them of each
        // component.
        sequences_.StopAll();
        systems_.clear();
        objects_.clear();
    }
    // The scope above may have put this world back as current; a destroyed world never stays current.
    if (g_current == this) g_current = nullptr;
}

World::BuildBatch::BuildBatch(World& world) : world_(world) {
    ++world_.batchDepth_;
}

// Batches nest by depth: closing an inner one takes the depth from 2 to 1 and wakes nothing.
World::BuildBatch::~BuildBatch() {
    if (--world_.batchDepth_ == 0) world_.CloseBatch();
}

void World::CloseBatch() {
    // Objects of the batch awake in creation order; components added meanwhile join the list.
    for (size_t i = 0; i < batchAwake_.size(); ++i) {
        Component* c = batchAwake_[i];
        // Null entries were freed while waiting. A component on an inactive object is dropped
        // here, and OnObjectActivated can wake it later. The same component may be listed twice;
        // the flags in ActivateComponent make the second pass harmless.
        if (!c || c->destroying_ || !c->gameObject().activeInHierarchy()) continue;
        ActivateComponent(c);
    }
    batchAwake_.clear();
}

GameObject* World::CreateGameObject(std::string name, GameObject* parent) {
    auto object = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
    GameObject* raw = object.get();
    // Objects and components draw from the same counter, so order values rise with creation across
    // both.
    raw->order_ = nextOrder_++;
    raw->sceneId_ = scenes_.activeSceneId();
    objects_.push_back(std::move(object));
    roots_.push_back(raw);
    if (parent) raw->SetParent(parent, false);
    return raw;
}

void World::RegisterComponent(Component* component) {
    component->order_ = nextOrder_++;
    // Appending with a rising order keeps components_ sorted, which the binary search in
    // FreeComponent depends on.
    components_.push_back({component, component->order_});
    // On an inactive object the component stays asleep, without even Awake, until
    // OnObjectActivated.
    if (!component->gameObject().activeInHierarchy()) return;
    if (batchDepth_ > 0) {
        batchAwake_.push_back(component);
    } else {
        ActivateComponent(component);
    }
}

void World::Awaken(Component* c) {
    // A copy that destroyed its object in an earlier Awake of the same batch never wakes.
    if (c->awoken_ || c->destroying_ || c->gameObject_->destroying_) return;
    // Set before the call, so an activation triggered from inside Awake cannot run it again.
    c->awoken_ = true;
    c->Awake();
}

void World::ActivateComponent(Component* c) {
    Awaken(c);
    // Checked after Awaken, because Awake itself may disable or destroy the component. A disabled
    // component on an active object therefore gets Awake but not OnEnable.
    if (c->destroying_ || c->gameObject_->destroying_ || !c->enabled_ || c->onEnableCalled_ ||
        !c->gameObject().activeInHierarchy()) {
        return;
    }
    c->onEnableCalled_ = true;
    c->OnEnable();
    // Start comes once in a lifetime, so a component that is enabled again after starting is not
    // queued.
    if (!c->started_) pendingStart_.push_back(c);
}

void World::DeactivateComponent(Component* c) {
    // OnDisable is sent only to match an earlier OnEnable. The flag is cleared first, so a nested
    // deactivation does not send it twice.
    if (!c->onEnableCalled_) return;
    c->onEnableCalled_ = false;
    c->OnDisable();
}

void World::OnObjectActivated(GameObject* object) {
    auto& list = object->components_;
    // The size is read again on each pass, since an Awake may add components to this same object.
    for (size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i].get();
        if (batchDepth_ > 0) {
            batchAwake_.push_back(c);
        } else {
            ActivateComponent(c);
        }
    }
}

void World::OnObjectDeactivated(GameObject* object) {
    auto& list = object->components_;
    for (size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i].get();
        DeactivateComponent(c);
        // Only sequences stop here. Delayed calls stay queued, and RunInvocations still delivers
        // them while the object is inactive.
        sequences_.StopAllOf(c);
    }
}

void World::RunPendingStarts() {
    // Starts may create components that start in the same pass.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i];
        // A component that is inactive now loses its place when the list is cleared; started_ is
        // still false, so its next activation queues it again.
        if (!c || c->started_ || c->destroying_ || !c->isActiveAndEnabled()) continue;
        c->started_ = true;
        c->Start();
    }
    pendingStart_.clear();
}

template <class Fn>
void World::ForEachRunnable(Fn&& fn) {
    // Index loop: the list may grow while we walk it; newcomers are not started yet and are skipped.
    const size_t count = components_.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = components_[i].component;
        if (!c || !c->started_ || !c->enabled_ || c->destroying_ || !c->gameObject_->activeInHierarchy_ ||
            c->gameObject_->destroying_) {
            continue;
        }
        fn(c);
    }
}

void World::Step(double realDeltaSeconds) {
    CurrentScope scope(this);
    inFrame_ = true;
    time_.BeginFrame(realDeltaSeconds);
    clock_.SetRealTime(time_.realtimeSinceStartup());
    RunPendingStarts();

    // The remainder carries over between frames: a 0.05 s frame runs two steps and leaves 0.01 s.
    // At time scale 0 nothing is added. The small tolerance below lets a step run when rounding
    // leaves the sum just short of 0.02.
    fixedAccumulator_ += time_.deltaTime();
    int steps = 0;
    while (fixedAccumulator_ >= Time::kFixedDeltaTime - 1e-7) {
        fixedAccumulator_ -= Time::kFixedDeltaTime;
        if (++steps > kMaxFixedStepsPerFrame) {
            fixedAccumulator_ = 0.0;  // too far behind: drop the backlog rather than spiral
            break;
        }
        time_.BeginFixedStep();
        ForEachRunnable([](Component* c) { c->FixedUpdate(); });
        for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnFixedStep(*this);
        time_.EndFixedStep();
        // Components created during a fixed step get their Start before the next step, so they can
        // take part in it.
        RunPendingStarts();
    }
    RunPendingStarts();

    ForEachRunnable([](Component* c) { c->Update(); });
    sequences_.ResumeReady();
    RunInvocations();
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnFrame(*this);
    ForEachRunnable([](Component* c) { c->LateUpdate(); });
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnLateFrame(*this);

    FlushDestroyed();
    scenes_.ProcessPending();
    // Objects that the scene change queued are released now instead of lasting into the next
    // frame.
    FlushDestroyed();
    // Compacts only when more than a quarter of the slots are null: 100 of 300 qualifies, 100 of
    // 500 does not. No walk over components_ is in progress here, and remove_if keeps the creation
    // order.
    if (nullComponents_ > 64 && nullComponents_ * 4 > components_.size()) {
        components_.erase(std::remove_if(components_.begin(), components_.end(),
                                         [](const ComponentSlot& s) { return s.component == nullptr; }),
                          components_.end());
        nullComponents_ = 0;
    }
    inFrame_ = false;
}

void World::Invoke(Component* target, std::string_view method, float delay) {
    // The name is checked when the call is made, so an unknown one is reported and nothing is
    // queued.
    if (!target->Messages().Find(method)) {
        std::fprintf(stderr, "Invoke: %s has no operation named \"%.*s\"\n", target->TypeName().c_str(),
                     static_cast<int>(method.size()), method.data());
        return;
    }
    // Due in scaled time: 0.5 s requested at 10.0 falls due at 10.5, and the wait stands still
    // while the time scale is 0.
    invocations_.push_back({target, std::string(method), time_.time() + delay});
}

void World::CancelInvoke(const Component* target, std::string_view method, bool all) {
    for (auto& inv : invocations_) {
        // Entries are nulled, not erased, because a handler may cancel calls while RunInvocations
        // is walking the list.
        if (inv.target == target && (all || inv.method == method)) inv.target = nullptr;
    }
}

bool World::IsInvoking(const Component* target, std::string_view method) const {
    // An empty method name matches any pending call of the target.
    return std::any_of(invocations_.begin(), invocations_.end(), [&](const Invocation& inv) {
        return inv.target == target && (method.empty() || inv.method == method);
    });
}

void World::RunInvocations() {
    if (invocations_.empty()) return;
    // Calls queued by a handler lie beyond this count and wait for a later frame, even with zero
    // delay.
    const size_t count = invocations_.size();
    for (size_t i = 0; i < count; ++i) {
        if (!invocations_[i].target || time_.time() < invocations_[i].due) continue;
        Component* target = invocations_[i].target;
        // The name is moved out and the entry cleared before the call, because a handler that
        // queues another call may reallocate the list.
        std::string method = std::move(invocations_[i].method);
        invocations_[i].target = nullptr;
        if (target->destroying_) continue;
        if (const auto* handler = target->Messages().Find(method)) (*handler)(*target, MessageArg{});
    }
    invocations_.erase(std::remove_if(invocations_.begin(), invocations_.end(),
                                      [](const Invocation& inv) { return inv.target == nullptr; }),
                       invocations_.end());
}

void World::Destroy(GameObject* object) {
    if (!object || object->destroying_) return;
    // The whole subtree stops taking part in the frame at once; it is freed at the end of the frame.
    std::vector<GameObject*> stack{object};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        // Marks objects but not their components; FlushDestroyed marks those. A later Destroy on a
        // child returns early because its flag is already set.
        o->destroying_ = true;
        for (auto& c : o->components_) sequences_.StopAllOf(c.get());
        for (auto* child : o->children_) stack.push_back(child);
    }
    destroyQueue_.push_back(object);
}

void World::Destroy(Component* component) {
    if (!component || component->destroying_) return;
    component->destroying_ = true;
    sequences_.StopAllOf(component);
    componentDestroyQueue_.push_back(component);
}

void World::DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    // Scene id 0 is the one DestroySceneObjects spares. It is set on the root because that
    // function looks only at roots.
    object->root()->sceneId_ = 0;
}

void World::ForgetComponent(Component* c) {
    DeactivateComponent(c);
    sequences_.StopAllOf(c);
    CancelInvoke(c, {}, true);
    // A component that never woke gets no OnDestroy, but systems are still told about it.
    if (c->awoken_) c->OnDestroy();
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnComponentDestroyed(*c);
}

void World::FreeComponent(Component* c) {
    // The slot keeps its order value after its pointer is nulled, so the search stays valid among
    // freed entries.
    auto it = std::lower_bound(components_.begin(), components_.end(), c->order_,
                               [](const ComponentSlot& s, uint64_t order) { return s.order < order; });
    if (it != components_.end() && it->component == c) {
        it->component = nullptr;
        ++nullComponents_;
    }
    for (auto& p : pendingStart_) {
        if (p == c) p = nullptr;
    }
    for (auto& p : batchAwake_) {
        if (p == c) p = nullptr;
    }
    c->life_->alive = false;
}

void World::FreeSubtree(GameObject* object) {
    for (auto* child : object->children_) FreeSubtree(child);
    for (auto& c : object->components_) FreeComponent(c.get());
    object->life_->alive = false;
    object->destroying_ = true;
}

void World::FlushDestroyed() {
    // Notices may queue further destruction, so this repeats until both queues are empty. Each
    // queue is swapped out first so that callbacks can append to it.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        if (!componentDestroyQueue_.empty()) {
            std::vector<Component*> queue;
            queue.swap(componentDestroyQueue_);
            for (Component* c : queue) {
                GameObject& owner = c->gameObject();
                ForgetComponent(c);
                FreeComponent(c);
                auto& list = owner.components_;
                list.erase(std::remove_if(list.begin(), list.end(),
                                          [c](const std::unique_ptr<Component>& p) { return p.get() == c; }),
                           list.end());
            }
            continue;
        }
        std::vector<GameObject*> queue;
        queue.swap(destroyQueue_);
        // A child whose ancestor is also going is handled with the ancestor; decide before freeing anything.
        std::vector<GameObject*> tops;
        // If a child was destroyed and then its parent, both are queued; only the parent becomes a
        // top, so the child is not handled twice.
        for (GameObject* object : queue) {
            bool ancestorQueued = false;
            for (GameObject* p = object->parent_; p && !ancestorQueued; p = p->parent_) {
                ancestorQueued = std::find(queue.begin(), queue.end(), p) != queue.end();
            }
            if (!ancestorQueued) tops.push_back(object);
        }
        for (GameObject* object : tops) {
            // Disable and destroy notices first, for the whole subtree, then unlink and free.
            std::vector<GameObject*> subtree{object};
            for (size_t i = 0; i < subtree.size(); ++i) {
                for (auto* child : subtree[i]->children_) subtree.push_back(child);
            }
            for (auto* o : subtree) {
                o->destroying_ = true;
                for (size_t i = 0; i < o->components_.size(); ++i) {
                    Component* c = o->components_[i].get();
                    c->destroying_ = true;
                    ForgetComponent(c);
                }
            }
            if (object->parent_) {
                auto& siblings = object->parent_->children_;
                siblings.erase(std::remove(siblings.begin(), siblings.end(), object), siblings.end());
                object->parent_ = nullptr;
            } else {
                roots_.erase(std::remove(roots_.begin(), roots_.end(), object), roots_.end());
            }
            FreeSubtree(object);
        }
        // A notice may have queued a component that was then freed with its object. Such entries
        // must go before objects_ is erased below, while their memory can still be read.
        componentDestroyQueue_.erase(
            std::remove_if(componentDestroyQueue_.begin(), componentDestroyQueue_.end(),
                           [](Component* c) { return !c->life_->alive; }),
            componentDestroyQueue_.end());
        objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                      [](const std::unique_ptr<GameObject>& o) { return !o->life_->alive; }),
                       objects_.end());
    }
}

void World::DestroySceneObjects(int sceneId) {
    for (GameObject* root : std::vector<GameObject*>(roots_)) {
        // With sceneId 3, roots of scene 2 go while those of scene 3 and the persistent 0 stay.
        if (root->sceneId_ != 0 && root->sceneId_ != sceneId) Destroy(root);
    }
    FlushDestroyed();
}

GameObject* World::Find(std::string_view nameOrPath) const {
    const auto slash = nameOrPath.find('/');
    if (slash != std::string_view::npos) {
        const std::string_view first = nameOrPath.substr(0, slash);
        for (auto* root : roots_) {
            if (root->destroying_ || !root->activeInHierarchy_ || root->name_ != first) continue;
            // For "UIController/UI_Main" the root must be "UIController", and the rest is searched
            // from it. If that fails, the next root of the same name is tried.
            GameObject* found = root->Find(nameOrPath.substr(slash + 1));
            if (found && found->activeInHierarchy_) return found;
        }
        return nullptr;
    }
    // Pushed in reverse so that the first root and first child are visited first, depth first.
    std::vector<GameObject*> stack(roots_.rbegin(), roots_.rend());
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        if (o->destroying_ || !o->activeInHierarchy_) continue;
        if (o->name_ == nameOrPath) return o;
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
    }
    return nullptr;
}

GameObject* World::FindIncludingInactive(std::string_view path) const {
    const auto slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (auto* root : roots_) {
        if (root->destroying_ || root->name_ != first) continue;
        // Unlike Find, a name without a slash matches roots only.
        if (slash == std::string_view::npos) return root;
        if (GameObject* found = root->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

GameObject* World::FindWithTag(std::string_view tag) const {
    // objects_ is in creation order, so the oldest match wins.
    for (const auto& o : objects_) {
        if (!o->destroying_ && o->activeInHierarchy_ && o->tag_ == tag) return o.get();
    }
    return nullptr;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (const auto& o : objects_) {
        if (!o->destroying_ && o->activeInHierarchy_ && o->tag_ == tag) out.push_back(o.get());
    }
    return out;
}

std::vector<GameObject*> World::RootObjects() const {
    std::vector<GameObject*> out;
    for (auto* r : roots_) {
        if (!r->destroying_) out.push_back(r);
    }
    return out;
}

size_t World::componentCount() const {
    return components_.size() - nullComponents_;
}

void World::SetApplicationPaused(bool paused) {
    if (paused == applicationPaused_) return;
    CurrentScope scope(this);
    applicationPaused_ = paused;
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].component;
        // enabled_ is not tested, so disabled components on active objects are notified too.
        if (c && c->awoken_ && !c->destroying_ && c->gameObject_->activeInHierarchy_)
            c->OnApplicationPause(paused);
    }
}

void World::Shutdown() {
    if (shutDown_) return;
    CurrentScope scope(this);
    shutDown_ = true;
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].component;
        // Inactive objects also get the quit notice, provided the component once woke.
        if (c && c->awoken_ && !c->destroying_) c->OnApplicationQuit();
    }
    // Tells the destructor that the objects are already gone, so it does not repeat the teardown.
    tornDown_ = true;
    for (auto* root : std::vector<GameObject*>(roots_)) Destroy(root);
    FlushDestroyed();
}

}  // namespace engine
