#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/World.h"

namespace engine {

class Collider2D;
class Rigidbody2D;

// Trigger contacts between axis-aligned boxes, found once per physics step. A pair that begins to overlap
// sends OnTriggerEnter2D(other) to every enabled component of both objects, the moving side first; it
// sends nothing more until the two have separated and touch again. A collider that is disabled,
// deactivated or destroyed forgets its contacts, and once it has left no further message names it, not
// even the rest of the current step's. Colliders register themselves from OnEnable to OnDisable and add
// the system to their world when it has none.
class PhysicsSystem : public EngineSystem {
  public:
    // The world's system, added on first use.
    static PhysicsSystem& For(World& world);

    // Enabled colliders whose bounds overlap the box (edges that only touch do not), in registration
    // order; an empty tag matches every tag. The second form fills `results` (cleared first) so a caller
    // that keeps the vector does not allocate.
    std::vector<Collider2D*> OverlapBox(Vector2 center, Vector2 size, std::string_view tag = {}) const;
    void OverlapBox(Vector2 center, Vector2 size, std::string_view tag,
                    std::vector<Collider2D*>& results) const;

    // Finds the contacts that began since the previous step and reports them.
    void Step();

    size_t colliderCount() const { return colliders_.size(); }
    // Pairs overlapping as of the last step.
    size_t contactCount() const { return touching_.size(); }

    void Register(Collider2D& collider);
    void Unregister(Collider2D& collider);
    // A body appeared or went away: colliders look for their body again before the next step.
    void BodyAdded();
    void BodyRemoved(Rigidbody2D& body);

    void OnFixedStep(World&) override { Step(); }
    // Safety net: a destroyed collider never stays registered, nor a body attached.
    void OnComponentDestroyed(Component& component) override;

  private:
    // What a step needs of a collider, side by side, so the pair loop does not chase pointers.
    struct Proxy {
        Rect bounds;
        const Rigidbody2D* body;
        Collider2D* collider;
        uint32_t serial;
        bool trigger;
    };
    struct Contact {
        uint64_t key;  // the two registration serials, lower one first: the pair's identity
        Collider2D* first;
        Collider2D* second;
    };

    static Rigidbody2D* FindBody(const Collider2D& collider);
    static bool TakesPart(const Collider2D& collider);
    bool StillInContact(const Contact& contact) const;
    void Deliver(size_t contactIndex, bool toFirst);

    std::vector<Collider2D*> colliders_;
    uint32_t nextSerial_ = 1;
    bool bodiesDirty_ = false;
    // Reused every step so that a steady step does not allocate.
    std::vector<Proxy> proxies_;
    std::vector<size_t> moving_;  // indices into proxies_
    std::vector<Contact> found_;
    std::vector<Contact> touching_;  // sorted by key
    std::vector<Contact> entered_;
};

}  // namespace engine
