#include "platform/animation/TimelineAnimation.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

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
            return span <= 0.0f ? b.value : a.value + (b.value - a.value) * (t - a.time) / span;
        }
    }
    return keys.back().value;
}

std::optional<std::vector<TimelineClip>> ParseTimelineClips(std::string_view json) {
    const auto doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("animations") ||
        !doc["animations"].is_array()) {
        return std::nullopt;
    }
    std::vector<TimelineClip> clips;
    for (const auto& a : doc["animations"]) {
        if (!a.is_object() || !a.contains("name") || !a["name"].is_string()) return std::nullopt;
        TimelineClip clip;
        clip.name = a["name"].get<std::string>();
        clip.duration = a.value("duration", 0.0f);
        for (const auto& t : a.value("tracks", nlohmann::json::array())) {
            TimelineClip::Track track;
            track.property = t.value("property", std::string());
            for (const auto& k : t.value("keys", nlohmann::json::array())) {
                if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_number())
                    return std::nullopt;
                track.keys.push_back({k[0].get<float>(), k[1].get<float>()});
            }
            std::sort(track.keys.begin(), track.keys.end(),
                      [](const auto& x, const auto& y) { return x.time < y.time; });
            clip.tracks.push_back(std::move(track));
        }
        for (const auto& e : a.value("events", nlohmann::json::array())) {
            clip.events.push_back({e.value("time", 0.0f), e.value("name", std::string())});
        }
        std::sort(clip.events.begin(), clip.events.end(),
                  [](const auto& x, const auto& y) { return x.time < y.time; });
        clips.push_back(std::move(clip));
    }
    return clips;
}

std::optional<std::vector<TimelineClip>> LoadTimelineClips(const std::string& resourcePath) {
    const std::string file = Paths::FindAsset(resourcePath + ".json");
    if (file.empty()) return std::nullopt;
    const std::optional<std::string> text = AssetFiles::Read(file);
    if (!text) return std::nullopt;
    return ParseTimelineClips(*text);
}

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

void TimelineAnimation::ResetState() {
    current_ = nullptr;
    playing_ = false;
    handlers_.clear();
    time_ = 0.0f;
    nextEvent_ = 0;
}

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
        const std::string event = clip->events[nextEvent_++].name;
        gameObject().SendMessage(event);
    }
    if (current_ != clip || !playing_ || time_ < clip->duration) return;
    const std::string finished = clip->name;
    if (loop_) {
        time_ = clip->duration > 0.0f ? std::fmod(time_, clip->duration) : 0.0f;
        nextEvent_ = 0;
    } else {
        // The last pose holds until another animation starts or the state is reset.
        time_ = clip->duration;
        playing_ = false;
    }
    // Handlers may reset the state (dropping every handler) or start another animation.
    auto handlers = handlers_;
    for (auto& h : handlers) {
        h(finished);
        if (handlers_.empty()) break;
    }
}

}  // namespace engine
