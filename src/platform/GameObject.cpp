/*
 * Maintains a tree of objects whose active state, position and scale depend on their ancestors,
 * and connects their components to the World. SetParent moves an object between its parent's
 * children_ and the world's roots_, the two lists that sibling order is read from. The effective
 * active flag is cached in each object and pushed down the tree on a change, with a notice to the
 * World, while positions and scales are worked out from the parents on every call. Component
 * methods mostly forward to the World or its sequences with the component as owner.
 */
#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <typeinfo>

#include "platform/World.h"

namespace engine {

GameObject::GameObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

GameObject::~GameObject() = default;

// Only the root's sceneId_ decides. A child's own value may be out of date, since SetParent writes
// it only when an object becomes a root.
bool GameObject::kept() const {
    const GameObject* r = this;
    while (r->parent_) r = r->parent_;
    return r->sceneId_ == 0;
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    // The owner is set and the component stored before the World is told, so registration can
    // already reach the object through it.
    raw->gameObject_ = this;
    components_.push_back(std::move(component));
    world_->RegisterComponent(raw);
    return raw;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active || destroying_) return;
    activeSelf_ = active;
    // Under an inactive parent this changes only activeSelf_: the effective state stays false and
    // no notice goes out until the parent becomes active.
    UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::UpdateActiveInHierarchy(bool parentActive) {
    const bool now = parentActive && activeSelf_;
    // Stopping here skips the whole subtree, which relies on the children already agreeing with
    // this object's unchanged flag.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    if (now) {
        world_->OnObjectActivated(this);
    } else {
        world_->OnObjectDeactivated(this);
    }
    // Index loop: a notice may reparent children.
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->UpdateActiveInHierarchy(activeInHierarchy_);
}

void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    for (GameObject* p = parent; p; p = p->parent_) {
        if (p == this) return;  // would make a cycle
    }
    // Both values must be read before the links change: the world position depends on the old
    // parent, and the scene comes from the old root, so a detached object stays in the scene it
    // was in.
    const Vector3 worldPosition = position();
    const int sceneId = root()->sceneId_;
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    } else {
        auto& roots = world_->roots_;
        roots.erase(std::remove(roots.begin(), roots.end(), this), roots.end());
    }
    parent_ = parent;
    if (parent_) {
        parent_->children_.push_back(this);
    } else {
        sceneId_ = sceneId;
        world_->roots_.push_back(this);
    }
    // Keeps the position only; localScale_ is untouched, so the world scale can change with the
    // new parent. This comes before the activation notices, which then see the final position.
    if (worldPositionStays) SetPosition(worldPosition);
    UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

GameObject* GameObject::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

int GameObject::siblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : world_->roots_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void GameObject::SetAsLastSibling() {
    auto& list = parent_ ? parent_->children_ : world_->roots_;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    list.push_back(this);
}

GameObject* GameObject::root() {
    GameObject* r = this;
    while (r->parent_) r = r->parent_;
    return r;
}

// Follows a slash-separated path one level at a time. Each step takes the first child of that name
// that is not being destroyed and never goes back to try a later sibling with the same name.
// Inactive children are found too, and an empty path gives null.
GameObject* GameObject::Find(std::string_view childPath) const {
    const GameObject* current = this;
    while (!childPath.empty()) {
        const auto slash = childPath.find('/');
        const std::string_view part = childPath.substr(0, slash);
        const GameObject* next = nullptr;
        for (auto* child : current->children_) {
            if (!child->destroying_ && child->name_ == part) {
                next = child;
                break;
            }
        }
        if (!next) return nullptr;
        current = next;
        childPath = slash == std::string_view::npos ? std::string_view{} : childPath.substr(slash + 1);
    }
    return current == this ? nullptr : const_cast<GameObject*>(current);
}

std::string GameObject::Path() const {
    std::string path = name_;
    for (const GameObject* p = parent_; p; p = p->parent_) path = p->name_ + "/" + path;
    return path;
}

