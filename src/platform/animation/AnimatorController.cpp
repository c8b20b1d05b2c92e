/*
 * Turns the JSON text of a sprite state machine into an immutable controller and shares loaded
 * ones by path. Load looks in a cache of weak pointers, then reads the text and hands it to Build,
 * which Parse also uses; Build lets a Reader fill the new controller's fields and drops the
 * controller when reading fails. The Reader goes in a fixed order: atlas, states, entry,
 * transitions, because frames need the atlas and the later parts turn state names into indices.
 * The first error ends the read, while warnings wait until the whole text has passed.
 */
#include "platform/animation/AnimatorController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/Quoted.h"
#include "platform/Resources.h"

namespace engine {

namespace {

using Json = nlohmann::json;

// Compared only with a transition's "from", so "*" there is never looked up among the state names.
constexpr std::string_view kAnyStateName = "*";

// A positive, finite number, or nullopt (also when the value is not a number at all).
std::optional<float> PositiveNumber(const Json& value) {
    if (!value.is_number()) return std::nullopt;
    const double d = value.get<double>();
    // Checked as a double: a value past the float range would not convert.
    if (!(d > 0.0 && d <= std::numeric_limits<float>::max())) return std::nullopt;
    // A tiny double such as 1e-60 is above 0 but rounds to 0 as a float, so the sign is tested
    // again after the conversion. Callers divide by the result and add it up as a frame length,
    // and both need it above 0.
    const float f = static_cast<float>(d);
    if (f <= 0.0f) return std::nullopt;
    return f;
}

// A non-empty string member, or nullopt when it is missing, not a string or empty.
std::optional<std::string> NameMember(const Json& object, const char* key) {
    // Missing, wrongly typed and empty all look alike to the caller. Where a member may be left
    // out, the caller first tests for its presence, so that a bad value is refused rather than
    // taken as absent.
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    std::string s = it->get<std::string>();
    if (s.empty()) return std::nullopt;
    return s;
}

// Reads one text; warnings gather in the object, so each text gets its own Reader. It keeps a view
// of the label and a bare pointer for the error, so both must outlive it; the error pointer may be
// null.
class Reader {
  public:
    Reader(std::string_view label, std::string* error) : label_(label), error_(error) {}

    bool ReadAll(std::string_view text, std::shared_ptr<const SpriteAtlas> atlas,
                 std::shared_ptr<const SpriteAtlas>* usedAtlas, std::vector<AnimatorState>* states,
                 std::vector<AnimatorTransition>* transitions, int* entry);

  private:
    // Returns false so that a caller can report and leave in one statement. The false is passed up
    // through ReadAll to Build.
    bool Fail(std::string what) {
        if (error_) *error_ = std::move(what);
        return false;
    }
    // Reported only if the whole text reads, so a bad file gives one message: its error.
    void Warn(std::string what) {
        // The same sprite may be missing from many frames; comparing whole messages leaves one
        // line for it.
        if (std::find(warnings_.begin(), warnings_.end(), what) == warnings_.end())
            warnings_.push_back(std::move(what));
    }
    bool ReadState(const Json& json, size_t index, const SpriteAtlas* atlas, AnimatorState* state);
    bool ReadTransition(const Json& json, size_t index, const std::vector<AnimatorState>& states,
                        AnimatorTransition* transition, bool* exit);
    static int Find(const std::vector<AnimatorState>& states, std::string_view name) {
        for (size_t i = 0; i < states.size(); ++i) {
            if (states[i].name == name) return static_cast<int>(i);
        }
        return -1;
    }

