#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Device.h"
#include "platform/Object.h"

namespace engine {

class Input;
class SpriteAtlas;

// The desktop device's alert dialogs, drawn in the game as a modal popup above every other screen: a
// title when there is one, the message, and one or two buttons (the first is the positive one, on the
// right as on a phone). The game keeps running under it; its backdrop takes the pointer, and while it is
// open it takes the keys: Enter presses the positive button, Escape or the back key the negative one (or
// the only one). A button press answers the device, which runs the caller's callback once.
class DialogPopup : public DialogView {
  public:
    static constexpr const char* kRootName = "DialogUI";
    static constexpr const char* kPositivePath = "DialogUI/pnl_dialog/btn_positive";
    static constexpr const char* kNegativePath = "DialogUI/pnl_dialog/btn_negative";
    static constexpr int kMessageLines = 4;

    explicit DialogPopup(Device& device) : device_(device) {}

    bool Show(const Device::Dialog& dialog) override;
    void Hide() override;
    bool shown() const;
    // The path of the button that answers with this index, or empty when the popup does not show it.
    std::string ButtonPath(int index) const;

    // Called before the world's frame: while a dialog is open, no key reaches the game under it.
    void HandleKeys(Input& input);

  private:
    bool Build();

    Device& device_;
    Ref<GameObject> root_;
    std::shared_ptr<SpriteAtlas> atlas_;
    int buttons_ = 0;
};

// The message's lines as the popup shows them: its own line breaks, then long lines wrapped at spaces (or
// anywhere in text without spaces, such as Japanese) to about maxUnits, where a wide character counts
// two. At most maxLines; the last one keeps whatever is left.
std::vector<std::string> WrapDialogMessage(std::string_view message, int maxUnits, int maxLines);

}  // namespace engine
