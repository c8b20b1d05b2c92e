/*
 * Translates the automation interface's language names to and from locale tags, and provides the
 * desktop's device services through SDL. A dialog takes one of two paths. If the view draws it, or
 * in record-only mode, it waits in open_ until Answer delivers a button; otherwise SDL's message
 * box blocks and the callback runs before ShowDialog returns. Links are recorded in openedUrls_ in
 * either mode until TakeOpenedUrls empties it.
 */
#include "platform/Device.h"

#include <SDL.h>

#include <utility>

#if defined(__EMSCRIPTEN__)
#include "platform/web/WebPage.h"
#endif

namespace engine {

std::optional<std::string> LocaleTagForLanguageOption(const std::string& option) {
    if (option == "EN") return "en";
    if (option == "KO") return "ko";
    if (option == "JA") return "ja";
    if (option == "CHT") return "zh_TW";
    if (option == "CHS") return "zh_CN";
    return std::nullopt;
}

std::string LanguageOptionForLocaleTag(const std::string& tag) {
    // Searching backwards from position 0 can match only at the start, so "ko_KR" counts as "ko".
    auto starts = [&](const char* prefix) { return tag.rfind(prefix, 0) == 0; };
    if (starts("ko")) return "KO";
    if (starts("ja")) return "JA";
    if (starts("zh")) {
        // Region or script decides: "zh_HK" and "zh-Hant" give CHT, while "zh_CN" and a bare "zh"
        // give CHS.
        const bool traditional = tag.find("TW") != std::string::npos || tag.find("HK") != std::string::npos ||
                                 tag.find("MO") != std::string::npos || tag.find("Hant") != std::string::npos;
        return traditional ? "CHT" : "CHS";
    }
    return "EN";
}

DesktopDevice::DesktopDevice(bool recordOnly, std::optional<std::string> languageOverride)
    : recordOnly_(recordOnly), languageOverride_(std::move(languageOverride)) {}

std::string DesktopDevice::PreferredLanguage() const {
    if (languageOverride_) return *languageOverride_;
    SDL_Locale* locales = SDL_GetPreferredLocales();
    // NULL under LANG=C and friends: treated as English.
    if (!locales) return "en";
    std::string tag = "en";
    // SDL lists locales by preference, so the first one decides: language "zh" with country "TW"
    // becomes "zh_TW". The strings belong to SDL's block, so they are copied before it is freed.
    if (locales[0].language) {
        tag = locales[0].language;
        if (locales[0].country) tag += std::string("_") + locales[0].country;
    }
    SDL_free(locales);
    return tag;
}

bool DesktopDevice::OpenURL(const std::string& url) {
    openedUrls_.push_back(url);
    if (recordOnly_) return true;
    return SDL_OpenURL(url.c_str()) == 0;
}

bool DesktopDevice::Share(const std::string& text, const std::string& url, const std::string& picture) {
#if defined(__EMSCRIPTEN__)
    return !recordOnly_ && web::Share(text, url, picture);
#else
    (void)text;
    (void)url;
    (void)picture;
    return false;
#endif
}

std::vector<std::string> DesktopDevice::TakeOpenedUrls() {
    return std::exchange(openedUrls_, {});
}

void DesktopDevice::ShowDialog(Dialog dialog) {
    // A second dialog replaces an unanswered one, which counts as dismissed (and whatever that dismissal
    // showed goes the same way).
    while (open_) {
        // Taken out and cleared before its callback runs, so a callback that shows another dialog
        // finds none open; the loop then dismisses that one too.
        Dialog replaced = std::move(*open_);
        open_.reset();
        if (view_) view_->Hide();
        if (replaced.onClosed) replaced.onClosed(-1);
    }
    if ((view_ && view_->Show(dialog)) || recordOnly_) {
        open_ = std::move(dialog);
        return;
    }
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (size_t i = 0; i < dialog.buttons.size(); ++i) {
        SDL_MessageBoxButtonData b{};
        // The id is the index the callback receives. A single button answers both Return and
        // Escape; of two, button 0 answers Return and button 1 Escape.
        b.buttonid = static_cast<int>(i);
        b.text = dialog.buttons[i].c_str();
        if (i == 0) b.flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (i + 1 == dialog.buttons.size()) b.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        buttons.push_back(b);
    }
    SDL_MessageBoxData data{};
    data.flags = SDL_MESSAGEBOX_INFORMATION;
    data.title = dialog.title.c_str();
    data.message = dialog.message.c_str();
    data.numbuttons = static_cast<int>(buttons.size());
    data.buttons = buttons.data();
    int chosen = -1;
    if (SDL_ShowMessageBox(&data, &chosen) != 0) chosen = -1;
    if (dialog.onClosed) dialog.onClosed(chosen);
}

bool DesktopDevice::Answer(int buttonIndex) {
    if (!open_) return false;
    // An index out of range leaves the dialog open, still waiting for an answer.
    if (buttonIndex < 0 || buttonIndex >= static_cast<int>(open_->buttons.size())) return false;
    Dialog dialog = std::move(*open_);
    open_.reset();
    // Hidden before the callback runs: the callback may show the next dialog.
    if (view_) view_->Hide();
    if (dialog.onClosed) dialog.onClosed(buttonIndex);
    return true;
}

}  // namespace engine
