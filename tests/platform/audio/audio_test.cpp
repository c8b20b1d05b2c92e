/*
 * Checks audio playback at two levels. Most tests run against a recording backend whose clock
 * moves only when a test calls Update, so voices start, pause and end at exact moments with no
 * device. Others open the SDL mixer on the dummy driver or on a driver that does not exist, which
 * has to be chosen before the backend is built. Sources drive whichever backend they were created
 * on, and tests read the result back through IsPlaying, the current music and the recorded effect
 * names. Clip loading is tested separately on files written to a temporary folder.
 */
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/EffectSource.h"
#include "platform/audio/MixerAudioBackend.h"
#include "platform/audio/MusicSource.h"
#include "platform/audio/RecordingAudioBackend.h"

namespace engine {
namespace {

using Names = std::vector<std::string>;

// The macro has to expand to a string literal, because the path is joined from adjacent literals
// at compile time.
const std::string kJumpWav = PIMOLY_GENERATED_ASSET_DIR "/sound/demo_jump.wav";
const std::string kMusicWav = PIMOLY_GENERATED_ASSET_DIR "/sound/demo_music.wav";

// Builds a clip from a name and a length alone, with no file behind it, which is enough for a
// backend that only keeps time and names.
std::shared_ptr<AudioClip> Clip(const std::string& name, double seconds) {
    return std::make_shared<AudioClip>(name, seconds);
}

// Keeps the order of Voices(). Callers rely on the newest voice coming last when they look at
// back().
std::vector<float> Volumes(const RecordingAudioBackend& backend) {
    std::vector<float> volumes;
    for (const auto& voice : backend.Voices()) volumes.push_back(voice.volume);
    return volumes;
}

class RecordingAudioTest : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture object for each test, so neither voices nor recorded names
    // carry over from one test to the next.
    std::unique_ptr<AudioSystem> audio = AudioSystem::CreateRecording();
};

TEST_F(RecordingAudioTest, OneShotsOverlapUntilTheLongestEnds) {
    auto effects = audio->CreateEffectSource();
    effects->PlayOneShot(Clip("jump", 0.5));
    effects->PlayOneShot(Clip("coin", 0.2));  // the later, shorter one must not hide the first
    EXPECT_EQ(audio->TakeRecordedEffects(), (Names{"jump", "coin"}));
    // Taking the names also empties the list, so a second take right after the first finds
    // nothing.
    EXPECT_TRUE(audio->TakeRecordedEffects().empty());

    struct Step {
        double advance;
        bool playing;
    };
    double elapsed = 0;
    // The steps add up to 0.1, 0.3, 0.49 and 0.51 s. At 0.3 the 0.2 s coin is over but the 0.5 s
    // jump still counts, and the last two land just before and just after its end.
    for (Step step : {Step{0.1, true}, {0.2, true}, {0.19, true}, {0.02, false}}) {
        audio->Update(step.advance);
        elapsed += step.advance;
        EXPECT_EQ(effects->IsPlaying(), step.playing) << "after " << elapsed << " s";
    }
}

TEST_F(RecordingAudioTest, SecondLoopReplacesTheFirst) {
    auto effects = audio->CreateEffectSource();
    effects->PlayLoop(Clip("run", 0.4));
    effects->PlayLoop(Clip("slide", 0.4));
    // Ten seconds is 25 times the length of the 0.4 s clip, so a source that still plays must be
    // repeating it.
    audio->Update(10.0);
    EXPECT_TRUE(effects->IsPlaying());

    effects->StopLoop();
    // IsPlaying holds while some voice of the source is going, so a single StopLoop can clear it
    // only if the second loop took the place of the first.
    EXPECT_FALSE(effects->IsPlaying()) << "the first loop is still going";
    // A loop is recorded when it starts, so the replaced one is still listed.
    EXPECT_EQ(audio->TakeRecordedEffects(), (Names{"run", "slide"}));
}

TEST_F(RecordingAudioTest, LoopingTheLoopingClipAgainKeepsIt) {
    auto effects = audio->CreateEffectSource();
    auto run = Clip("run", 0.4);
    effects->PlayLoop(run);
    effects->Pause();
    // Asking for the clip that is already looping resumes the paused loop instead of starting
    // another, which is why no UnPause is needed and the name is recorded only once.
    effects->PlayLoop(run);
    EXPECT_TRUE(effects->IsPlaying());
    EXPECT_EQ(audio->TakeRecordedEffects(), (Names{"run"}));
}

TEST_F(RecordingAudioTest, StoppingTheLoopOrEverything) {
    struct Case {
        const char* name;
        // A pointer to member lets one loop body run both ways of stopping.
        void (EffectSource::*stop)();
        // Time never advances in this test, so the 1 s one-shot can fall silent only by being
        // stopped.
        bool oneShotStillPlays;
    };
    for (const Case& c :
         {Case{"StopLoop", &EffectSource::StopLoop, true}, Case{"StopAll", &EffectSource::StopAll, false}}) {
        // The source lives for one case only, so the second case starts without the voices of the
        // first.
        auto effects = audio->CreateEffectSource();
        effects->PlayOneShot(Clip("jump", 1.0));
        effects->PlayLoop(Clip("run", 0.4));
        (effects.get()->*c.stop)();
        EXPECT_EQ(effects->IsPlaying(), c.oneShotStillPlays) << c.name;
    }
}

TEST(AudioPauseTest, PausedTimeDoesNotCount) {
    struct Way {
        const char* name;
        // Both callbacks take the system and the source, though each uses just one, so that
        // pausing a single source and pausing the whole application go through the same steps.
        std::function<void(AudioSystem&, EffectSource&)> pause;
        std::function<void(AudioSystem&, EffectSource&)> resume;
    };
    const Way ways[] = {
        {"source", [](AudioSystem&, EffectSource& e) { e.Pause(); },
         [](AudioSystem&, EffectSource& e) { e.UnPause(); }},
        {"application", [](AudioSystem& a, EffectSource&) { a.PauseAll(); },
         [](AudioSystem& a, EffectSource&) { a.ResumeAll(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        auto audio = AudioSystem::CreateRecording();
        auto effects = audio->CreateEffectSource();
        effects->PlayOneShot(Clip("jump", 0.3));
        audio->Update(0.1);

        way.pause(*audio, *effects);
        EXPECT_FALSE(effects->IsPlaying());
        // The 5 s would outlast the 0.3 s clip many times over if paused time were counted.
        audio->Update(5.0);
        way.resume(*audio, *effects);
        EXPECT_TRUE(effects->IsPlaying());

        // Played time is now 0.1 + 0.15 = 0.25 s, short of 0.3. The next step brings it to 0.35
        // and ends the clip.
        audio->Update(0.15);
        EXPECT_TRUE(effects->IsPlaying());
        audio->Update(0.1);
        EXPECT_FALSE(effects->IsPlaying());
    }
}

TEST_F(RecordingAudioTest, ApplicationResumeKeepsASourcesOwnPause) {
    auto effects = audio->CreateEffectSource();
    effects->PlayLoop(Clip("run", 0.4));
    effects->Pause();
    audio->PauseAll();
    audio->ResumeAll();
    // The two pauses are kept apart: ResumeAll lifts only the application's, so the source stays
    // silent until its own UnPause.
    EXPECT_FALSE(effects->IsPlaying());
    effects->UnPause();
    EXPECT_TRUE(effects->IsPlaying());
}

TEST_F(RecordingAudioTest, SoundStartedDuringApplicationPauseWaitsForResume) {
    auto effects = audio->CreateEffectSource();
    audio->PauseAll();
    effects->PlayOneShot(Clip("jump", 0.3));
    EXPECT_FALSE(effects->IsPlaying());
    // The wait is longer than the 0.3 s clip. It still plays after the resume because a voice
    // started under the pause has used up none of its time.
    audio->Update(1.0);
    audio->ResumeAll();
    EXPECT_TRUE(effects->IsPlaying());
}

TEST_F(RecordingAudioTest, MusicPlayRestartsFromTheBeginning) {
    auto music = audio->CreateMusicSource();
    music->SetClip(Clip("theme", 2.0));
    music->SetLoop(false);
    music->Play();
    audio->Update(1.5);
    music->Play();
    // Without a restart the track would be at 1.5 + 1.0 = 2.5 s, past its 2 s. Counted from the
    // second Play it is at 1.0.
    audio->Update(1.0);
    EXPECT_TRUE(music->IsPlaying()) << "the second Play() did not start over";
    EXPECT_EQ(audio->CurrentMusic(), "theme");
    // This brings the restarted track to exactly 2.0 s; reaching the full length already ends it.
    audio->Update(1.0);
    EXPECT_FALSE(music->IsPlaying());
    EXPECT_EQ(audio->CurrentMusic(), std::nullopt);
}

TEST_F(RecordingAudioTest, MusicLoopFlagDecidesWhetherTheTrackEnds) {
    struct Case {
        bool loop;
        bool playingLater;
    };
    for (Case c : {Case{true, true}, Case{false, false}}) {
        auto music = audio->CreateMusicSource();
        music->SetClip(Clip("theme", 2.0));
        music->SetLoop(c.loop);
        music->Play();
        // Just short of the end, so both cases still play here and differ only after the next step
        // has crossed it.
        audio->Update(1.99);
        EXPECT_TRUE(music->IsPlaying()) << "loop " << c.loop;
        audio->Update(5.0);
        EXPECT_EQ(music->IsPlaying(), c.playingLater) << "loop " << c.loop;
        EXPECT_EQ(audio->CurrentMusic().has_value(), c.playingLater) << "loop " << c.loop;
    }
}

TEST_F(RecordingAudioTest, MusicStopPauseAndClipChange) {
    auto music = audio->CreateMusicSource();
    music->SetClip(Clip("theme", 2.0));
    music->Play();
    music->Pause();
    EXPECT_FALSE(music->IsPlaying());
    // Paused music is not reported as current, though its source keeps the track and can take it
    // up again.
    EXPECT_EQ(audio->CurrentMusic(), std::nullopt);
    music->UnPause();
    EXPECT_EQ(audio->CurrentMusic(), "theme");

    music->SetClip(Clip("boss", 2.0));
    // Changing the clip stops the source; the new track is heard only after another Play.
    EXPECT_FALSE(music->IsPlaying()) << "the old track plays on under the new clip";
    music->Play();
    EXPECT_EQ(audio->CurrentMusic(), "boss");

    music->Stop();
    EXPECT_FALSE(music->IsPlaying());
    EXPECT_EQ(audio->CurrentMusic(), std::nullopt);
    EXPECT_TRUE(audio->TakeRecordedEffects().empty()) << "music was recorded as an effect";
}

TEST_F(RecordingAudioTest, SourcesKeepTheirOwnChannels) {
    auto music = audio->CreateMusicSource();
    auto runner = audio->CreateEffectSource();
    auto world = audio->CreateEffectSource();
    music->SetClip(Clip("theme", 2.0));
    music->Play();
    runner->PlayLoop(Clip("run", 0.4));
    world->PlayLoop(Clip("wind", 0.4));

    // The three sources share one backend, yet stopping one must touch only the voices that source
    // started.
    runner->StopLoop();
    EXPECT_FALSE(runner->IsPlaying());
    EXPECT_TRUE(world->IsPlaying());
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_EQ(audio->CurrentMusic(), "theme");
}

TEST(AudioSourceTest, DestroyedSourcesStopWhatTheyPlay) {
    RecordingAudioBackend backend;
    {
        // Both sources are built on the backend and stop their voices in it when destroyed, so it
        // has to outlive them. The inner block ends them while the backend can still be inspected.
        EffectSource effects(backend);
        MusicSource music(backend);
        effects.PlayLoop(Clip("run", 0.4));
        effects.PlayOneShot(Clip("jump", 1.0));
        music.SetClip(Clip("theme", 2.0));
        music.Play();
        EXPECT_EQ(backend.Voices().size(), 3u);
    }
    EXPECT_TRUE(backend.Voices().empty());
}

TEST(AudioSourceTest, MuteSilencesWithoutStopping) {
    RecordingAudioBackend backend;
    EffectSource effects(backend);
    effects.SetVolume(0.5f);
    effects.PlayLoop(Clip("run", 0.4));
    effects.PlayOneShot(Clip("jump", 1.0), 0.5f);
    // A one-shot's own volume multiplies the source's: 0.5 x 0.5 = 0.25 for the jump, while the
    // loop gets the plain 0.5.
    EXPECT_EQ(Volumes(backend), (std::vector<float>{0.5f, 0.25f}));

    effects.SetMute(true);
    EXPECT_EQ(Volumes(backend), (std::vector<float>{0.0f, 0.0f}));
    EXPECT_TRUE(effects.IsPlaying());
    effects.PlayOneShot(Clip("coin", 1.0));
    EXPECT_EQ(Volumes(backend).back(), 0.0f) << "a one-shot started while muted is heard";

    effects.SetMute(false);
    effects.SetVolume(3.0f);
    // The source volume is held to at most 1, so 3.0 acts as 1.0: the loop goes to 1.0 and the
    // jump to 1.0 x 0.5. The coin, started while muted, comes up at full volume because muting did
    // not overwrite its own level.
    EXPECT_EQ(Volumes(backend), (std::vector<float>{1.0f, 0.5f, 1.0f}));

    MusicSource music(backend);
    music.SetClip(Clip("theme", 2.0));
    music.SetVolume(0.4f);
    music.SetMute(true);
    music.Play();
    EXPECT_TRUE(music.IsPlaying());
    // The music voice is the last one started, so back() is its volume and not that of an effect
    // still playing.
    EXPECT_EQ(Volumes(backend).back(), 0.0f);
    music.SetMute(false);
    EXPECT_EQ(Volumes(backend).back(), 0.4f);
}

class AudioClipLoadTest : public ::testing::Test {
  protected:
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string Write(const std::string& name, const std::string& content) {
        // Binary mode keeps the bytes as given. The temporary stream closes at the end of this
        // statement, so the file is complete before the path is returned.
        std::ofstream(dir / name, std::ios::binary) << content;
        return (dir / name).string();
    }

    // The process id keeps test processes that run at the same time out of each other's folders,
    // which matters because TearDown deletes the whole folder.
    std::filesystem::path dir =
        std::filesystem::path(::testing::TempDir()) / ("audio_test_" + std::to_string(::getpid()));
};

TEST_F(AudioClipLoadTest, UnreadableFilesGiveNull) {
    // From no file at all to a folder in place of one. The truncated header is built with an
    // explicit length of 16, since its zero bytes would otherwise end the string early; it stops
    // right after the format chunk's tag.
    const std::string paths[] = {
        (dir / "missing.wav").string(),
        Write("empty.wav", ""),
        Write("text.wav", "not a sound"),
        Write("truncated.wav", std::string("RIFF\x24\x00\x00\x00WAVEfmt ", 16)),
        dir.string(),
    };
    for (const std::string& path : paths) {
        for (bool decode : {false, true}) {
            EXPECT_EQ(LoadAudioClip(path, decode), nullptr) << path << " decode " << decode;
        }
    }
}

// A PCM WAV of `frames` mono 16-bit frames at 8000 Hz: the data chunk's size says `claimed` bytes, the
// file holds `frames` frames, and `extra` chunks come between the format and the data.
std::string Wav(std::uint32_t frames, std::uint32_t claimed, int extraChunks) {
    // WAV fields are little-endian, so the low byte goes first: 8000 is 0x1F40 and becomes 40 1F
    // 00 00.
    auto le32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 24)};
    };
    auto le16 = [](std::uint16_t v) { return std::string{static_cast<char>(v), static_cast<char>(v >> 8)}; };
    // The format fields must agree with one another: 8000 frames a second of 2 bytes each give the
    // 16000 bytes a second.
    std::string body =
        "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(8000) + le32(16000) + le16(2) + le16(16);
    // Chunks start on even offsets, so the 3 bytes of content are followed by one pad byte that
    // the size field leaves out. A reader that skips only 3 lands one byte early and misses the
    // data chunk.
    for (int i = 0; i < extraChunks; ++i) body += "LIST" + le32(3) + std::string("abc") + '\0';  // padded
    body += "data" + le32(claimed) + std::string(frames * 2, '\0');
    // The outer size counts the bytes really present, even when the data chunk claims more.
    return "RIFF" + le32(static_cast<std::uint32_t>(body.size())) + body;
}

// The length comes from the chunk headers alone, whatever comes between them and however the file ends.
TEST_F(AudioClipLoadTest, AWavIsMeasuredFromItsHeaders) {
    struct Case {
        const char* name;
        std::uint32_t frames;
        std::uint32_t claimed;
        int extraChunks;
        double seconds;
    };
    const Case cases[] = {
        {"plain", 8000, 16000, 0, 1.0},
        {"after odd-sized chunks", 4000, 8000, 2, 0.5},
        {"cut short", 2000, 16000, 0, 0.25},
    };
    for (const Case& c : cases) {
        // The length is data bytes over 16000 a second. In the cut-short case the header claims
        // 16000 bytes, or 1 s, but only 2000 x 2 = 4000 are there, so the expected length is 0.25
        // s.
        auto clip = LoadAudioClip(
            Write(std::string(c.name) + ".wav", Wav(c.frames, c.claimed, c.extraChunks)), false);
        ASSERT_NE(clip, nullptr) << c.name;
        EXPECT_DOUBLE_EQ(clip->durationSeconds(), c.seconds) << c.name;
        EXPECT_FALSE(clip->decoded()) << c.name;
    }
}

TEST(GeneratedSoundTest, LoadsWithItsLengthWithoutADevice) {
    auto jump = LoadAudioClip(kJumpWav, false);
    ASSERT_NE(jump, nullptr) << kJumpWav;
    EXPECT_EQ(jump->name(), "demo_jump");
    // The tolerance is the length of one frame at 44100 Hz.
    EXPECT_NEAR(jump->durationSeconds(), 0.25, 1.0 / 44100);
    EXPECT_EQ(jump->chunk(), nullptr);

    auto music = LoadAudioClip(kMusicWav, true);  // no mixer open: read headless all the same
    ASSERT_NE(music, nullptr) << kMusicWav;
    EXPECT_GE(music->durationSeconds(), 8.0);
}

class MixerBackendTest : public ::testing::Test {
  protected:
    // The hint belongs to the whole process, so a driver chosen here would otherwise leak into
    // later tests.
    void TearDown() override { SDL_ResetHint(SDL_HINT_AUDIODRIVER); }
    // Override so a driver named in the environment can't bring in a real device.
    static void UseDriver(const char* name) {
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, name, SDL_HINT_OVERRIDE);
    }
};

