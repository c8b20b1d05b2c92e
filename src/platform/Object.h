#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/Math.h"
#include "platform/Messages.h"
#include "platform/Sequence.h"

namespace engine {

class World;
class GameObject;
class Component;
class Collider2D;

// Shared by an object and the references to it, so a reference can tell that the object is gone.
struct Lifetime {
    bool alive = true;
};

// A reference that reads as null once its object has been destroyed.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object);
    T* get() const { return (ptr_ && !life_.expired() && life_.lock()->alive) ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }

  private:
    T* ptr_ = nullptr;
    std::weak_ptr<Lifetime> life_;
};

enum class SendMessageOptions { DontRequireReceiver, RequireReceiver };

// The base of every behaviour. The world calls these hooks; the contract:
//   Awake      once, when the object is first active in the hierarchy (at creation, or on first activation);
//              objects built in a batch (a scene, a prefab) awake together after the batch is complete.
//   OnEnable   after Awake, and whenever the component becomes enabled and its object active.
//   Start      once, before the component's first FixedUpdate or Update, if it is enabled and active then.
//   FixedUpdate / Update / LateUpdate  every physics step / frame, for started, enabled, active components,
//              in the order the components were created; those created during a pass join in the next one.
//   OnDisable  when it is disabled, its object deactivated, or before it is destroyed.
//   OnDestroy  at the end of the frame in which it (or its object) was destroyed, if it ever awoke.
// Timed sequences belong to the component that started them and stop when its object is deactivated or
// destroyed (not when only the component is disabled). Delayed calls stop only when cancelled or destroyed.
class Component {
  public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *gameObject_; }
    World& world() const;
    const std::string& name() const;
    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool awoken() const { return awoken_; }
    bool started() const { return started_; }
    bool destroyed() const { return destroying_; }
    // The class name, for the object tree of the automation interface.
    std::string TypeName() const;

    // Timed sequences.
    SequenceHandle StartSequence(Sequence sequence, SequenceName name = {});
    void StopSequence(SequenceHandle handle);
    void StopSequence(std::string_view name);
    void StopAllSequences();

    // Calls the operation registered under this name in Messages() after a delay of scaled time.
    void Invoke(std::string_view method, float delaySeconds);
    void CancelInvoke();
    void CancelInvoke(std::string_view method);
    bool IsInvoking(std::string_view method) const;

    // Operations reachable by name (messages and delayed calls).
    virtual const MessageTable& Messages() const { return MessageTable::Empty(); }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}
    virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
    virtual void OnBecameVisible() {}
    virtual void OnBecameInvisible() {}

  private:
    friend class World;
    friend class GameObject;
    template <class T>
    friend class Ref;

    GameObject* gameObject_ = nullptr;
    std::shared_ptr<Lifetime> life_ = std::make_shared<Lifetime>();
    uint64_t order_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool onEnableCalled_ = false;
    bool destroying_ = false;
};

class GameObject {
  public:
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    World& world() const { return *world_; }
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool destroyed() const { return destroying_; }
    // Kept across scene loads (only root objects can be).
    bool kept() const;

    // Hierarchy.
    GameObject* parent() const { return parent_; }
    void SetParent(GameObject* parent, bool worldPositionStays = false);
    const std::vector<GameObject*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    GameObject* GetChild(int index) const;
    int siblingIndex() const;
    // Moves this object to the end of its parent's children (drawn in front of its siblings).
    void SetAsLastSibling();
    GameObject* root();
    // Finds a descendant by a path of child names ("grp_button/btn_coin/txt_coin"); inactive ones too.
    GameObject* Find(std::string_view childPath) const;
    // Names from the root down, joined with "/".
    std::string Path() const;

    // Transform: position relative to the parent, scaled by the parent's scale.
    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p) { localPosition_ = p; }
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 s) { localScale_ = s; }
    Vector3 position() const;
    void SetPosition(Vector3 worldPosition);
    Vector3 lossyScale() const;
    void Translate(Vector3 delta) { localPosition_ = localPosition_ + delta; }

    // Components.
    template <class T, class... Args>
    T* AddComponent(Args&&... args);
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Calls the operation of that name on every component that has it; returns whether any did.
    // Inactive objects receive nothing.
    bool SendMessage(std::string_view message, const MessageArg& arg = {},
                     SendMessageOptions options = SendMessageOptions::DontRequireReceiver);

  private:
    friend class World;
    friend class Component;
    template <class T>
    friend class Ref;
    GameObject(World& world, std::string name);
    Component* AttachComponent(std::unique_ptr<Component> component);
    void UpdateActiveInHierarchy(bool parentActive);

    World* world_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    std::shared_ptr<Lifetime> life_ = std::make_shared<Lifetime>();
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Vector3 localPosition_;
    Vector3 localScale_{1.0f, 1.0f, 1.0f};
    uint64_t order_ = 0;
    int sceneId_ = 0;  // 0: kept across loads
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroying_ = false;
};

template <class T>
Ref<T>::Ref(T* object) : ptr_(object) {
    if (object) life_ = object->life_;
}

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from Component");
    return static_cast<T*>(AttachComponent(std::make_unique<T>(std::forward<Args>(args)...)));
}

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& c : components_) {
        if (c->destroying_) continue;
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
        if (c->destroying_) continue;
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    return out;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto* child : children_) {
        if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy_) return out;
    for (auto* t : GetComponents<T>()) out.push_back(t);
    for (auto* child : children_) {
        for (auto* t : child->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
    }
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_) {
        if (auto* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
}

}  // namespace engine
