// The sound facade and its player on the recording audio backend, with the generated clips.
#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/GameController.h"
#include "platform/Paths.h"
#include "platform/Services.h"
#include "platform/World.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "resources/SoundManager.h"
#include "resources/SoundPlayer.h"

namespace pimoly {
namespace {

using Sound = SoundPlayer::Sound;
using BGM = SoundPlayer::BGM;
using Names = std::vector<std::string>;

// Only the settings switches: the real start-up (save file, services) has no place in these tests.
class SwitchesOnly : public GameController {
  public:
    // The hooks are overridden empty, so the controller contributes nothing but its switch fields.
    // Tests that never call SetSwitches rely on the initial values of those fields letting both
    // music and effects through.
    void Awake() override {}
    void Start() override {}
    void Update() override {}
    void OnApplicationQuit() override {}
};

// Turns an enumerator's name into the name of its clip, so RESULT_GAMEOVER becomes
// result_gameover. The cast to unsigned char is needed because std::tolower is undefined for a
// negative char.
std::string Lower(std::string_view name) {
    std::string s(name);
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

class SoundTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Installed before any component is added, so the player and the manager find the
        // recording backend from their first call on.
        engine::Services::Install(audio.get(), nullptr, nullptr, nullptr);
        managers = world.CreateGameObject("ManagerModules");
        player = managers->AddComponent<SoundPlayer>();
        manager = managers->AddComponent<SoundManager>();
        // Wired by hand because the player sits beside the manager on the same object. The
        // duplicate manager in the last test is left unwired and has to find its own.
        manager->sound_player = player;
        switches = world.CreateGameObject("GameController")->AddComponent<SwitchesOnly>();
    }
    // Runs before the fixture's members are destroyed, so the installed raw pointer is cleared
    // while the audio system still exists.
    void TearDown() override { engine::Services::Install(nullptr, nullptr, nullptr, nullptr); }

    // Writes the two fields and nothing else: a sound already playing goes on until a stop or
    // pause is requested. The pause test depends on this to change the switches under running
    // sounds.
    void SetSwitches(bool music, bool effects) {
        switches->isBGMSound = music;
        switches->isEffectSound = effects;
    }
    // Times in the tests are derived from the real clip lengths, so regenerated clips of another
    // length do not break them. The slot must hold a clip, since the pointer is not checked.
    double LengthOf(Sound sound) const {
        return player->m_audioClips[static_cast<std::size_t>(sound)]->durationSeconds();
    }
    double LengthOf(BGM bgm) const {
        return player->m_bgmClips[static_cast<std::size_t>(bgm)]->durationSeconds();
    }

    // Declared before the world: the channels must go before the audio system that made them.
    std::unique_ptr<engine::AudioSystem> audio = engine::AudioSystem::CreateRecording();
    engine::World world;
    // These four point at objects the world owns, so none of them may be used once its object has
    // been destroyed.
    engine::GameObject* managers = nullptr;
    SoundPlayer* player = nullptr;
    SoundManager* manager = nullptr;
    SwitchesOnly* switches = nullptr;
};

TEST_F(SoundTest, EveryIdHasItsOwnGeneratedClip) {
    // Listed in the order of the enumeration, because the index serves as enumerator value and as
    // clip slot: FAIL is at index 7, so Sound 7 must print "FAIL" and slot 7 must hold "fail". A
    // new id has to be inserted at its own position.
    const Names sounds = {
        "OPEN_BONUS",
        "BUY",
        "CONTINUE_COUNT",
        "DASH_CHANGE",
        "DASH_DINO",
        "DASH_FOX",
        "DASH_TIGER",
        "FAIL",
        "HIT_GROUND",
        "HIT_SKY",
        "JUMP",
        "RESURRECTION",
        "ROLL",
        "MIRN_BOX_OPEN",
        "MIRN_DOUBLE_JUMP",
        "SHIELD_OFF",
        "SHIELD_ON",
        "TURN",
        "GAMESTART",
        "GETCOIN",
        "GETOBJECT",
        "GETMIRN",
        "RESULT_BESTSCORE",
        "RESULT_BESTSCORE_LOOP",
        "RESULT_GAMEOVER",
        "UI_BTN_COMMON",
    };
    const Names tracks = {"LOBBY_BGM", "INGAME_1_BGM", "INGAME_2_BGM",
                          "DASH_BGM",  "MIRN_BGM",     "GAMEOVER_BGM"};
    // A fatal check, as the loops below run over these lists: a shorter list would leave slots
    // unchecked, and a longer one would index past the clips.
    ASSERT_EQ(sounds.size(), SoundPlayer::kSoundCount);
    ASSERT_EQ(tracks.size(), SoundPlayer::kBgmCount);

    // Looks the clip up as an asset and checks where it was found, so a file of the same name in
    // another asset folder does not pass.
    const auto fromGeneratedFolder = [](const std::string& name) {
        return engine::Paths::FindAsset("sound/" + Lower(name) + ".wav")
            .starts_with(engine::Paths::GeneratedAssetRoot());
    };
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        SCOPED_TRACE(sounds[i]);
        EXPECT_EQ(ToString(static_cast<Sound>(i)), sounds[i]);
        const auto& clip = player->m_audioClips[i];
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->name(), Lower(sounds[i]));
        EXPECT_TRUE(fromGeneratedFolder(sounds[i]));
        EXPECT_GT(clip->durationSeconds(), 0.0);
    }
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        SCOPED_TRACE(tracks[i]);
        EXPECT_EQ(ToString(static_cast<BGM>(i)), tracks[i]);
        const auto& clip = player->m_bgmClips[i];
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->name(), Lower(tracks[i]));
        EXPECT_TRUE(fromGeneratedFolder(tracks[i]));
        // Looping tracks must not repeat every few seconds; the game-over sting plays once.
        if (static_cast<BGM>(i) != BGM::GAMEOVER_BGM) {
            EXPECT_GE(clip->durationSeconds(), 20.0);
        }
    }
}

