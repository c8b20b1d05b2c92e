#pragma once

#include "platform/Object.h"

namespace engine {
class UiButton;
}

namespace pimoly {

// The title screen between runs. This holds its start path: the start prompt two seconds after the
// screen opens, and the start touch that hands over to the application controller half a second later.
class UI_Main : public engine::Component {
  public:
    const engine::MessageTable& Messages() const override;
    void OnEnable() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;

    void Initialize();
    void OnClick_BTN_Start();

    engine::Ref<engine::GameObject> obj_start;
    engine::Ref<engine::UiButton> btn_start;
    bool start_enable = true;
    bool isStarted = false;

  private:
    engine::Sequence ShowTextStart(float seconds);
    engine::Sequence GoStartAfter(float seconds);
};

}  // namespace pimoly
