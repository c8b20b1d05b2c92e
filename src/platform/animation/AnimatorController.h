#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Sprite.h"
#include "platform/render/SpriteAtlas.h"

namespace engine {

// One frame of a sprite animation. The sprite is null when the atlas has no sprite of that name; the
// animator then shows the renderer's placeholder under that name.
struct AnimationFrame {
    std::string spriteName;
    std::shared_ptr<const Sprite> sprite;
    float duration = 0.0f;
    float end = 0.0f;  // seconds from the start of the state to the end of this frame
};

// Sent as a message to the object's components when playback reaches the frame.
struct AnimationEvent {
    int frame = 0;
    std::string name;
};

// A state of the controller: one clip of frames.
struct AnimatorState {
    std::string name;
    std::vector<AnimationFrame> frames;  // never empty
    std::vector<AnimationEvent> events;  // by frame; file order among events of one frame
    bool loop = true;
    float length = 0.0f;  // always above 0
    int exitTo = -1;      // the state entered when a non-looping pass ends, or -1

    // The frame shown at this time into a pass (the last one from the end on).
    int FrameAt(float time) const;
};

struct AnimatorTransition {
    static constexpr int kAnyState = -1;
    int from = kAnyState;  // a state index, or kAnyState
    int to = 0;
    std::string trigger;  // empty for an exit-time transition
};

// The states and transitions an Animator plays: shared, immutable data, read from JSON shaped
//   { "atlas": "atlas/tamo_normal",            optional: the sprite atlas folder by resource path
//     "entry": "walk",                         optional: the first state, by default the first listed
//     "states": [
//       { "name": "walk", "fps": 12, "loop": true, "frames": ["walk_0", "walk_1"] },
//       { "name": "jump", "loop": false,
//         "frames": [{ "sprite": "jump_0", "duration": 0.1 }, "jump_1"],
//         "events": [{ "frame": 0, "name": "CallbackAnimation" }] } ],
//     "transitions": [
//       { "from": "*", "trigger": "jump", "to": "jump" },
//       { "from": "jump", "exit": true, "to": "walk" } ] }
// A frame is a sprite name (it lasts 1/fps) or an object with its own duration in seconds (1/fps when
// left out). "loop" defaults to true. A transition has either a trigger or "exit": true; "from": "*" is
// any state. An exit transition is taken when a non-looping state's pass ends (from a looping state it
// would never be, so it is refused); of several that fit, the first listed wins.
//
// A text that breaks these rules gives no controller; a sprite the atlas lacks, or an atlas that is not
// there, only gives placeholder frames (reported on stderr), so the states and their events still run.
class AnimatorController {
  private:
    struct Private {
        explicit Private() = default;
    };

  public:
    // Sprites come from `atlas` when given (the file's "atlas" is then not loaded), else from the atlas
    // the text names. Null, with the reason in *error, when the text is not a valid controller.
    static std::shared_ptr<const AnimatorController> Parse(std::string_view json,
                                                           std::shared_ptr<const SpriteAtlas> atlas = nullptr,
                                                           std::string* error = nullptr);

    // Reads "<resourcePath>.json" ("animation/tamo/normal/tamo_normal"). While a loaded controller is
    // alive, a later load of the path (with the same caller's atlas, when one is given) returns the same
    // object; once nothing holds it, it goes with its atlas and a later load reads the file again.
    // Failures are reported on stderr and give null.
    static std::shared_ptr<const AnimatorController> Load(std::string_view resourcePath,
                                                          std::shared_ptr<const SpriteAtlas> atlas = nullptr);
    // Forgets every kept controller (animators still playing one keep it).
    static void ClearCache();

    const std::vector<AnimatorState>& states() const { return states_; }
    const std::vector<AnimatorTransition>& transitions() const { return transitions_; }
    int entryState() const { return entry_; }
    // The index of the state of that name, or -1.
    int FindState(std::string_view name) const;
    // Null when the sprites come from nowhere.
    const std::shared_ptr<const SpriteAtlas>& atlas() const { return atlas_; }

    // Use Parse or Load.
    explicit AnimatorController(Private) {}

  private:
    static std::shared_ptr<const AnimatorController> Build(std::string_view json,
                                                           std::shared_ptr<const SpriteAtlas> atlas,
                                                           std::string_view label, std::string* error);

    std::shared_ptr<const SpriteAtlas> atlas_;
    std::vector<AnimatorState> states_;
    std::vector<AnimatorTransition> transitions_;
    int entry_ = 0;
};

}  // namespace engine
