// The animation readers: animator controllers, timeline animations and curves, each given the same text,
// and what the game then asks of what they read.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "FuzzCheck.h"
#include "platform/Resources.h"
#include "platform/animation/AnimationCurve.h"
#include "platform/animation/AnimatorController.h"
#include "platform/animation/TimelineAnimation.h"

namespace {

void CheckController(std::string_view text) {
    // A real atlas, so that frames find sprites; the one the text names is never loaded.
    static const std::shared_ptr<const engine::SpriteAtlas> atlas =
        engine::Resources::LoadAtlas("atlas/atl_items");
    const auto controller = engine::AnimatorController::Parse(text, atlas);
    // Refusing the text is a valid outcome; the checks below bind only a controller that was
    // accepted.
    if (!controller) return;
    const auto& states = controller->states();
    FUZZ_REQUIRE(!states.empty(), "a controller without states");
    FUZZ_REQUIRE(
        controller->entryState() >= 0 && static_cast<size_t>(controller->entryState()) < states.size(),
        "the entry state is not a state");
    for (const engine::AnimatorState& state : states) {
        FUZZ_REQUIRE(!state.frames.empty() && state.length > 0.0f, "a state without frames or length");
        // -1 is allowed and stands for no exit; any other value must index a state.
        FUZZ_REQUIRE(state.exitTo >= -1 && state.exitTo < static_cast<int>(states.size()),
                     "an exit to nowhere");
        // The start, middle and end, then a time well past the end and one before the start: each
        // must still give a frame that exists.
        for (const float t : {0.0f, state.length * 0.5f, state.length, state.length * 3.0f, -1.0f}) {
            const int frame = state.FrameAt(t);
            FUZZ_REQUIRE(frame >= 0 && static_cast<size_t>(frame) < state.frames.size(),
                         "FrameAt past the frames");
        }
        // Asks only that the name finds some state, not this very one, so two states with the same
        // name pass.
        FUZZ_REQUIRE(controller->FindState(state.name) >= 0, "a state its own name does not find");
    }
    for (const engine::AnimatorTransition& transition : controller->transitions()) {
        FUZZ_REQUIRE(transition.to >= 0 && static_cast<size_t>(transition.to) < states.size(),
                     "a transition to no state");
        // Only the source may be the any-state marker; the target above must be a real state.
        FUZZ_REQUIRE(transition.from == engine::AnimatorTransition::kAnyState ||
                         (transition.from >= 0 && static_cast<size_t>(transition.from) < states.size()),
                     "a transition from no state");
    }
}

// The values are not judged: evaluating before, within and after the clip and exactly on each key
// is there to bring out a crash or an abort.
void CheckTimeline(std::string_view text) {
    const auto clips = engine::ParseTimelineClips(text);
    if (!clips) return;
    for (const engine::TimelineClip& clip : *clips) {
        for (const engine::TimelineClip::Track& track : clip.tracks) {
            for (const float t : {-1.0f, 0.0f, clip.duration * 0.5f, clip.duration, clip.duration + 1.0f})
                (void)track.Evaluate(t);
            for (const auto& key : track.keys) (void)track.Evaluate(key.time);
        }
    }
}

void CheckCurve(std::string_view text) {
    const auto curve = engine::AnimationCurve::FromJson(text);
    if (!curve) return;
    // Both ends are asked for before the empty test, so a curve without keys must answer these
    // calls too, and Evaluate after them.
    const float start = curve->startTime();
    const float end = curve->endTime();
    FUZZ_REQUIRE(curve->empty() || start <= end, "the keys are not in time order");
    for (const float t : {start - 1.0f, start, (start + end) * 0.5f, end, end + 1.0f})
        (void)curve->Evaluate(t);
    for (const auto& key : curve->keys()) (void)curve->Evaluate(key.time);
}

}  // namespace

// Each check returns on its own when its reader refuses the text, so the others still run. The
// view covers the fuzzer's bytes without a terminating NUL, so a reader must keep to the given
// size.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckController(text);
    CheckTimeline(text);
    CheckCurve(text);
    return 0;
}
