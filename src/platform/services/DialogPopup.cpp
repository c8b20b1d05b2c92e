/*
 * Lays out and shows a modal dialog and passes the player's choice back to the device as a button
 * index. Show builds the object tree on first use, wraps the message into lines, fills in the
 * texts and positions, and turns the root on. A click or a key then calls Answer on the device,
 * with 0 for the positive button and 1 for the negative. Hide only turns the root off, so the same
 * objects serve the next dialog and Show must set again whatever differs between dialogs. The
 * button count kept by Show and cleared by Hide decides which button paths are reported.
 */
#include "platform/services/DialogPopup.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/Input.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "platform/render/Font.h"
#include "platform/render/FontCache.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiBuild.h"
#include "platform/ui/UiControls.h"
#include "platform/ui/UiGraphics.h"

namespace engine {

namespace {

// Above the house ads (95) and the game services' screens (90): a dialog may report on either.
constexpr int kSortingOrder = 100;
constexpr float kPanelWidth = 640.0f;
constexpr float kPanelHeight = 360.0f;
// About what fits the panel at the message's size: a Latin letter averages half the size in width.
constexpr int kMessageUnits = 34;
// At half this size per unit, a line of 34 units comes to about 34 * 14 = 476, inside the 580 of a
// message label.
constexpr float kMessageSize = 28.0f;
constexpr float kLineStep = 38.0f;

const Color kInk = Color::FromRgba8(40, 52, 70);
const Color kButtonInk = Color::White();
const Color kButtonEdge = Color::FromRgba8(30, 40, 60, 200);

using uibuild::Element;
using uibuild::ImageAt;
using uibuild::Label;

// A piece of text that wrapping never splits. The space before it is kept as a flag rather than in
// the text, so it can vanish when the token starts a line.
struct Token {
    std::string text;
    int units = 0;
    bool spaceBefore = false;
};

int UnitsOf(char32_t c) {
    // Hangul, kana, CJK ideographs and full-width forms take about two Latin letters.
    return c >= 0x1100 ? 2 : 1;
}

// Encodes one code point in one to four bytes: the lead byte holds the top bits and each following
// byte six more. U+AC00 takes the three-byte branch and gives EA B0 80.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Marks that may not begin a line in Japanese and Chinese: they stay with the character before them.
bool NoLineStart(char32_t c) {
    static constexpr std::u32string_view kMarks =
        U"ー、。，．！？：；）」』】〉》ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ・";
    return kMarks.find(c) != std::u32string_view::npos;
}

// Words of narrow letters, and each wide character on its own, since such text breaks anywhere.
std::vector<Token> Tokens(std::string_view paragraph) {
    std::vector<Token> tokens;
    bool space = false;
    bool inWord = false;
    ForEachCodepoint(paragraph, [&](char32_t c) {
        if (c == U' ' || c == U'\t') {
            space = true;
            inWord = false;
            return;
        }
        const int units = UnitsOf(c);
        // The mark joins the previous token and adds to its width, so wrapping moves both
        // together: "OK。" is one token of 2 + 2 = 4 units. After a space it becomes a token of its
        // own. Clearing inWord makes a following Latin letter start a new token.
        if (units == 2 && !space && !tokens.empty() && NoLineStart(c)) {
            AppendUtf8(tokens.back().text, c);
            tokens.back().units += units;
            inWord = false;
            return;
        }
        // inWord is true only right after a narrow character was stored, so tokens.back() exists
        // here.
        if (units == 1 && inWord) {
            AppendUtf8(tokens.back().text, c);
            tokens.back().units += 1;
            return;
        }
        Token token;
        AppendUtf8(token.text, c);
        token.units = units;
        // A run of spaces or tabs leaves a single flag, and spaces at the paragraph's end are
        // dropped because no token follows to carry it.
        token.spaceBefore = space;
        tokens.push_back(std::move(token));
        space = false;
        inWord = units == 1;
    });
    return tokens;
}

}  // namespace

// Fills each line greedily, one paragraph at a time. The result has at least one line, even for an
// empty message, and Show relies on that.
std::vector<std::string> WrapDialogMessage(std::string_view message, int maxUnits, int maxLines) {
    std::vector<std::string> lines;
    size_t start = 0;
    // The test includes start == size, so an empty message or one ending in a line break still
    // gives an empty last line. The step to end + 1 then passes the size and ends the loop.
    while (start <= message.size()) {
        const size_t end = std::min(message.find('\n', start), message.size());
        std::string line;
        int units = 0;
        for (const Token& token : Tokens(message.substr(start, end - start))) {
            const int gap = !line.empty() && token.spaceBefore ? 1 : 0;
            // With maxUnits 34 and 30 units used, a spaced token of 3 fits (30 + 1 + 3 = 34) and
            // one of 4 wraps, losing its space. A token wider than maxUnits stays whole, since an
            // empty line accepts anything.
            if (!line.empty() && units + gap + token.units > maxUnits) {
                lines.push_back(std::move(line));
                // A moved-from string has an unspecified value, so it is cleared before reuse.
                line.clear();
                units = 0;
            } else if (gap) {
                line.push_back(' ');
                units += 1;
            }
            line += token.text;
            units += token.units;
        }
        lines.push_back(std::move(line));
        start = end + 1;
    }
    // Surplus lines are joined to the last permitted one with spaces, so that line can exceed
    // maxUnits. Of six lines with a limit of four, the fourth takes in the fifth and sixth. A
    // limit of zero or less means no limit.
    if (maxLines > 0 && static_cast<int>(lines.size()) > maxLines) {
        for (size_t i = static_cast<size_t>(maxLines); i < lines.size(); ++i) {
            lines[static_cast<size_t>(maxLines) - 1] += " " + lines[i];
        }
        lines.resize(static_cast<size_t>(maxLines));
    }
    return lines;
}

// Does nothing once root_ is set, and fails when there is no current world. Object names must
// match the paths used by Show and the path constants in the header.
bool DialogPopup::Build() {
    if (root_) return true;
    World* world = World::Current();
    if (!world) return false;
    if (!atlas_) atlas_ = Resources::LoadAtlas("atlas/atl_dialog");
    const SpriteAtlas* atlas = atlas_.get();

    auto* root = uibuild::OverlayRoot(*world, kRootName, kSortingOrder, Color{0.04f, 0.06f, 0.12f, 0.6f});
    auto* panel = ImageAt(*world, atlas, "pnl_dialog", root, AnchorPresets::MiddleCenter, {0.0f, 0.0f},
                          {kPanelWidth, kPanelHeight}, "dialog_panel", true);
    GameObject* p = &panel->gameObject();

    auto* titleBack = ImageAt(*world, atlas, "img_title", p, AnchorPresets::TopCenter, {0.0f, -6.0f},
                              {420.0f, 68.0f}, "dialog_title_back");
    auto* title = Label(*world, "txt_title", &titleBack->gameObject(), AnchorPresets::StretchAll, {}, {},
                        32.0f, Color::White(), TextAlign::kCenter);
    title->fontPath = DisplayFontPath();
    title->outlineWidth = 2.0f;
    title->outlineColor = Color::FromRgba8(30, 60, 100);

    // Every message label is made up front; Show places those it needs and hides the rest.
    for (int i = 0; i < kMessageLines; ++i) {
        auto* line =
            Label(*world, ("txt_message_" + std::to_string(i)).c_str(), p, AnchorPresets::MiddleCenter,
                  {0.0f, 0.0f}, {kPanelWidth - 60.0f, kLineStep}, kMessageSize, kInk, TextAlign::kCenter);
        line->fontPath = DisplayFontPath();
    }

    const auto button = [&](const char* name, const char* sprite, int index) {
        auto* image = ImageAt(*world, atlas, name, p, AnchorPresets::BottomCenter, {0.0f, 70.0f},
                              {220.0f, 84.0f}, sprite, true);
        auto* b = image->gameObject().AddComponent<Button>();
        b->targetGraphic = image;
        // The index is the button's position in dialog.buttons. The listener holds a bare this
        // pointer, so the popup must outlive its use.
        b->onClick.AddListener([this, index] { device_.Answer(index); });
        auto* label = Label(*world, "txt_label", &image->gameObject(), AnchorPresets::StretchAll,
                            {0.0f, 3.0f}, {}, 32.0f, kButtonInk, TextAlign::kCenter);
        label->fontPath = DisplayFontPath();
        label->outlineWidth = 2.0f;
        label->outlineColor = kButtonEdge;
    };
    button("btn_positive", "dialog_btn_positive", 0);
    button("btn_negative", "dialog_btn_negative", 1);

    root->SetActive(false);
    root_ = root;
    return true;
}

// Returns false when the popup can't present the dialog. Build comes last in the test, so a
// refused dialog creates no objects.
bool DialogPopup::Show(const Device::Dialog& dialog) {
    // More buttons than a phone dialog has go to the system message box.
    if (dialog.buttons.empty() || dialog.buttons.size() > 2 || !Build()) return false;
    GameObject* root = root_.get();
    GameObject* panel = root->Find("pnl_dialog");

    const bool titled = !dialog.title.empty();
    panel->Find("img_title")->SetActive(titled);
    panel->Find("img_title/txt_title")->GetComponent<Text>()->SetText(dialog.title);

    // The message sits centred in the room between the title and the buttons.
    const auto lines = WrapDialogMessage(dialog.message, kMessageUnits, kMessageLines);
    const float middle = titled ? 38.0f : 56.0f;
    // Offsets the first line by half the block's height. With a title and three lines, top is 38 +
    // 19 * 2 = 76 and the lines sit at 76, 38 and 0.
    const float top = middle + kLineStep * 0.5f * static_cast<float>(lines.size() - 1);
    for (int i = 0; i < kMessageLines; ++i) {
        GameObject* line = panel->Find("txt_message_" + std::to_string(i));
        const bool used = i < static_cast<int>(lines.size());
        line->SetActive(used);
        if (!used) continue;
        line->GetComponent<Text>()->SetText(lines[static_cast<size_t>(i)]);
        line->GetComponent<RectTransform>()->anchoredPosition = {0.0f,
                                                                 top - kLineStep * static_cast<float>(i)};
    }

    buttons_ = std::min<int>(static_cast<int>(dialog.buttons.size()), 2);
    GameObject* positive = panel->Find("btn_positive");
    GameObject* negative = panel->Find("btn_negative");
    positive->Find("txt_label")->GetComponent<Text>()->SetText(dialog.buttons[0]);
    // A pair sits at 140 either side of the centre, leaving 280 - 220 = 60 between the buttons; a
    // single one is centred. It is set each time because the last dialog may have had another
    // count.
    positive->GetComponent<RectTransform>()->anchoredPosition = {buttons_ == 2 ? 140.0f : 0.0f, 70.0f};
    negative->SetActive(buttons_ == 2);
    if (buttons_ == 2) {
        negative->Find("txt_label")->GetComponent<Text>()->SetText(dialog.buttons[1]);
        negative->GetComponent<RectTransform>()->anchoredPosition = {-140.0f, 70.0f};
    }
    root->SetActive(true);
    return true;
}

// Does not answer the dialog, and may be called before anything is built.
void DialogPopup::Hide() {
    buttons_ = 0;
    if (GameObject* root = root_.get()) root->SetActive(false);
}

bool DialogPopup::shown() const {
    GameObject* root = root_.get();
    return root && root->activeSelf();
}

// Index 1 gives an empty path when the dialog has one button, although the hidden negative button
// still exists.
std::string DialogPopup::ButtonPath(int index) const {
    if (!shown() || index < 0 || index >= buttons_) return {};
    return index == 0 ? kPositivePath : kNegativePath;
}

// Depends on the device having an open dialog, not on the popup being visible.
void DialogPopup::HandleKeys(Input& input) {
    if (!device_.OpenDialog()) return;
    // Both keys are read before the loop below consumes them.
    const bool enter = input.GetKeyDown(Key::Return);
    const bool back = input.GetKeyDown(Key::Escape);
    // Nothing under a modal dialog hears a key.
    for (Key key : {Key::Return, Key::Escape, Key::Space}) input.ConsumeKey(key);
    // The count is taken before Answer is called, while the dialog is known to be open. Enter wins
    // if both keys went down in the same frame, and Space is consumed without answering.
    const int count = static_cast<int>(device_.OpenDialog()->buttons.size());
    if (enter) {
        device_.Answer(0);
    } else if (back) {
        device_.Answer(count >= 2 ? 1 : 0);
    }
}

}  // namespace engine