    std::string_view label_;
    std::string* error_;
    std::vector<std::string> warnings_;
};

// Fills a state that starts out with default values, so a "loop" left out stays true. On failure
// the state may be half filled; ReadAll adds it to the list only after success.
bool Reader::ReadState(const Json& json, size_t index, const SpriteAtlas* atlas, AnimatorState* state) {
    const std::string where = "states[" + std::to_string(index) + "]";
    if (!json.is_object()) return Fail(where + " is not an object");
    const std::optional<std::string> name = NameMember(json, "name");
    if (!name) return Fail(where + " has no name");
    state->name = *name;
    const std::string at = where + " (" + Quoted(*name) + ")";

    // Stays unset without "fps", which is allowed as long as each frame object brings its own
    // duration.
    std::optional<float> frameTime;
    if (const auto fps = json.find("fps"); fps != json.end()) {
        const std::optional<float> rate = PositiveNumber(*fps);
        if (!rate) return Fail(at + ": fps must be a positive number");
        frameTime = 1.0f / *rate;
    }
    if (const auto loop = json.find("loop"); loop != json.end()) {
        if (!loop->is_boolean()) return Fail(at + ": loop must be true or false");
        state->loop = loop->get<bool>();
    }

    const auto frames = json.find("frames");
    if (frames == json.end() || !frames->is_array() || frames->empty())
        return Fail(at + ": frames must be a non-empty list");
    // Running sum that gives each frame its end time. With fps 8, the frames "a" and { "sprite":
    // "b", "duration": 0.5 } last 0.125 and 0.5 seconds, so their ends are 0.125 and 0.625, and
    // the state's length is 0.625.
    float end = 0.0f;
    for (size_t i = 0; i < frames->size(); ++i) {
        const Json& f = (*frames)[i];
        const std::string fat = at + ": frames[" + std::to_string(i) + "]";
        AnimationFrame frame;
        std::optional<float> duration = frameTime;
        if (f.is_string() && !f.get<std::string>().empty()) {
            frame.spriteName = f.get<std::string>();
        } else if (f.is_object()) {
            const std::optional<std::string> sprite = NameMember(f, "sprite");
            if (!sprite) return Fail(fat + " has no sprite");
            frame.spriteName = *sprite;
            if (const auto d = f.find("duration"); d != f.end()) {
                duration = PositiveNumber(*d);
                if (!duration) return Fail(fat + ": duration must be a positive number");
            }
        } else {
            return Fail(fat + " is neither a sprite name nor an object");
        }
        // Reached by a bare sprite name, or an object without "duration", in a state without
        // "fps".
        if (!duration) return Fail(fat + " has no duration and the state no fps");
        frame.duration = *duration;
        end += frame.duration;
        frame.end = end;
        // With no atlas at all, the sprites stay null without a warning for each frame; ReadAll
        // has already given one for the whole text.
        if (atlas) {
            frame.sprite = atlas->Get(frame.spriteName);
            if (!frame.sprite) Warn("no sprite " + Quoted(frame.spriteName) + " in " + atlas->folder());
        }
        state->frames.push_back(std::move(frame));
    }
    state->length = end;
    // One test after the loop is enough: durations are above 0, so a sum that has become infinite
    // stays so. This also catches an fps so small that 1 / fps overflows to infinity.
    if (!std::isfinite(end)) return Fail(at + ": frames last too long");

    if (const auto events = json.find("events"); events != json.end()) {
        if (!events->is_array()) return Fail(at + ": events must be a list");
        for (size_t i = 0; i < events->size(); ++i) {
            const Json& e = (*events)[i];
            const std::string eat = at + ": events[" + std::to_string(i) + "]";
            if (!e.is_object()) return Fail(eat + " is not an object");
            const std::optional<std::string> eventName = NameMember(e, "name");
            if (!eventName) return Fail(eat + " has no name");
            const auto frame = e.find("frame");
            // The type test comes first because the reads after it need a number. Events are read
            // after the frames so that the index can be checked against the real count: with 2
            // frames, 0 and 1 pass, and 2, -1 and 1.0 are refused.
            if (frame == e.end() || !frame->is_number_integer() || frame->get<int64_t>() < 0 ||
                frame->get<int64_t>() >= static_cast<int64_t>(state->frames.size())) {
                return Fail(eat + ": frame must be the index of one of the state's frames");
            }
            state->events.push_back({static_cast<int>(frame->get<int64_t>()), *eventName});
        }
        // Must be stable to keep file order within a frame: events listed for frames 2, 0, 2
        // become 0, 2, 2, with the two for frame 2 in the order they were written.
        std::stable_sort(state->events.begin(), state->events.end(),
                         [](const AnimationEvent& a, const AnimationEvent& b) { return a.frame < b.frame; });
    }
    return true;
}

// Needs the complete state list, since names become indices into it. The exit flag is handed back
// separately because ReadAll stores the two kinds of transition in different places.
bool Reader::ReadTransition(const Json& json, size_t index, const std::vector<AnimatorState>& states,
                            AnimatorTransition* transition, bool* exit) {
    const std::string at = "transitions[" + std::to_string(index) + "]";
    if (!json.is_object()) return Fail(at + " is not an object");
    const std::optional<std::string> from = NameMember(json, "from");
    if (!from) return Fail(at + " has no from state");
    // For "*" the index keeps its default, kAnyState, which is below 0; the tests of from further
    // on rely on that.
    if (*from != kAnyStateName) {
        transition->from = Find(states, *from);
        if (transition->from < 0) return Fail(at + ": no state " + Quoted(*from));
    }
    const std::optional<std::string> to = NameMember(json, "to");
    if (!to) return Fail(at + " has no to state");
    transition->to = Find(states, *to);
    if (transition->to < 0) return Fail(at + ": no state " + Quoted(*to));

    *exit = false;
    if (const auto e = json.find("exit"); e != json.end()) {
        if (!e->is_boolean()) return Fail(at + ": exit must be true or false");
        *exit = e->get<bool>();
    }
    const bool hasTrigger = json.contains("trigger");
    if (hasTrigger) {
        const std::optional<std::string> trigger = NameMember(json, "trigger");
        if (!trigger) return Fail(at + ": trigger must be a non-empty name");
        transition->trigger = *trigger;
    }
    // Equal flags mean both or neither was given. "exit": false beside a trigger passes, as it
    // says the same as leaving it out.
    if (hasTrigger == *exit) return Fail(at + " needs either a trigger or \"exit\": true");
    // Only a named looping state is refused. An exit from "*" is accepted, and ReadAll then skips
    // the looping states when it applies it.
    if (*exit && transition->from >= 0 && states[static_cast<size_t>(transition->from)].loop)
        return Fail(at + ": " + Quoted(*from) + " loops, so its pass never ends");
    return true;
}

bool Reader::ReadAll(std::string_view text, std::shared_ptr<const SpriteAtlas> atlas,
                     std::shared_ptr<const SpriteAtlas>* usedAtlas, std::vector<AnimatorState>* states,
                     std::vector<AnimatorTransition>* transitions, int* entry) {
    // With exceptions turned off, broken text comes back as a discarded value, which the next line
    // turns into an ordinary failure.
    const Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded()) return Fail("not valid JSON");
    if (!doc.is_object()) return Fail("not a JSON object");

