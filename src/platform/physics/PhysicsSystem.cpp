/*
 * Turns overlaps between registered colliders into one-time trigger messages. Step snapshots the
 * colliders into proxies, tests the moving ones against the rest, sorts the pairs by key and
 * subtracts the previous step's pairs, so that just the new ones reach Deliver. Registration calls
 * share the collider and contact lists with Step and may run from inside its callbacks. Body
 * changes raise a flag that makes the next Step look up every collider's body again.
 */
#include "platform/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody2D.h"

namespace engine {

PhysicsSystem& PhysicsSystem::For(World& world) {
    if (auto* system = world.GetSystem<PhysicsSystem>()) return *system;
    return *world.AddSystem(std::make_unique<PhysicsSystem>());
}

void PhysicsSystem::Register(Collider2D& collider) {
    // A repeated call keeps the serial, so contacts already reported are not reported again.
    if (collider.system_ == this) return;
    collider.system_ = this;
    collider.serial_ = nextSerial_++;
    collider.body_ = FindBody(collider);
    colliders_.push_back(&collider);
}

void PhysicsSystem::Unregister(Collider2D& collider) {
    if (collider.system_ != this) return;
    std::erase(colliders_, &collider);
    // Erasing keeps the remaining pairs in key order, which the set difference in Step relies on.
    std::erase_if(touching_, [&](const Contact& c) { return c.first == &collider || c.second == &collider; });
    // Contacts still waiting to be reported this step are dropped where they stand: the list is being walked.
    for (Contact& c : entered_) {
        if (c.first == &collider || c.second == &collider) c.first = c.second = nullptr;
    }
    collider.system_ = nullptr;
    collider.body_ = nullptr;
    collider.serial_ = 0;
}

void PhysicsSystem::BodyAdded() {
    bodiesDirty_ = true;
}

void PhysicsSystem::BodyRemoved(Rigidbody2D& body) {
    for (Collider2D* c : colliders_) {
        // Cleared at once rather than at the next step, so attachedRigidbody() does not return the
        // removed body in between.
        if (c->body_ == &body) c->body_ = nullptr;
    }
    bodiesDirty_ = true;
}

void PhysicsSystem::OnComponentDestroyed(Component& component) {
    if (auto* collider = dynamic_cast<Collider2D*>(&component)) Unregister(*collider);
    if (auto* body = dynamic_cast<Rigidbody2D*>(&component)) BodyRemoved(*body);
}

// Walks up from the collider's own object, so the nearest enabled body wins over one further up.
Rigidbody2D* PhysicsSystem::FindBody(const Collider2D& collider) {
    for (const GameObject* o = &collider.gameObject(); o; o = o->parent()) {
        for (const auto& c : o->components()) {
            auto* body = dynamic_cast<Rigidbody2D*>(c.get());
            if (body && body->enabled() && !body->destroyed()) return body;
        }
    }
    return nullptr;
}

bool PhysicsSystem::TakesPart(const Collider2D& collider) {
    // Registration follows enabling and activation; destruction is only flagged until the frame ends.
    return collider.system_ && !collider.destroyed() && !collider.gameObject().destroyed();
}

bool PhysicsSystem::StillInContact(const Contact& contact) const {
    return contact.first && contact.second && TakesPart(*contact.first) && TakesPart(*contact.second);
}

std::vector<Collider2D*> PhysicsSystem::OverlapBox(Vector2 center, Vector2 size, std::string_view tag) const {
    std::vector<Collider2D*> results;
    OverlapBox(center, size, tag, results);
    return results;
}

void PhysicsSystem::OverlapBox(Vector2 center, Vector2 size, std::string_view tag,
                               std::vector<Collider2D*>& results) const {
    results.clear();
    // A negative size counts by its magnitude: centre 0 with size -2 covers -1 to 1.
    const float w = std::fabs(size.x);
    const float h = std::fabs(size.y);
    const Rect box{center.x - w * 0.5f, center.y - h * 0.5f, w, h};
    for (Collider2D* c : colliders_) {
        if (!TakesPart(*c) || (!tag.empty() && c->tag() != tag)) continue;
        if (c->bounds().Overlaps(box)) results.push_back(c);
    }
}

void PhysicsSystem::Step() {
    if (bodiesDirty_) {
        // Must come before the snapshot below, which copies body_ into the proxies.
        for (Collider2D* c : colliders_) c->body_ = FindBody(*c);
        bodiesDirty_ = false;
    }
    proxies_.clear();
    moving_.clear();
    for (Collider2D* c : colliders_) {
        if (!TakesPart(*c)) continue;
        // Taken before the push, so the size is the index the new proxy is about to get.
        if (c->body_) moving_.push_back(proxies_.size());
        proxies_.push_back({c->bounds(), c->body_, c, c->serial_, c->isTrigger});
    }

    // A handful of moving colliders against everything: no broad phase needed at this size.
    found_.clear();
    for (size_t i : moving_) {
        const Proxy& a = proxies_[i];
        for (size_t j = 0; j < proxies_.size(); ++j) {
            const Proxy& b = proxies_[j];
            // a always has a body here, so a static b, whose body is null, passes this test.
            if (b.body == a.body) continue;  // itself, or the same body
            // With movers at 1 and 4, the pair is taken at i=1, j=4 and skipped at i=4, j=1. A
            // static b is never visited as a, so it is taken at either side of i.
            if (b.body && j < i) continue;   // two moving colliders meet once, from the lower index
            if (!a.trigger && !b.trigger) continue;
            if (!a.bounds.Overlaps(b.bounds)) continue;
            // Of two movers the one registered earlier goes first; a static b never swaps, which
            // leaves the mover first.
            const bool swap = b.body && b.serial < a.serial;
            Collider2D* first = swap ? b.collider : a.collider;
            Collider2D* second = swap ? a.collider : b.collider;
            const uint32_t lo = std::min(a.serial, b.serial);
            const uint32_t hi = std::max(a.serial, b.serial);
            // Serials 7 and 3 give the key (3 << 32) | 7 whichever is a, so a lasting pair matches
            // itself from step to step.
            found_.push_back({(uint64_t{lo} << 32) | hi, first, second});
        }
    }
    // The set difference needs both inputs sorted; touching_ was sorted here as an earlier step's
    // found_.
    std::sort(found_.begin(), found_.end(), [](const Contact& x, const Contact& y) { return x.key < y.key; });

    entered_.clear();
    std::set_difference(found_.begin(), found_.end(), touching_.begin(), touching_.end(),
                        std::back_inserter(entered_),
                        [](const Contact& x, const Contact& y) { return x.key < y.key; });
    // Swapped before delivery, so that a collider unregistered by a callback also leaves the set
    // the next step compares against.
    touching_.swap(found_);

    // Callbacks may disable, deactivate or destroy anything; Unregister clears what they take away.
    for (size_t i = 0; i < entered_.size(); ++i) {
        Deliver(i, true);
        Deliver(i, false);
    }
    entered_.clear();
}

void PhysicsSystem::Deliver(size_t contactIndex, bool toFirst) {
    if (!StillInContact(entered_[contactIndex])) return;
    Collider2D* receiver = toFirst ? entered_[contactIndex].first : entered_[contactIndex].second;
    Collider2D* other = toFirst ? entered_[contactIndex].second : entered_[contactIndex].first;
    const auto& components = receiver->gameObject().components();
    // Components added by a callback hear from the next contact on.
    const size_t count = components.size();
    // The second bound ends the loop if a callback shortens the list.
    for (size_t k = 0; k < count && k < components.size(); ++k) {
        // Asked again for each component, because the previous callback may have ended the
        // contact.
        if (!StillInContact(entered_[contactIndex])) return;
        Component* c = components[k].get();
        if (!c->enabled() || c->destroyed()) continue;
        c->OnTriggerEnter2D(*other);
    }
}

}  // namespace engine
