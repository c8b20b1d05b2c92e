/*
 * Checks how dialog messages are broken into lines and how the in-game popup shows and answers the
 * device's dialogs. The wrapping test calls its function directly, while the others run a headless
 * game: a dialog is handed to the device, text commands step frames or press buttons, and the
 * resulting objects are looked up by path. Callbacks append the button index to a list in the
 * fixture, so the tests can check both which answer arrived and how often. A frame is run after
 * the first dialog is shown, before the popup's objects are examined.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Services.h"
#include "platform/services/DialogPopup.h"
#include "platform/ui/UiGraphics.h"
#include "support/HeadlessGame.h"

namespace {

using engine::Device;
using engine::DialogPopup;
using engine::WrapDialogMessage;

// Measures width with wide characters, here those from U+1100 up, counting as two units and others
// as one. A limit of 34 therefore holds 34 Latin letters or 17 kana.
int Units(const std::string& line) {
    int units = 0;
    engine::ForEachCodepoint(line, [&](char32_t c) { units += c >= 0x1100 ? 2 : 1; });
    return units;
}

TEST(DialogMessage, WrapsAtSpacesOrBetweenWideCharactersAndKeepsItsOwnBreaks) {
    struct Case {
        const char* message;
        std::vector<std::string> lines;
    };
    // "Something went wrong. Please check" is exactly 34 units, so a full line is allowed. In the
    // sign-in message the first line stops at 16 characters although a seventeenth would fit,
    // because the prolonged mark after it would then begin the next line; the character before the
    // mark moves down with it. The question mark takes its neighbour along in the same way.
    const Case cases[] = {
        {"Exit the game?", {"Exit the game?"}},
        {"", {""}},
        {"Unable to save data.\nPlease try again.", {"Unable to save data.", "Please try again."}},
        {"Something went wrong. Please check your connection and try again.",
         {"Something went wrong. Please check", "your connection and try again."}},
        // Seventeen wide characters fill a line of 34.
        {"あいうえおかきくけこさしすせそたちつてと", {"あいうえおかきくけこさしすせそたち", "つてと"}},
        // A prolonged sound mark or a small kana never starts a line.
        {"実績とスコア、ゲームのクラウドコピーを残すためにサインインしますか？",
         {"実績とスコア、ゲームのクラウドコ", "ピーを残すためにサインインします", "か？"}},
        // Lines past the fourth join the last one rather than being lost.
        {"1\n2\n3\n4\n5", {"1", "2", "3", "4 5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const auto lines = WrapDialogMessage(c.message, 34, 4);
        EXPECT_EQ(lines, c.lines);
        // The last line is left out because surplus lines are joined onto it and may make it
        // longer than the limit. Writing i + 1 < size also avoids the unsigned wrap of size - 1 on
        // an empty result.
        for (size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_LE(Units(lines[i]), 34) << lines[i];
    }
}

class DialogPopupTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(game.ok()) << game.error(); }

    Device& device() { return *engine::Services::device(); }
    // Includes inactive objects, so the text and state of hidden parts can be read too.
    engine::GameObject* Find(const std::string& path) { return game.world().FindIncludingInactive(path); }
    // False both for a missing object and for one hidden by itself or by an ancestor.
    bool Shown(const std::string& path) {
        auto* object = Find(path);
        return object && object->activeInHierarchy();
    }
    // The path must lead to an existing object with a Text on it, since neither lookup is checked
    // for null.
    std::string TextOf(const std::string& path) { return Find(path)->GetComponent<engine::Text>()->text(); }

    testsupport::HeadlessGame game{{}, "demo"};
    std::vector<int> answers;
    Device::Dialog Asking(std::string title, std::string message, std::vector<std::string> buttons) {
        return {std::move(title), std::move(message), std::move(buttons),
                [this](int b) { answers.push_back(b); }};
    }
};

// Answers are button indexes in the order given, so OK is 0 and CANCEL is 1. The back key picks
// the negative button when there are two, and with a single button it answers 0 just like enter.
TEST_F(DialogPopupTest, EachWayOfAnsweringRunsTheCallbackOnceWithItsButton) {
    struct Case {
        size_t buttons;
        const char* command;
        int answer;
    };
    const Case cases[] = {
        {2, "click DialogUI/pnl_dialog/btn_positive", 0},
        {2, "click DialogUI/pnl_dialog/btn_negative", 1},
        {2, "key enter", 0},
        {2, "key back", 1},
        {1, "key enter", 0},
        {1, "key back", 0},
        {1, "answer OK", 0},
        {2, "answer CANCEL", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        answers.clear();
        std::vector<std::string> buttons{"OK"};
        if (c.buttons == 2) buttons.push_back("CANCEL");
        device().ShowDialog(Asking("", "Exit the game?", buttons));
        ASSERT_TRUE(game.Run("frames 1"));
        EXPECT_TRUE(Shown("DialogUI/pnl_dialog"));
        EXPECT_EQ(Shown("DialogUI/pnl_dialog/btn_negative"), c.buttons == 2);
        // Discards what earlier commands printed, so the check below sees only the output of the
        // answering command.
        game.TakeOutput();
        ASSERT_TRUE(game.Run(c.command)) << game.lastError();
        EXPECT_EQ(game.TakeOutput(), "");
        EXPECT_EQ(answers, std::vector<int>{c.answer});
        EXPECT_EQ(device().OpenDialog(), nullptr);
        EXPECT_FALSE(Shown("DialogUI"));
        // Nothing is left to answer a second time.
        ASSERT_TRUE(game.Run("key enter"));
        EXPECT_EQ(answers.size(), 1u);
    }
}

TEST_F(DialogPopupTest, ShowsTheTitleOnlyWhenThereIsOneAndTheMessageLineByLine) {
    device().ShowDialog(Asking("Sorry!", "Unable to save data.\nPlease try again.", {"OK"}));
    ASSERT_TRUE(game.Run("frames 1"));
    EXPECT_TRUE(Shown("DialogUI/pnl_dialog/img_title"));
    EXPECT_EQ(TextOf("DialogUI/pnl_dialog/img_title/txt_title"), "Sorry!");
    EXPECT_EQ(TextOf("DialogUI/pnl_dialog/txt_message_0"), "Unable to save data.");
    EXPECT_EQ(TextOf("DialogUI/pnl_dialog/txt_message_1"), "Please try again.");
    EXPECT_FALSE(Shown("DialogUI/pnl_dialog/txt_message_2"));
    EXPECT_EQ(TextOf("DialogUI/pnl_dialog/btn_positive/txt_label"), "OK");

    // Shown over the open dialog without a frame in between, so the popup must refresh at once. It
    // also has to hide the title and the second line left from the longer message.
    device().ShowDialog(Asking("", "Success!", {"OK"}));
    EXPECT_FALSE(Shown("DialogUI/pnl_dialog/img_title"));
    EXPECT_EQ(TextOf("DialogUI/pnl_dialog/txt_message_0"), "Success!");
    EXPECT_FALSE(Shown("DialogUI/pnl_dialog/txt_message_1"));
}

TEST_F(DialogPopupTest, ANewDialogDismissesTheOpenOneAndACallbackMayShowTheNext) {
    device().ShowDialog(Asking("", "first", {"OK", "CANCEL"}));
    // Adds 10 to the index so its answer can't be confused with one recorded by Asking. It opens
    // the third dialog while the second is still being answered, so closing the second must not
    // take the new one down with it.
    device().ShowDialog({"", "second", {"OK"}, [this](int b) {
                             answers.push_back(10 + b);
                             device().ShowDialog(Asking("", "third", {"OK"}));
                         }});
    // The dismissed dialog still gets its callback, with -1 in place of a button index, before the
    // second one has been answered.
    EXPECT_EQ(answers, std::vector<int>{-1});
    ASSERT_TRUE(game.Run("frames 1"));
    EXPECT_EQ(TextOf("DialogUI/pnl_dialog/txt_message_0"), "second");

    ASSERT_TRUE(game.Run("answer OK")) << game.lastError();
    EXPECT_EQ(answers, (std::vector<int>{-1, 10}));
    ASSERT_NE(device().OpenDialog(), nullptr);
    EXPECT_EQ(device().OpenDialog()->message, "third");
    EXPECT_TRUE(Shown("DialogUI/pnl_dialog"));
    EXPECT_EQ(TextOf("DialogUI/pnl_dialog/txt_message_0"), "third");
    EXPECT_FALSE(Shown("DialogUI/pnl_dialog/btn_negative"));
}

}  // namespace
