/*
 * Reads timeline clips from JSON and plays one of them at a time. ParseTimelineClips checks each
 * value's type and sorts keys and events by time; Evaluate and Update rely on that order.
 * SetAnimation picks a clip and rewinds it, Update moves the time on, sends the events it has
 * passed and then reports completion, and Value samples the current clip at that time. The current
 * clip is a pointer into the clip vector, so adding clips has to find it again.
 */
#include "platform/animation/TimelineAnimation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/AssetFiles.h"
#include "platform/Paths.h"
#include "platform/World.h"

namespace engine {

float TimelineClip::Track::Evaluate(float t) const {
    if (keys.empty()) return 0.0f;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].time) {
            const Key& a = keys[i - 1];
            const Key& b = keys[i];
            const float span = b.time - a.time;
            // Keeps the division away from zero when two keys share a time.
            return span <= 0.0f ? b.value : a.value + (b.value - a.value) * (t - a.time) / span;
        }
    }
    return keys.back().value;
}

namespace {

using Json = nlohmann::json;

// A number that a float holds, or nothing (also when the value is no number).
std::optional<float> FloatNumber(const Json& value) {
    if (!value.is_number()) return std::nullopt;
    // Checked as a double: a value past the float range would not convert.
    const double d = value.get<double>();
    // Written as a negated comparison so that NaN is refused along with values such as 1e39.
    if (!(std::fabs(d) <= std::numeric_limits<float>::max())) return std::nullopt;
    return static_cast<float>(d);
}

// Reads one animation, or says what is wrong with it. Every member is checked for its type before it is
// read: nlohmann's value() and get() throw on a mismatch, and a bad file must only be refused.
class ClipReader {
  public:
    // The error pointer may be null; a failure is then reported by the return value alone.
    explicit ClipReader(std::string* error) : error_(error) {}

    // Fills the clip as it goes, so after a false return the clip is partly written and has to be
    // thrown away. The position text grows on the way down, giving messages such as: animations[0]
    // ("fade"): tracks[1]: keys[2] must be [time, value], two numbers.
    bool Read(const Json& json, size_t index, TimelineClip* clip) {
        const std::string where = "animations[" + std::to_string(index) + "]";
        if (!json.is_object()) return Fail(where + " is not an object");
        const auto name = json.find("name");
        if (name == json.end() || !name->is_string()) return Fail(where + " has no name");
        clip->name = name->get<std::string>();
        const std::string at = where + " (\"" + clip->name + "\")";
        if (const auto duration = json.find("duration"); duration != json.end()) {
            const std::optional<float> seconds = FloatNumber(*duration);
            if (!seconds || *seconds < 0.0f)
                return Fail(at + ": duration must be a number of seconds, 0 or more");
            clip->duration = *seconds;
        }
        const Json* tracks = List(json, "tracks", at);
        // A null list means either an absent key, which is fine, or a wrong type, which is not;
        // failed_ tells the two apart.
        if (!tracks && failed_) return false;
        for (size_t i = 0; tracks && i < tracks->size(); ++i) {
            TimelineClip::Track track;
            if (!ReadTrack((*tracks)[i], at + ": tracks[" + std::to_string(i) + "]", &track)) return false;
            clip->tracks.push_back(std::move(track));
        }
        const Json* events = List(json, "events", at);
        if (!events && failed_) return false;
        for (size_t i = 0; events && i < events->size(); ++i) {
            TimelineClip::Event event;
            if (!ReadEvent((*events)[i], at + ": events[" + std::to_string(i) + "]", &event)) return false;
            clip->events.push_back(std::move(event));
        }
        // Update walks the events with a single forward index, so they must be in time order. The
        // stable sort keeps events of the same time in file order.
        std::stable_sort(clip->events.begin(), clip->events.end(),
                         [](const auto& x, const auto& y) { return x.time < y.time; });
        return true;
    }