TEST_F(SoundTest, AnIdOutsideTheEnumerationPlaysNothing) {
    // Both edges are tried: the count is the first value past the last id, and -1 lies just before
    // the first.
    EXPECT_EQ(ToString(static_cast<Sound>(SoundPlayer::kSoundCount)), "");
    EXPECT_EQ(ToString(static_cast<BGM>(-1)), "");
    // Both switches are still on here, so the silence has to come from the id itself.
    manager->PlaySound(static_cast<Sound>(SoundPlayer::kSoundCount));
    manager->PlaySound(static_cast<Sound>(-1), true);
    manager->PlayBGMSound(static_cast<BGM>(SoundPlayer::kBgmCount), true);
    EXPECT_TRUE(audio->TakeRecordedEffects().empty());
    EXPECT_FALSE(manager->IsSound());
    EXPECT_FALSE(manager->IsBGM());
}

TEST_F(SoundTest, AnEmptySlotPlaysNothingButStillTakesTheChannel) {
    player->m_audioClips[static_cast<std::size_t>(Sound::RESULT_BESTSCORE_LOOP)].reset();
    player->m_bgmClips[static_cast<std::size_t>(BGM::MIRN_BGM)].reset();
    manager->PlaySound(Sound::ROLL, true);
    manager->PlayBGMSound(BGM::LOBBY_BGM, true);
    // Taking the recording also empties it. This drops the "roll" entry, so the check below sees
    // just what the empty slots produce.
    audio->TakeRecordedEffects();

    // As a channel given no clip: the old loop and the old track end, nothing new starts.
    manager->PlaySound(Sound::RESULT_BESTSCORE_LOOP);
    manager->PlaySound(Sound::RESULT_BESTSCORE_LOOP, true);
    manager->PlayBGMSound(BGM::MIRN_BGM, true);
    EXPECT_TRUE(audio->TakeRecordedEffects().empty());
    EXPECT_FALSE(manager->IsSound());
    EXPECT_EQ(audio->CurrentMusic(), std::nullopt);
}