TEST_F(MixerBackendTest, PlaysAndStopsOnTheDummyDriver) {
    UseDriver("dummy");
    MixerAudioBackend backend;
    ASSERT_TRUE(backend.IsOpen()) << SDL_GetError();
    auto jump = LoadAudioClip(kJumpWav, backend.DecodesClips());
    auto theme = LoadAudioClip(kMusicWav, backend.DecodesClips());
    ASSERT_NE(jump, nullptr);
    ASSERT_NE(theme, nullptr);
    // Nothing has been played yet, so asking for the chunk must be enough to get the decoded
    // sound.
    ASSERT_NE(jump->chunk(), nullptr);
    EXPECT_NEAR(jump->durationSeconds(), 0.25, 1e-3) << "length measured in the mixer's format";

    // Declared after the backend, the sources are destroyed before it.
    MusicSource music(backend);
    EffectSource effects(backend);
    music.SetClip(theme);
    music.Play();
    effects.PlayLoop(jump);
    // Together with the loop this asks for five voices more than kChannelCount. Running out of
    // channels must leave both sources playing.
    for (int i = 0; i < MixerAudioBackend::kChannelCount + 4; ++i)
        effects.PlayOneShot(jump);  // past the pool
    EXPECT_TRUE(music.IsPlaying());
    EXPECT_TRUE(effects.IsPlaying());

    effects.Pause();
    EXPECT_FALSE(effects.IsPlaying());
    effects.UnPause();
    backend.SetAllPaused(true);
    EXPECT_FALSE(music.IsPlaying());
    backend.SetAllPaused(false);
    EXPECT_TRUE(music.IsPlaying());
    EXPECT_TRUE(effects.IsPlaying());

    effects.StopAll();
    music.Stop();
    EXPECT_FALSE(effects.IsPlaying());
    EXPECT_FALSE(music.IsPlaying());
}

