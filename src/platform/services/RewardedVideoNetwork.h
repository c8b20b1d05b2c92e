#pragma once

#include <functional>
#include <string>

namespace engine {

// An advertising network's rewarded video: loaded ahead of need, shown on request, and reporting what
// happens as events on the main thread.
class RewardedVideoNetwork {
  public:
    enum class Event { Loaded, FailedToLoad, Opening, Started, Rewarded, Closed, LeftApplication };
    using EventHandler = std::function<void(Event)>;

    virtual ~RewardedVideoNetwork() = default;
    virtual void Initialize(const std::string& applicationId) = 0;
    virtual void SetEventHandler(EventHandler handler) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Load(const std::string& adUnitId) = 0;
    virtual void Show() = 0;
};

}  // namespace engine