// There is no rotation in this sum: a parent at x 10 with scale 2 and a child at local x 3 give 10
// + 3 * 2 = 16.
Vector3 GameObject::position() const {
    if (!parent_) return localPosition_;
    return parent_->position() + localPosition_.Scaled(parent_->lossyScale());
}

void GameObject::SetPosition(Vector3 worldPosition) {
    if (!parent_) {
        localPosition_ = worldPosition;
        return;
    }
    const Vector3 origin = parent_->position();
    const Vector3 scale = parent_->lossyScale();
    // Undoes position(): world x 16 under a parent at 10 with scale 2 gives (16 - 10) / 2 = 3. An
    // axis with zero scale has no inverse, so its local value becomes 0.
    auto divide = [](float v, float s) { return s == 0.0f ? 0.0f : v / s; };
    localPosition_ = {divide(worldPosition.x - origin.x, scale.x),
                      divide(worldPosition.y - origin.y, scale.y),
                      divide(worldPosition.z - origin.z, scale.z)};
}

Vector3 GameObject::lossyScale() const {
    if (!parent_) return localScale_;
    return parent_->lossyScale().Scaled(localScale_);
}

bool GameObject::SendMessage(std::string_view message, const MessageArg& arg, SendMessageOptions options) {
    bool received = false;
    if (activeInHierarchy_ && !destroying_) {
        // Loops by index and rereads the size, because a handler may attach components and make
        // the vector reallocate; those added are reached in the same pass. Disabled components
        // receive messages too, and the object's own state is checked only once, before the loop.
        for (size_t i = 0; i < components_.size(); ++i) {
            Component* c = components_[i].get();
            if (c->destroying_) continue;
            if (const auto* handler = c->Messages().Find(message)) {
                (*handler)(*c, arg);
                received = true;
            }
        }
    }
    if (!received && options == SendMessageOptions::RequireReceiver) {
        // The message is a string_view with no promised terminator, so its length is passed along.
        std::fprintf(stderr, "SendMessage \"%.*s\" on \"%s\" has no receiver\n",
                     static_cast<int>(message.size()), message.data(), name_.c_str());
    }
    return received;
}

// Component

World& Component::world() const {
    return gameObject_->world();
}

const std::string& Component::name() const {
    return gameObject_->name();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The flag is stored even when the object is inactive, but the World is told only when the
    // change takes effect now.
    if (destroying_ || !gameObject_->activeInHierarchy()) return;
    if (enabled) {
        gameObject_->world_->ActivateComponent(this);
    } else {
        gameObject_->world_->DeactivateComponent(this);
    }
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroying_ && gameObject_->activeInHierarchy();
}

std::string Component::TypeName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    // The demangler allocates its result with malloc; freeing null after a failure does nothing.
    std::free(demangled);
    // Keeps what follows the last "::", so engine::Door becomes Door.
    const auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

SequenceHandle Component::StartSequence(Sequence sequence, SequenceName name) {
    // Like the engine this game grew up on: an inactive object cannot run sequences.
    if (destroying_ || !gameObject_->activeInHierarchy()) return {};
    return world().sequences().Start(this, std::move(sequence), name);
}

void Component::StopSequence(SequenceHandle handle) {
    world().sequences().Stop(handle);
}

void Component::StopSequence(std::string_view name) {
    world().sequences().StopNamed(this, name);
}

void Component::StopAllSequences() {
    world().sequences().StopAllOf(this);
}

void Component::Invoke(std::string_view method, float delaySeconds) {
    world().Invoke(this, method, delaySeconds);
}

void Component::CancelInvoke() {
    world().CancelInvoke(this, {}, true);
}

// Passes false along with the name, so an empty name here is not the same request as
// CancelInvoke() without arguments.
void Component::CancelInvoke(std::string_view method) {
    world().CancelInvoke(this, method, false);
}

bool Component::IsInvoking(std::string_view method) const {
    return world().IsInvoking(this, method);
}

}  // namespace engine