// Nothing is decoded at load: an effect decodes on its first play, and music streams from its file.
TEST_F(MixerBackendTest, EffectsDecodeOnFirstPlayAndMusicStreams) {
    UseDriver("dummy");
    MixerAudioBackend backend;
    ASSERT_TRUE(backend.IsOpen()) << SDL_GetError();
    auto jump = LoadAudioClip(kJumpWav, backend.DecodesClips());
    auto theme = LoadAudioClip(kMusicWav, backend.DecodesClips());
    ASSERT_NE(jump, nullptr);
    ASSERT_NE(theme, nullptr);
    EXPECT_FALSE(jump->decoded());
    EXPECT_FALSE(theme->decoded());

    MusicSource music(backend);
    EffectSource effects(backend);
    music.SetClip(theme);
    music.SetVolume(0.5f);
    music.Play();
    EXPECT_TRUE(music.IsPlaying());
    EXPECT_FALSE(theme->decoded());
    music.Pause();
    EXPECT_FALSE(music.IsPlaying());
    music.UnPause();
    EXPECT_TRUE(music.IsPlaying());

    effects.PlayOneShot(jump);
    EXPECT_TRUE(jump->decoded());
    EXPECT_TRUE(effects.IsPlaying());

    // The same track on an effect channel has to be decoded; the stream goes on beside it.
    effects.PlayLoop(theme);
    EXPECT_TRUE(theme->decoded());
    EXPECT_TRUE(music.IsPlaying());
    music.Stop();
    EXPECT_FALSE(music.IsPlaying());
    EXPECT_TRUE(effects.IsPlaying());
}

