#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <thread>

#include "SaveFolder.h"
#include "persistence/SaveData.h"
#include "persistence/SaveLoad.h"

namespace pimoly {
namespace {

constexpr int32_t kPerRound = 1'000'000;

// The n-th record saved in a round. Every field follows from curGold, and the length of the text changes
// from save to save, so a torn file or a mix of two saves cannot pass for one of them.
SaveData Record(int32_t round, int32_t n) {
    SaveData data;
    data.curGold = round * kPerRound + n;
    data.skinType = n % 4;
    data.isSoundBGMPlay = n % 2 == 0;
    data.isSoundEffectPlay = n % 3 == 0;
    data.bestScore = data.curGold * 0.25 + 0.125;
    data.bestIndex = n * 7;
    data.purchaseInfo = {{"normal", true}, {"dino", n % 2 == 1}, {"fox", n % 5 == 0}, {"tiger", false}};
    data.lastDailyBonus = 134'167'968'000'000'000 + n;
    data.playCount = round;
    data.continuePlayCount = n;
    data.continueDay = n % 11;
    data.rewardInfos.emplace();
    for (int32_t j = 0; j < n % 7; ++j) {
        data.rewardInfos->emplace_back("game-" + std::to_string(n) + "-" + std::to_string(j), j % 3);
    }
    return data;
}

using SaveCrashTest = savetest::SaveFolderTest;

TEST_F(SaveCrashTest, KilledWhileSavingLeavesOneWholeRecord) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> pauseMicros(0, 20'000);

    SaveLoad::savedGame = Record(0, 0);
    SaveLoad::Save(false);

    constexpr int kRounds = 150;
    int roundsWithNewSaves = 0;
    for (int32_t round = 1; round <= kRounds; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int32_t n = 0;; ++n) {
                SaveLoad::savedGame = Record(round, n);
                SaveLoad::Save(false);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(pauseMicros(random)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "round " << round;

        auto record = savetest::ReadRecord(SaveFile());
        ASSERT_TRUE(record) << "round " << round << ": the file does not decrypt and parse";
        const int32_t savedRound = record->curGold / kPerRound;
        const int32_t n = record->curGold % kPerRound;
        ASSERT_LE(savedRound, round);
        SaveData expected = Record(savedRound, n);
        expected.lastPlay = record->lastPlay;  // the save's own clock
        ASSERT_EQ(*record, expected) << "round " << round << ": not one of the records saved";
        if (savedRound == round) ++roundsWithNewSaves;
    }
    // The kills must have hit a child that was saving, not only ones that had not begun.
    EXPECT_GT(roundsWithNewSaves, 0);
}

}  // namespace
}  // namespace pimoly