  private:
    bool Fail(std::string what) {
        failed_ = true;
        if (error_) *error_ = std::move(what);
        return false;
    }
    // The list under key, null when there is none; a key that holds anything else fails.
    const Json* List(const Json& object, const char* key, const std::string& at) {
        const auto it = object.find(key);
        if (it == object.end()) return nullptr;
        if (!it->is_array()) {
            Fail(at + ": " + key + " must be a list");
            return nullptr;
        }
        return &*it;
    }
    bool ReadTrack(const Json& json, const std::string& at, TimelineClip::Track* track) {
        if (!json.is_object()) return Fail(at + " is not an object");
        const auto property = json.find("property");
        if (property == json.end() || !property->is_string() ||
            property->get_ref<const std::string&>().empty())
            return Fail(at + " has no property");
        track->property = property->get<std::string>();
        const Json* keys = List(json, "keys", at);
        if (!keys && failed_) return false;
        for (size_t i = 0; keys && i < keys->size(); ++i) {
            const Json& k = (*keys)[i];
            // The size is checked before k[0] and k[1] are touched, and the value is read only if
            // the time was good, so one test of the value below covers every way a key can be
            // wrong.
            const std::optional<float> time =
                k.is_array() && k.size() == 2 ? FloatNumber(k[0]) : std::nullopt;
            const std::optional<float> value = time ? FloatNumber(k[1]) : std::nullopt;
            if (!value)
                return Fail(at + ": keys[" + std::to_string(i) + "] must be [time, value], two numbers");
            track->keys.push_back({*time, *value});
        }
        // Evaluate needs ascending times. Stability keeps the file order of keys that share a
        // time, which decides the direction of a step.
        std::stable_sort(track->keys.begin(), track->keys.end(),
                         [](const auto& x, const auto& y) { return x.time < y.time; });
        return true;
    }
    bool ReadEvent(const Json& json, const std::string& at, TimelineClip::Event* event) {
        if (!json.is_object()) return Fail(at + " is not an object");
        const auto name = json.find("name");
        if (name == json.end() || !name->is_string() || name->get_ref<const std::string&>().empty())
            return Fail(at + " has no name");
        event->name = name->get<std::string>();
        // Event has no default for its time, so it must be set here for events that leave it out.
        event->time = 0.0f;
        if (const auto time = json.find("time"); time != json.end()) {
            const std::optional<float> seconds = FloatNumber(*time);
            if (!seconds) return Fail(at + ": time must be a number of seconds");
            event->time = *seconds;
        }
        return true;
    }

    std::string* error_;
    bool failed_ = false;
};

}  // namespace

std::optional<std::vector<TimelineClip>> ParseTimelineClips(std::string_view json, std::string* error) {
    // With exceptions switched off, a syntax error gives a discarded value instead of a throw.
    const auto doc = Json::parse(json, nullptr, false);
    const auto fail = [error](const char* what) {
        if (error) *error = what;
        return std::nullopt;
    };
    if (doc.is_discarded()) return fail("not valid JSON");
    if (!doc.is_object()) return fail("not a JSON object");
    const auto animations = doc.find("animations");
    if (animations == doc.end() || !animations->is_array()) return fail("animations must be a list");
    std::vector<TimelineClip> clips;
    clips.reserve(animations->size());
    // One reader serves all clips: the first failure ends the parse, so its failed flag is never
    // carried into another clip.
    ClipReader reader(error);
    for (size_t i = 0; i < animations->size(); ++i) {
        TimelineClip clip;
        if (!reader.Read((*animations)[i], i, &clip)) return std::nullopt;
        clips.push_back(std::move(clip));
    }
    return clips;
}

std::optional<std::vector<TimelineClip>> LoadTimelineClips(const std::string& resourcePath) {
    const std::string file = Paths::FindAsset(resourcePath + ".json");
    if (file.empty()) return std::nullopt;
    const std::optional<std::string> text = AssetFiles::Read(file);
    if (!text) return std::nullopt;
    std::string error;
    // Each failing path of the parser sets the error, so the line printed below has a reason in
    // it.
    auto clips = ParseTimelineClips(*text, &error);
    if (!clips) std::fprintf(stderr, "TimelineAnimation %s: %s\n", resourcePath.c_str(), error.c_str());
    return clips;
}