// A recorded window hears through the mixer and keeps the recorder's books: the game's sources see the
// same voices, and a dump the same names, as with the recording system of a headless run.
TEST_F(MixerBackendTest, AMixerThatAlsoRecordsAnswersAsTheRecordingSystemDoes) {
    // The comparison has to hold with no device as well, so the books cannot depend on the mixer
    // having opened.
    for (const char* driver : {"dummy", "no-such-driver"}) {
        SCOPED_TRACE(driver);
        UseDriver(driver);
        ::testing::internal::CaptureStderr();
        auto heard = AudioSystem::CreateMixer(true);
        ::testing::internal::GetCapturedStderr();
        auto recorded = AudioSystem::CreateRecording();
        struct Side {
            // One system with its clips and sources, so that each step can be applied to both in a
            // loop. The array comes after the two systems and is therefore destroyed first.
            AudioSystem& audio;
            std::shared_ptr<AudioClip> jump, theme;
            std::unique_ptr<MusicSource> music;
            std::unique_ptr<EffectSource> effects;
        };
        Side sides[] = {{*heard, heard->LoadClip(kJumpWav), heard->LoadClip(kMusicWav),
                         heard->CreateMusicSource(), heard->CreateEffectSource()},
                        {*recorded, recorded->LoadClip(kJumpWav), recorded->LoadClip(kMusicWav),
                         recorded->CreateMusicSource(), recorded->CreateEffectSource()}};
        auto same = [&](const char* step) {
            SCOPED_TRACE(step);
            // Taking the names empties both lists, so each step compares only what was started
            // since the step before.
            EXPECT_EQ(sides[0].audio.TakeRecordedEffects(), sides[1].audio.TakeRecordedEffects());
            EXPECT_EQ(sides[0].audio.CurrentMusic(), sides[1].audio.CurrentMusic());
            EXPECT_EQ(sides[0].music->IsPlaying(), sides[1].music->IsPlaying());
            EXPECT_EQ(sides[0].effects->IsPlaying(), sides[1].effects->IsPlaying());
        };
        for (Side& side : sides) {
            ASSERT_NE(side.jump, nullptr);
            side.music->SetClip(side.theme);
            side.music->Play();
            side.effects->PlayOneShot(side.jump);
        }
        same("started");
        for (Side& side : sides) side.audio.PauseAll();
        same("paused");
        for (Side& side : sides) {
            side.audio.ResumeAll();
            // Nothing waits in real time here, so the mixer side has to end its 0.25 s effect by
            // the clock that Update moves, just as the recorder does.
            side.audio.Update(0.5);  // past the effect's end
        }
        same("the effect ended");
        for (Side& side : sides) {
            side.effects->PlayLoop(side.jump);
            side.music->Stop();
        }
        same("a loop, the music stopped");
    }
}

TEST_F(MixerBackendTest, WithoutADeviceItIsSilentAndSaysSoOnce) {
    UseDriver("no-such-driver");
    ::testing::internal::CaptureStderr();
    {
        // The inner block keeps the system's destruction inside the capture too, so a message
        // printed on the way down would be counted.
        auto audio = AudioSystem::CreateMixer();
        auto clip = audio->LoadClip(kJumpWav);
        ASSERT_NE(clip, nullptr);
        auto effects = audio->CreateEffectSource();
        effects->PlayOneShot(clip);
        effects->PlayLoop(clip);
        EXPECT_FALSE(effects->IsPlaying());
        audio->Update(0.1);
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("audio:"), std::string::npos);
    // The first and the last match are at the same place, so the message appears exactly once
    // although two sounds were asked for.
    EXPECT_EQ(err.find("audio:"), err.rfind("audio:")) << err;
}

}  // namespace
}  // namespace engine