    if (const auto name = doc.find("atlas"); name != doc.end()) {
        if (!name->is_string()) return Fail("atlas must be a resource path");
        // An atlas from the caller wins, though the text's "atlas" must still be a string.
        if (!atlas) {
            const std::string path = name->get<std::string>();
            atlas = Resources::LoadAtlas(path);
            if (!atlas) Warn("no atlas " + Quoted(path) + "; every frame shows a placeholder");
        }
    } else if (!atlas) {
        Warn("names no atlas; every frame shows a placeholder");
    }

    const auto stateList = doc.find("states");
    if (stateList == doc.end() || !stateList->is_array() || stateList->empty())
        return Fail("states must be a non-empty list");
    for (size_t i = 0; i < stateList->size(); ++i) {
        AnimatorState state;
        if (!ReadState((*stateList)[i], i, atlas.get(), &state)) return false;
        // Checked before the state is added, so it can't match itself. Unique names make every
        // later lookup by name unambiguous.
        if (Find(*states, state.name) >= 0) return Fail("two states are named " + Quoted(state.name));
        states->push_back(std::move(state));
    }

    *entry = 0;
    // A missing "entry" keeps index 0, which exists because the list isn't empty. One that is
    // present but empty, not a string or unknown gives -1 and fails.
    if (const auto e = doc.find("entry"); e != doc.end()) {
        const std::optional<std::string> name = NameMember(doc, "entry");
        *entry = name ? Find(*states, *name) : -1;
        if (*entry < 0) return Fail("entry must name a state");
    }

