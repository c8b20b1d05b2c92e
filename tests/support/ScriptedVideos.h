#pragma once

#include <string>
#include <utility>

#include "platform/services/RewardedVideoNetwork.h"

namespace testsupport {

// A rewarded-video network that loads when told and sends the events a test scripts.
class ScriptedVideos : public engine::RewardedVideoNetwork {
  public:
    bool loaded = false;
    int loads = 0;
    int shows = 0;
    EventHandler handler;

    void Initialize(const std::string&) override {}
    void SetEventHandler(EventHandler h) override { handler = std::move(h); }
    bool IsLoaded() const override { return loaded; }
    void Load(const std::string&) override { ++loads; }
    void Show() override {
        ++shows;
        loaded = false;
    }
    void Send(Event event) {
        if (handler) handler(event);
    }
};

}  // namespace testsupport