// Each case makes one request with one switch off and the other on. Together they show that a
// request is silenced by its own switch and is indifferent to the other: LOBBY_BGM is heard with
// effects off but not with music off.
TEST_F(SoundTest, EachRequestFollowsItsOwnSwitch) {
    struct Case {
        const char* what;
        bool music;
        bool effects;
        std::function<void(SoundManager&)> request;
        Names effectsHeard;
        std::optional<std::string> musicHeard;
    };
    const std::vector<Case> cases = {
        {"one-shot, effects off", true, false, [](SoundManager& m) { m.PlaySound(Sound::GETCOIN); }, {}, {}},
        {"loop, effects off", true, false, [](SoundManager& m) { m.PlaySound(Sound::ROLL, true); }, {}, {}},
        {"one-shot by flag, effects off",
         true,
         false,
         [](SoundManager& m) { m.PlaySound(Sound::JUMP, false); },
         {},
         {}},
        {"button, effects off", true, false, [](SoundManager& m) { m.PlayBTNSound(); }, {}, {}},
        {"music, music off",
         false,
         true,
         [](SoundManager& m) { m.PlayBGMSound(BGM::LOBBY_BGM, true); },
         {},
         {}},
        {"music, effects off",
         true,
         false,
         [](SoundManager& m) { m.PlayBGMSound(BGM::LOBBY_BGM, true); },
         {},
         "lobby_bgm"},
        {"one-shot, music off",
         false,
         true,
         [](SoundManager& m) { m.PlaySound(Sound::GETCOIN); },
         {"getcoin"},
         {}},
        {"button, music off", false, true, [](SoundManager& m) { m.PlayBTNSound(); }, {"ui_btn_common"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetSwitches(c.music, c.effects);
        c.request(*manager);
        EXPECT_EQ(audio->TakeRecordedEffects(), c.effectsHeard);
        // No time passes between the request and this check, so an effect that was started must
        // still be sounding.
        EXPECT_EQ(manager->IsSound(), !c.effectsHeard.empty());
        EXPECT_EQ(audio->CurrentMusic(), c.musicHeard);
        EXPECT_EQ(manager->IsBGM(), c.musicHeard.has_value());
        // The cases share one manager. Without these stops the looping lobby_bgm of "music,
        // effects off" would still be current in the next case, which expects no music.
        manager->StopSound();
        manager->StopBGM();
    }
}

TEST_F(SoundTest, MusicStoppedByTheSwitchStaysStoppedThroughStatusChanges) {
    manager->PlayBGMSound(BGM::LOBBY_BGM, true);
    ASSERT_EQ(audio->CurrentMusic(), "lobby_bgm");

    // What the settings do when music is turned off.
    switches->isBGMSound = false;
    manager->StopBGM();
    // Run in order without a reset in between, so each change meets the state the earlier ones
    // left. Resume matters most: it must not bring back a track that was stopped rather than
    // paused.
    const std::vector<std::function<void()>> statusChanges = {
        [&] { manager->PlayBGMSound(BGM::INGAME_1_BGM, true); },
        [&] { manager->PlayBGMSound(BGM::DASH_BGM, true); },
        [&] { manager->Pause(); },
        [&] { manager->Resume(); },
        [&] { manager->PlayBGMSound(BGM::MIRN_BGM, true); },
        [&] { manager->PlayBGMSound(BGM::GAMEOVER_BGM, false); },
        [&] { manager->PlayBGMSound(BGM::LOBBY_BGM, true); },
    };
    for (std::size_t i = 0; i < statusChanges.size(); ++i) {
        statusChanges[i]();
        // Lets a second pass, so that a track starting late would be caught too.
        audio->Update(1.0);
        EXPECT_EQ(audio->CurrentMusic(), std::nullopt) << "after change " << i;
        EXPECT_FALSE(manager->IsBGM()) << "after change " << i;
    }

    // The same request is heard again with the switch on, which shows that the switch caused the
    // silence above.
    switches->isBGMSound = true;
    manager->PlayBGMSound(BGM::LOBBY_BGM, true);
    EXPECT_EQ(audio->CurrentMusic(), "lobby_bgm");
}

TEST_F(SoundTest, StopsActWhateverTheSwitches) {
    manager->PlayBGMSound(BGM::LOBBY_BGM, true);
    manager->PlaySound(Sound::ROLL, true);
    manager->PlaySound(Sound::FAIL);
    // Switched off after the sounds have started, so the stops are asked to end sounds whose
    // switches are already off.
    SetSwitches(false, false);
    manager->StopSound();
    manager->StopBGM();
    EXPECT_FALSE(manager->IsSound());
    EXPECT_FALSE(manager->IsBGM());
    EXPECT_EQ(audio->CurrentMusic(), std::nullopt);
}

TEST_F(SoundTest, PlayBGMSoundStartsTheTrackFromItsBeginning) {
    const double sting = LengthOf(BGM::GAMEOVER_BGM);
    // The restart shows only if two steps of sting - 1 add up to more than one length, which needs
    // a sting above 2 s. With 3 s, each step is 2 s: a restarted track stands at 2 s and still
    // plays, while one left running would have ended at 3 s. The further 1.5 s then carries the
    // restarted track past its end.
    ASSERT_GT(sting, 2.0);
    manager->PlayBGMSound(BGM::GAMEOVER_BGM, false);
    audio->Update(sting - 1.0);
    manager->PlayBGMSound(BGM::GAMEOVER_BGM, false);  // the same track, already playing
    audio->Update(sting - 1.0);
    EXPECT_EQ(audio->CurrentMusic(), "gameover_bgm") << "the second request did not restart the track";
    audio->Update(1.5);
    EXPECT_FALSE(manager->IsBGM()) << "a track played once must end";

    // The loop flag comes with each request, not from the previous track.
    struct Case {
        BGM bgm;
        bool isloop;
        bool playingAfterTwoLengths;
    };
    // The order matters: LOBBY_BGM is requested looped and then once, so a loop flag left over
    // from the first request would keep the second playing. The first element names Case so that
    // the type of the list can be deduced.
    for (Case c : {Case{BGM::LOBBY_BGM, true, true},
                   {BGM::LOBBY_BGM, false, false},
                   {BGM::MIRN_BGM, true, true},
                   {BGM::GAMEOVER_BGM, false, false}}) {
        SCOPED_TRACE(std::string(ToString(c.bgm)) + (c.isloop ? " looped" : " once"));
        manager->PlayBGMSound(c.bgm, c.isloop);
        EXPECT_EQ(audio->CurrentMusic(), Lower(ToString(c.bgm)));
        // After two lengths a track played once is over, while a looped one is still going.
        audio->Update(2.0 * LengthOf(c.bgm));
        EXPECT_EQ(manager->IsBGM(), c.playingAfterTwoLengths);
    }
}

TEST_F(SoundTest, OneShotsOverlapAndStopSoundSilencesThemAndTheLoop) {
    // FAIL must outlast GETCOIN by a clear margin, or it could have ended by itself at the moment
    // the overlap is checked, 0.1 s after GETCOIN ends.
    ASSERT_GT(LengthOf(Sound::FAIL), LengthOf(Sound::GETCOIN) + 0.2);
    manager->PlaySound(Sound::ROLL, true);
    // Two in the same frame: the short one must not cut the long one off.
    manager->PlaySound(Sound::FAIL);
    manager->PlaySound(Sound::GETCOIN);
    EXPECT_EQ(audio->TakeRecordedEffects(), (Names{"roll", "fail", "getcoin"}));
    manager->StopSound();
    EXPECT_FALSE(manager->IsSound());
    audio->Update(0.1);
    EXPECT_FALSE(manager->IsSound()) << "the loop came back";

    manager->PlaySound(Sound::FAIL);
    manager->PlaySound(Sound::GETCOIN);
    audio->Update(LengthOf(Sound::GETCOIN) + 0.1);
    EXPECT_TRUE(manager->IsSound()) << "the first one-shot stopped with the second";
    // Adds a full length of FAIL to the time already passed, so both one-shots are over, and no
    // loop from the first half may be left.
    audio->Update(LengthOf(Sound::FAIL));
    EXPECT_FALSE(manager->IsSound());
}

TEST_F(SoundTest, ALoopRequestStartsTheLoopAgainAndReplacesTheOldOne) {
    manager->PlaySound(Sound::ROLL, true);
    audio->Update(10.0 * LengthOf(Sound::ROLL));
    EXPECT_TRUE(manager->IsSound()) << "a loop must keep going";
    manager->PlaySound(Sound::ROLL, true);
    manager->PlaySound(Sound::RESULT_BESTSCORE_LOOP, true);
    // The recording lists starts, not repeats: ten lengths of looping add no entry, and the second
    // "roll" comes from the second request.
    EXPECT_EQ(audio->TakeRecordedEffects(), (Names{"roll", "roll", "result_bestscore_loop"}));
}

TEST_F(SoundTest, PauseAndResumeContinueEachChannelWhereItWas) {
    const double sting = LengthOf(BGM::GAMEOVER_BGM);
    const double fail = LengthOf(Sound::FAIL);
    manager->PlayBGMSound(BGM::GAMEOVER_BGM, false);
    manager->PlaySound(Sound::FAIL);
    // Traced with a 1 s FAIL and a 3 s sting: both stand at 0.5 s when paused. After the resume
    // FAIL is checked at 0.95 s and 1.05 s, just before and after its end, and the track likewise
    // at 2.95 s and 3.15 s. A channel that started over would still be playing at its second
    // check.
    audio->Update(fail / 2);

    manager->Pause();
    EXPECT_FALSE(manager->IsBGM());
    EXPECT_FALSE(manager->IsSound());
    audio->Update(2.0 * sting);  // paused time does not count

    manager->Resume();
    EXPECT_EQ(audio->CurrentMusic(), "gameover_bgm");
    EXPECT_TRUE(manager->IsSound());
    audio->Update(fail / 2 - 0.05);
    EXPECT_TRUE(manager->IsSound());
    audio->Update(0.1);
    EXPECT_FALSE(manager->IsSound()) << "the one-shot started over instead of continuing";
    audio->Update(sting - fail - 0.1);
    EXPECT_TRUE(manager->IsBGM());
    audio->Update(0.2);
    EXPECT_FALSE(manager->IsBGM()) << "the track started over instead of continuing";
}

TEST_F(SoundTest, PauseAndResumeLeaveASwitchedOffChannelAlone) {
    struct Case {
        bool music;
        bool effects;
    };
    // Both switches on is left out, as the previous test covers it.
    for (Case c : {Case{true, false}, {false, true}, {false, false}}) {
        SCOPED_TRACE(testing::Message() << "music " << c.music << ", effects " << c.effects);
        SetSwitches(true, true);
        manager->PlayBGMSound(BGM::LOBBY_BGM, true);
        manager->PlaySound(Sound::ROLL, true);
        // Sounds already going when the switches change without a stop.
        SetSwitches(c.music, c.effects);
        // Pause acts on the channels whose switch is on. With music on and effects off, the track
        // falls silent and the roll loop goes on, hence the negated expectations.
        manager->Pause();
        EXPECT_EQ(manager->IsBGM(), !c.music);
        EXPECT_EQ(manager->IsSound(), !c.effects);

        // With both switches on, this second pause holds both channels, so the resume below has
        // two paused channels to choose from and must wake just the one that is switched on.
        SetSwitches(true, true);
        manager->Pause();
        SetSwitches(c.music, c.effects);
        manager->Resume();
        EXPECT_EQ(manager->IsBGM(), c.music);
        EXPECT_EQ(manager->IsSound(), c.effects);
        manager->StopSound();
        manager->StopBGM();
    }
}

TEST_F(SoundTest, WithoutAnApplicationControllerBothSwitchesAreOn) {
    world.Destroy(&switches->gameObject());
    // Gives the destruction a frame to take effect. The switches pointer is dangling from here on,
    // so SetSwitches must not be called in this test.
    world.Step(1.0 / 60.0);
    ASSERT_EQ(GameController::instance(), nullptr);
    manager->PlaySound(Sound::GETCOIN);
    manager->PlayBGMSound(BGM::LOBBY_BGM, true);
    EXPECT_EQ(audio->TakeRecordedEffects(), Names{"getcoin"});
    EXPECT_EQ(audio->CurrentMusic(), "lobby_bgm");
}

TEST_F(SoundTest, TheFirstManagerIsKeptAndADuplicateDoesNotReplaceIt) {
    EXPECT_EQ(SoundManager::instance(), manager);
    // Tested after the second scene load, to confirm that the first manager still exists before
    // the raw pointer is used again.
    engine::Ref<SoundManager> first = manager;
    SoundManager* duplicate = nullptr;
    // The builder captures duplicate by reference because the copy is created during LoadScene,
    // not here.
    world.scenes().Register("game", [&](engine::World& w) {
        auto* copy = w.CreateGameObject("ManagerModules");
        duplicate = copy->AddComponent<SoundManager>();
        // Not wired in the scene: the copy finds the player below itself.
        w.CreateGameObject("player", copy)->AddComponent<SoundPlayer>();
    });
    world.scenes().Register("dailyBonus", [](engine::World& w) { w.CreateGameObject("map"); });

    ASSERT_TRUE(world.scenes().LoadScene("game"));
    ASSERT_NE(duplicate, nullptr);
    EXPECT_EQ(SoundManager::instance(), manager);
    EXPECT_TRUE(managers->kept());
    EXPECT_FALSE(duplicate->gameObject().kept());
    duplicate->PlaySound(Sound::GETCOIN);
    EXPECT_EQ(audio->TakeRecordedEffects(), Names{"getcoin"});

    // This scene creates no manager, so the instance found afterwards can only be the kept one.
    // The duplicate's object is not kept, so its pointer is not used past this load.
    ASSERT_TRUE(world.scenes().LoadScene("dailyBonus"));
    ASSERT_TRUE(first);
    EXPECT_EQ(SoundManager::instance(), manager);
    manager->PlayBGMSound(BGM::MIRN_BGM, true);
    EXPECT_EQ(audio->CurrentMusic(), "mirn_bgm");
}

}  // namespace
}  // namespace pimoly
