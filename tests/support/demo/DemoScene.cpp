/*
 * Builds a small playable scene on the engine and moves it frame by frame. BuildDemoScene creates
 * the objects and hands their components speeds and wrap limits; after that the components' own
 * callbacks do the work. Clouds move one by one, ground blocks move through their shared parent,
 * and the jumper runs its own vertical motion and sound. The jumper shows its count through a
 * label pointer that the builder sets last. Without an atlas or an audio system the related
 * pointers stay null, and the code tests for that.
 */
#include "support/demo/DemoScene.h"

#include <string>

#include "platform/Paths.h"
#include "platform/Services.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/EffectSource.h"
#include "platform/audio/MusicSource.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLabel.h"

namespace testsupport {

using engine::GameObject;
using engine::Vector3;

// Adding the length instead of jumping to a fixed x keeps the overshoot: with limit -8 and length
// 13.5, a cloud at -8.01 goes to 5.49. It wraps at most once per frame, so one frame's travel must
// stay below the length.
void DemoScroller::Update() {
    auto& go = gameObject();
    Vector3 p = go.localPosition();
    p.x -= speed_ * world().time().deltaTime();
    if (p.x < wrapAt_) p.x += length_;
    go.SetLocalPosition(p);
}

void DemoStrip::Update() {
    // The strip moves as one; a block that left on the left moves one strip length to the right. Block
    // offsets stay whole numbers, so neighbouring edges meet exactly.
    auto& strip = gameObject();
    // The strip's own x is never wrapped and keeps falling; the blocks' local offsets grow to make
    // up for it.
    Vector3 p = strip.localPosition();
    p.x -= speed_ * world().time().deltaTime();
    strip.SetLocalPosition(p);
    for (GameObject* block : strip.children()) {
        Vector3 local = block->localPosition();
        // With limit -8.5 and length 16, block 0 (offset -8) wraps once the strip passes -0.5. Its
        // offset becomes 8, right beside block 15 at 7.
        if (p.x + local.x < wrapAt_) {
            local.x += length_;
            block->SetLocalPosition(local);
        }
    }
}

// Without an audio system the sources stay null, and the other methods check them before use, so
// the scene runs silently.
void DemoJumper::Awake() {
    if (auto* audio = engine::Services::audio()) {
        music_ = audio->CreateMusicSource();
        effects_ = audio->CreateEffectSource();
        jumpClip_ = audio->LoadClip(engine::Paths::FindAsset("sound/demo_jump.wav"));
        music_->SetClip(audio->LoadClip(engine::Paths::FindAsset("sound/demo_music.wav")));
        music_->SetLoop(true);
        music_->SetVolume(0.6f);
    }
}

void DemoJumper::Start() {
    if (music_) music_->Play();
}

void DemoJumper::OnDestroy() {
    // Sources stop what they play when released; release them before the audio system goes.
    music_.reset();
    effects_.reset();
    jumpClip_.reset();
}

void DemoJumper::OnApplicationPause(bool paused) {
    if (!music_) return;
    if (paused) {
        music_->Pause();
    } else {
        music_->UnPause();
    }
}

void DemoJumper::Update() {
    const auto& input = world().input();
    // The UI test covers Space too: a key press is ignored while the pointer rests on UI.
    const bool touched =
        (input.GetMouseButtonDown(0) || input.GetKeyDown(engine::Key::Space)) && !input.IsPointerOverUi();
    if (touched && !airborne_) {
        airborne_ = true;
        velocity_ = kJumpSpeed;
        ++jumps_;
        if (effects_ && jumpClip_) effects_->PlayOneShot(jumpClip_);
        if (counter) counter->SetText("Jumps: " + std::to_string(jumps_));
    }
    if (!airborne_) return;
    const float dt = world().time().deltaTime();
    Vector3 p = gameObject().localPosition();
    // Velocity changes before position. At 60 frames per second the first step gives 7.5 - 0.367 =
    // 7.133, a rise of about 0.119. The jump peaks near 1.3 units and lasts roughly 0.68 s.
    velocity_ += kGravity * dt;
    p.y += velocity_ * dt;
    if (p.y <= kGroundY) {
        p.y = kGroundY;
        airborne_ = false;
        velocity_ = 0.0f;
    }
    gameObject().SetLocalPosition(p);
}

void BuildDemoScene(engine::World& world) {
    auto atlas = engine::SpriteAtlas::LoadFolder(engine::Paths::FindAsset("atlas/demo"));
    auto sprite = [&](const char* name) { return atlas ? atlas->Get(name) : nullptr; };

    auto* cameraObject = world.CreateGameObject("Main Camera");
    cameraObject->SetTag("MainCamera");
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->backgroundColor = engine::Color::FromRgba8(120, 200, 245);

    auto* sky = world.CreateGameObject("clouds");
    for (int i = 0; i < 3; ++i) {
        auto* cloud = world.CreateGameObject("cloud_" + std::to_string(i), sky);
        // Clouds start at x -4, 0.5 and 5. Three gaps of 4.5 make the 13.5 wrap length below, so
        // the spacing stays even after a wrap.
        cloud->SetLocalPosition(
            {-4.0f + 4.5f * static_cast<float>(i), 0.9f + 0.5f * static_cast<float>(i % 2), 0});
        auto* r = cloud->AddComponent<engine::SpriteRenderer>();
        r->sprite = sprite("cloud");
        r->color = {1, 1, 1, 0.9f};
        r->sortingOrder = -10;
        cloud->AddComponent<DemoScroller>(0.4f, -8.0f, 13.5f);
    }

    // A row of blocks one unit wide, wrapping around a strip a little wider than the widest screen.
    constexpr int kBlocks = 16;
    auto* ground = world.CreateGameObject("ground");
    for (int i = 0; i < kBlocks; ++i) {
        auto* block = world.CreateGameObject("block_" + std::to_string(i), ground);
        block->SetLocalPosition({-8.0f + static_cast<float>(i), -2.64f, 0});
        auto* r = block->AddComponent<engine::SpriteRenderer>();
        r->sprite = sprite("block");
        if (!r->sprite) r->SetMissingSprite("block", {1.0f, 1.0f});
    }
    ground->AddComponent<DemoStrip>(3.0f, -8.5f, static_cast<float>(kBlocks));

    auto* tamo = world.CreateGameObject("tamo");
    tamo->SetLocalPosition({-3.5f, DemoJumper::kGroundY, 0});
    auto* body = tamo->AddComponent<engine::SpriteRenderer>();
    body->sprite = sprite("tamo");
    if (!body->sprite) body->SetMissingSprite("tamo", {0.9f, 0.9f});
    body->sortingOrder = 10;
    auto* jumper = tamo->AddComponent<DemoJumper>();

    auto* title = world.CreateGameObject("txt_title");
    title->SetLocalPosition({0, 2.7f, 0});
    auto* titleLabel = title->AddComponent<engine::TextLabel>();
    titleLabel->SetText("Tap or press Space to jump");
    titleLabel->fontSize = 30;
    titleLabel->color = engine::Color::FromRgba8(40, 60, 90);
    titleLabel->sortingOrder = 20;

    auto* count = world.CreateGameObject("txt_jumps");
    count->SetLocalPosition({0, 2.2f, 0});
    auto* countLabel = count->AddComponent<engine::TextLabel>();
    countLabel->SetText("Jumps: 0");
    countLabel->fontSize = 24;
    countLabel->color = engine::Color::FromRgba8(40, 60, 90);
    countLabel->sortingOrder = 20;
    // The label is owned by its object, not by the jumper, which tests the pointer before writing.
    jumper->counter = countLabel;
}

}  // namespace testsupport