// The playing clip's name is copied before the push, because growing the vector can leave current_
// pointing at freed memory.
void TimelineAnimation::AddClip(TimelineClip clip) {
    const std::string playing = current_ ? current_->name : std::string();
    clips_.push_back(std::move(clip));
    // The vector may have moved; find the playing clip again.
    if (!playing.empty()) {
        for (const auto& c : clips_) {
            if (c.name == playing) current_ = &c;
        }
    }
}

void TimelineAnimation::AddClips(std::vector<TimelineClip> clips) {
    for (auto& c : clips) AddClip(std::move(c));
}

bool TimelineAnimation::HasClip(std::string_view name) const {
    return std::any_of(clips_.begin(), clips_.end(), [&](const TimelineClip& c) { return c.name == name; });
}

// Starting the clip that is already playing rewinds it. Names are compared exactly, and the first
// clip with the name is taken.
bool TimelineAnimation::SetAnimation(int track, std::string_view name, bool loop) {
    if (track != 0) return false;
    for (const auto& c : clips_) {
        if (c.name == name) {
            current_ = &c;
            playing_ = true;
            time_ = 0.0f;
            loop_ = loop;
            nextEvent_ = 0;
            return true;
        }
    }
    return false;
}

// The clips stay, so SetAnimation can start one again; handlers have to be added anew.
void TimelineAnimation::ResetState() {
    current_ = nullptr;
    playing_ = false;
    handlers_.clear();
    time_ = 0.0f;
    nextEvent_ = 0;
}

// The first track with the property decides. A track without keys gives 0, not the fallback.
float TimelineAnimation::Value(std::string_view property, float fallback) const {
    if (!current_) return fallback;
    for (const auto& t : current_->tracks) {
        if (t.property == property) return t.Evaluate(time_);
    }
    return fallback;
}

void TimelineAnimation::Update() {
    if (!current_ || !playing_) return;
    const Time& clock = world().time();
    time_ += (useRealTime ? clock.unscaledDeltaTime() : clock.deltaTime()) * timeScale;
    const TimelineClip* clip = current_;
    // Events fire in order; one of them may start another animation, which ends this pass.
    while (current_ == clip && nextEvent_ < clip->events.size() && clip->events[nextEvent_].time <= time_) {
        // The index moves on before the message goes out, so if the receiver starts another
        // animation, the index that SetAnimation sets to 0 is left as it is. The name is copied so
        // that it does not depend on the clip during the call.
        const std::string event = clip->events[nextEvent_++].name;
        gameObject().SendMessage(event);
    }
    // An event may have switched or reset the animation, and then this pass has no completion to
    // report.
    if (current_ != clip || !playing_ || time_ < clip->duration) return;
    const std::string finished = clip->name;
    // Time and playing state are settled before the handlers run, so that a handler's SetAnimation
    // is not overwritten afterwards.
    if (loop_) {
        // The overshoot carries into the next pass: a 2 second clip at 2.3 goes on from 0.3, and
        // events up to there fire in the next Update. A step across several passes still reports
        // one completion. Zero duration is kept out because fmod by 0 gives NaN.
        time_ = clip->duration > 0.0f ? std::fmod(time_, clip->duration) : 0.0f;
        nextEvent_ = 0;
    } else {
        // The last pose holds until another animation starts or the state is reset.
        time_ = clip->duration;
        playing_ = false;
    }
    // Handlers may reset the state (dropping every handler) or start another animation.
    auto handlers = handlers_;
    // Runs over a copy, since a handler may change handlers_ during the loop.
    for (auto& h : handlers) {
        h(finished);
        if (handlers_.empty()) break;
    }
}

}  // namespace engine
