#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// The device the game runs on: language, platform, links and native alert dialogs.
class Device {
  public:
    virtual ~Device() = default;

    // The preferred language as a locale tag ("en", "ko", "ja", "zh_TW", "zh_CN"); "en" when unknown.
    virtual std::string PreferredLanguage() const = 0;
    // "Desktop", "Android" or "IPhonePlayer".
    virtual std::string PlatformName() const { return "Desktop"; }
    virtual bool OpenURL(const std::string& url) = 0;
    // Hands a share (its text, its link, the picture file) to the platform's share sheet; false where the
    // platform has none.
    virtual bool Share(const std::string& /*text*/, const std::string& /*url*/,
                       const std::string& /*picture*/) {
        return false;
    }

    // A native alert with one or two buttons; the chosen button's index reaches the callback on the main
    // thread (-1 when the dialog could not be shown).
    struct Dialog {
        std::string title;
        std::string message;
        std::vector<std::string> buttons;
        std::function<void(int)> onClosed;
    };
    virtual void ShowDialog(Dialog dialog) = 0;
    // The dialog waiting for an answer, if any (the headless device keeps it open until answered).
    virtual const Dialog* OpenDialog() const { return nullptr; }
    virtual bool Answer(int /*buttonIndex*/) { return false; }
    // Addresses opened since the last call (recorded for the automation interface).
    virtual std::vector<std::string> TakeOpenedUrls() { return {}; }
};

// Where a device draws its dialogs in the game itself. Show returns false when it cannot draw one now (no
// world to draw in); the device then falls back to the system's own message box.
class DialogView {
  public:
    virtual ~DialogView() = default;
    virtual bool Show(const Device::Dialog& dialog) = 0;
    virtual void Hide() = 0;
};

// Maps the automation interface's language names (EN, KO, JA, CHT, CHS) to locale tags.
std::optional<std::string> LocaleTagForLanguageOption(const std::string& option);
// And back: a locale tag's language as one of those names (EN for any other language).
std::string LanguageOptionForLocaleTag(const std::string& tag);

// The device of a desktop build: SDL's preferred locales, xdg-open through SDL, dialogs drawn in the game
// by its dialog view (SDL's message box only where there is none). With recordOnly set (headless runs)
// nothing leaves the process: links are recorded, and a dialog with no view to draw it waits for an answer
// from the automation interface.
class DesktopDevice : public Device {
  public:
    DesktopDevice(bool recordOnly, std::optional<std::string> languageOverride);
    std::string PreferredLanguage() const override;
    bool OpenURL(const std::string& url) override;
    // A desktop has no share sheet; a web page has the browser's where the browser offers one.
    bool Share(const std::string& text, const std::string& url, const std::string& picture) override;
    void ShowDialog(Dialog dialog) override;
    const Dialog* OpenDialog() const override { return open_ ? &*open_ : nullptr; }
    bool Answer(int buttonIndex) override;
    std::vector<std::string> TakeOpenedUrls() override;
    // Not owned; null goes back to the message box.
    void SetDialogView(DialogView* view) { view_ = view; }

  private:
    bool recordOnly_;
    std::optional<std::string> languageOverride_;
    std::optional<Dialog> open_;
    DialogView* view_ = nullptr;
    std::vector<std::string> openedUrls_;
};

}  // namespace engine
