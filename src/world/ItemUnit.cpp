/*
 * Keeps one coin slot ready for reuse and picks which of its coins is visible. Initialize looks up
 * the children on its first call, then hides everything and stores the type; SetActive(true) turns
 * that type into a visible coin or pair, sets the slot's height and fires the animation. For
 * ordinary coins it reads and updates the last place kept by MapController, so the slots share one
 * alternation. On pick-up the controller flies the effect coin, PlayEffect restarts the particles,
 * and ItemEffectGoldOff brings the effect coin home.
 */
#include "world/ItemUnit.h"

#include "platform/animation/Animator.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/SpriteRenderer.h"
#include "resources/AtlasManager.h"
#include "world/MapController.h"

namespace pimoly {

namespace {
constexpr engine::Vector3 kEffectCoinScale{0.6f, 0.6f, 0.6f};
}

// A null object gives an entry with empty references, on which Show and Fire do nothing, so a slot
// may lack one of its children.
ItemComponent ItemComponent::From(engine::GameObject* object) {
    ItemComponent c;
    c.obj_item = object;
    if (!object) return c;
    c.comp_box = object->GetComponent<engine::BoxCollider2D>();
    c.comp_sprite = object->GetComponent<engine::SpriteRenderer>();
    c.comp_anim = object->GetComponent<engine::Animator>();
    return c;
}

void ItemComponent::Show(bool isShown) {
    if (auto* o = obj_item.get()) o->SetActive(isShown);
    if (auto* box = comp_box.get()) box->SetEnabled(isShown);
}

void ItemComponent::Fire(const char* trigger) const {
    if (auto* anim = comp_anim.get()) anim->SetTrigger(trigger);
}

void ItemUnit::Init() {
    engine::GameObject& self = gameObject();
    engine::GameObject* low = self.Find("coin_l");
    engine::GameObject* high = self.Find("coin_h");
    if (low) goldPos[kLow] = low->localPosition();
    if (high) goldPos[kHigh] = high->localPosition();
    // The low coin decides for all three: if it was assigned beforehand, the high and effect
    // entries are kept as they are, and no names are looked up for them.
    if (!obj_coins[kLow].obj_item) {
        obj_coins[kLow].obj_item = low;
        obj_coins[kHigh].obj_item = high;
        obj_coins[kEffect].obj_item = self.Find("coin_e");
        if (auto* e = obj_coins[kEffect].obj_item.get()) e->SetLocalScale(kEffectCoinScale);
    }
    for (auto& coin : obj_coins) coin = ItemComponent::From(coin.obj_item.get());
    obj_effect = self.Find("particle_coin04");
    if (auto* effect = obj_effect.get()) {
        if (auto* star = effect->Find("particle_mirnstar"))
            getcoinParticle = star->GetComponent<engine::ParticleSystem>();
    }
    if (auto* atlases = AtlasManager::instance()) m_atlas = atlases->GetAtlas("atl_items", false);
    isInit = true;
}

void ItemUnit::Initialize(ItemType type) {
    if (!isInit) Init();
    // The flight to the counter animates this scale from 0.5, so a flight cut short could leave it
    // partway; it is set again on each reuse.
    if (auto* e = obj_coins[kEffect].obj_item.get()) e->SetLocalScale(kEffectCoinScale);
    for (auto& coin : obj_coins) coin.Show(false);
    m_Type = type;
    if (auto* effect = obj_effect.get()) effect->SetActive(false);
    gameObject().SetActive(false);
}

// Switching off hides only the coins; the unit's own object and the pick-up effect keep their
// state. Switching on relies on the references that Initialize has gathered.
void ItemUnit::SetActive(bool isActive) {
    if (!isActive) {
        for (auto& coin : obj_coins) coin.Show(false);
        return;
    }
    gameObject().SetActive(true);

    int chosen = kLow;
    const char* trigger = "coin";
    switch (m_Type) {
        case ItemType::PowerCoin:
            trigger = "power";
            break;
        case ItemType::Gold: {
            // Successive ordinary coins alternate between the high and the low place.
            auto* map = MapController::instance();
            // With nothing recorded, last is 0 and the coin goes high, storing 1; the next one
            // reads 1 and goes low, storing 0. Power and Mirn coins stay low and record nothing,
            // so they don't disturb the alternation.
            const int last = map ? map->GetLastGoldItemPosition() : 0;
            chosen = last == 0 ? kHigh : kLow;
            if (map) map->AddGoldItemPosition(chosen);
            break;
        }
        case ItemType::MirnCoin:
            trigger = "mirn";
            break;
        case ItemType::BonusGold:
            break;
    }

    engine::Vector3 slot = gameObject().localPosition();
    if (m_Type == ItemType::BonusGold) {
        slot.y = itemPosY[1];
        for (int i : {kLow, kHigh}) {
            obj_coins[i].Show(true);
            obj_coins[i].Fire("coin");
        }
        if (auto* low = obj_coins[kLow].obj_item.get()) {
            auto p = low->localPosition();
            low->SetLocalPosition({p.x, -0.63f, p.z});
        }
    } else {
        slot.y = itemPosY[0];
        for (int i : {kLow, kHigh}) {
            obj_coins[i].Show(i == chosen);
            if (i == chosen) obj_coins[i].Fire(trigger);
        }
        // The bonus branch lowers this coin to -0.63, so a slot reused for a single coin has to
        // bring it back to 0.
        if (auto* low = obj_coins[kLow].obj_item.get()) {
            auto p = low->localPosition();
            low->SetLocalPosition({p.x, 0.0f, p.z});
        }
    }
    gameObject().SetLocalPosition(slot);
}

void ItemUnit::PlayAnimation() {
    for (auto& coin : obj_coins) {
        if (coin.shown()) coin.Fire("coin");
    }
}

void ItemUnit::PlayEffect(engine::GameObject& coin) {
    auto* effect = obj_effect.get();
    if (!effect) return;
    // The local position is copied unchanged, so the effect and the coin line up only if they
    // share a parent space.
    effect->SetLocalPosition(coin.localPosition());
    effect->SetActive(false);
    effect->SetActive(true);
    if (auto* particles = getcoinParticle.get()) particles->Play();
}

void ItemUnit::ItemEffectGoldOff() {
    ItemComponent& e = obj_coins[kEffect];
    // If the slot was hidden during the flight, there is nothing left to put away.
    if (!e.shown()) return;
    e.obj_item->SetActive(false);
    e.obj_item->SetLocalPosition(goldPos[kLow]);
}

}  // namespace pimoly
