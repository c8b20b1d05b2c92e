#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Object.h"

namespace engine {

// One named animation: float property tracks with linear keys and named events at points in time.
struct TimelineClip {
    struct Key {
        float time;
        float value;
    };
    struct Track {
        std::string property;
        std::vector<Key> keys;
        float Evaluate(float t) const;
    };
    struct Event {
        float time;
        std::string name;
    };
    std::string name;
    float duration = 0.0f;
    std::vector<Track> tracks;
    std::vector<Event> events;
};

// Reads {"animations":[{"name":..,"duration":..,"tracks":[{"property":..,"keys":[[t,v],..]}],
// "events":[{"time":..,"name":..}]}]}. "duration" (seconds, 0 or more; 0 when left out), "tracks",
// "keys" and "events" may be left out, and an event's "time" is 0 when left out; a track needs its
// property and an event its name. A text of any other shape gives nullopt with the reason in *error.
std::optional<std::vector<TimelineClip>> ParseTimelineClips(std::string_view json,
                                                            std::string* error = nullptr);
// The same from a packaged resource path without extension ("animation/ui/fade"); a file that does not
// read is reported on stderr.
std::optional<std::vector<TimelineClip>> LoadTimelineClips(const std::string& resourcePath);

// Named timeline animations on track 0 standing in for the skeletal UI animations: one plays at a time;
// completion handlers hear the name of every animation that completes; an event calls the operation of
// that name on the object's components (a message). Real time by default, so UI animates while the game
// is paused; timeScale speeds it up or slows it down.
class TimelineAnimation : public Component {
  public:
    using CompletionHandler = std::function<void(const std::string& animationName)>;

    void AddClip(TimelineClip clip);
    void AddClips(std::vector<TimelineClip> clips);
    bool HasClip(std::string_view name) const;
    // Starts the animation on track 0 from its beginning; false (nothing changes) when unknown.
    bool SetAnimation(int track, std::string_view name, bool loop);
    void AddCompletionHandler(CompletionHandler handler) { handlers_.push_back(std::move(handler)); }
    // Back to the initial state: nothing playing, every completion handler dropped.
    void ResetState();

    // The animated value of a property now (a finished animation holds its last pose), or the fallback
    // when no animation animates it.
    float Value(std::string_view property, float fallback) const;
    const std::string& currentAnimation() const { return current_ ? current_->name : empty_; }
    bool isPlaying() const { return playing_; }
    float trackTime() const { return time_; }

    void Update() override;

    float timeScale = 1.0f;
    bool useRealTime = true;

  private:
    std::vector<TimelineClip> clips_;
    const TimelineClip* current_ = nullptr;
    std::vector<CompletionHandler> handlers_;
    float time_ = 0.0f;
    bool loop_ = false;
    bool playing_ = false;
    size_t nextEvent_ = 0;
    std::string empty_;
};

}  // namespace engine