    if (const auto list = doc.find("transitions"); list != doc.end()) {
        if (!list->is_array()) return Fail("transitions must be a list");
        for (size_t i = 0; i < list->size(); ++i) {
            AnimatorTransition t;
            bool exit = false;
            if (!ReadTransition((*list)[i], i, *states, &t, &exit)) return false;
            // Exit transitions never reach the transitions list; they live on as exitTo in the
            // states. Say the non-looping "jump" and "land" have the exits jump to walk, then * to
            // idle: jump keeps walk, and land gets idle.
            if (exit) {
                // The first exit transition listed that fits a non-looping state is the one it takes.
                for (size_t s = 0; s < states->size(); ++s) {
                    AnimatorState& state = (*states)[s];
                    if (!state.loop && state.exitTo < 0 && (t.from < 0 || t.from == static_cast<int>(s)))
                        state.exitTo = t.to;
                }
            } else {
                transitions->push_back(std::move(t));
            }
        }
    }
    *usedAtlas = std::move(atlas);
    for (const std::string& w : warnings_) {
        // The label is a view that need not end in a null character, so its length is passed
        // along.
        std::fprintf(stderr, "AnimatorController %.*s: %s\n", static_cast<int>(label_.size()), label_.data(),
                     w.c_str());
    }
    return true;
}

// Controllers alive somewhere, by resource path and the caller's atlas (null for the file's own). Weak,
// so a controller and its atlas's pixels go with the last animator that plays it. A live controller holds
// its atlas, so the atlas's address can't be reused by another while the entry can still be locked.
using CacheKey = std::pair<std::string, const SpriteAtlas*>;
// Created on first use. An entry may outlive its controller, so a hit counts only once lock()
// succeeds.
std::map<CacheKey, std::weak_ptr<const AnimatorController>>& Cache() {
    static std::map<CacheKey, std::weak_ptr<const AnimatorController>> cache;
    return cache;
}

}  // namespace

// A frame's end belongs to the next frame: with ends 0.25 and 0.75, time 0.25 gives frame 1, and
// so does 0.75 or anything later. The search runs in order, which works because the ends never
// decrease.
int AnimatorState::FrameAt(float time) const {
    for (size_t i = 0; i < frames.size(); ++i) {
        if (time < frames[i].end) return static_cast<int>(i);
    }
    return static_cast<int>(frames.size()) - 1;
}

int AnimatorController::FindState(std::string_view name) const {
    for (size_t i = 0; i < states_.size(); ++i) {
        if (states_[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

std::shared_ptr<const AnimatorController> AnimatorController::Build(std::string_view json,
                                                                    std::shared_ptr<const SpriteAtlas> atlas,
                                                                    std::string_view label,
                                                                    std::string* error) {
    // make_shared needs a public constructor; the Private argument, which only the class can name,
    // keeps other code from using it. The object is writable here and becomes const on return.
    auto controller = std::make_shared<AnimatorController>(Private());
    Reader reader(label, error);
    if (!reader.ReadAll(json, std::move(atlas), &controller->atlas_, &controller->states_,
                        &controller->transitions_, &controller->entry_)) {
        return nullptr;
    }
    return controller;
}

std::shared_ptr<const AnimatorController> AnimatorController::Parse(std::string_view json,
                                                                    std::shared_ptr<const SpriteAtlas> atlas,
                                                                    std::string* error) {
    return Build(json, std::move(atlas), "(text)", error);
}

std::shared_ptr<const AnimatorController> AnimatorController::Load(std::string_view resourcePath,
                                                                   std::shared_ptr<const SpriteAtlas> atlas) {
    auto& cache = Cache();
    // Built before the atlas is moved into Build, as the key needs its address. It holds the
    // address the caller passed, so null stands for the text's own atlas even after that one is
    // loaded.
    CacheKey key(std::string(resourcePath), atlas.get());
    if (const auto it = cache.find(key); it != cache.end()) {
        if (auto kept = it->second.lock()) return kept;
        // The expired entry has to go, because emplace below doesn't replace an existing one and
        // the new controller would not be kept.
        cache.erase(it);
    }

    const std::optional<std::string> text = Resources::LoadText(resourcePath);
    if (!text) {
        std::fprintf(stderr, "AnimatorController: no controller file for \"%s\"\n", key.first.c_str());
        return nullptr;
    }
    std::string error;
    auto controller = Build(*text, std::move(atlas), key.first, &error);
    if (!controller) {
        std::fprintf(stderr, "AnimatorController %s: %s\n", key.first.c_str(), error.c_str());
        return nullptr;
    }
    // Only a success is stored, so a path that failed is read again next time. The key is moved
    // last, since the label and the messages above use its path.
    cache.emplace(std::move(key), controller);
    return controller;
}

void AnimatorController::ClearCache() {
    // Only weak pointers are dropped. A path loaded afterwards gives a new object, even while an
    // animator still plays the old one.
    Cache().clear();
}

}  // namespace engine
