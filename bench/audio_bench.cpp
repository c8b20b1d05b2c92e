// The cost of a sound's first play: its samples are decoded then, on the frame that asks for it.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/audio/MixerAudioBackend.h"

namespace {

// A clip's position here is the benchmark's argument: DenseRange(0, 4) below includes both ends,
// so it covers exactly these five, and the range must change with the list.
const char* const kClips[] = {"ui_btn_common", "jump", "getcoin", "result_gameover", "result_bestscore_loop"};

void BM_FirstPlayDecode(benchmark::State& state) {
    // Override priority beats an SDL_AUDIODRIVER set in the environment. The hint has to be in
    // place before the mixer opens the audio device.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    engine::MixerAudioBackend mixer;
    if (!mixer.IsOpen()) {
        state.SkipWithError("no mixer on the dummy driver");
        return;
    }
    const std::string name = kClips[state.range(0)];
    const std::string path = PIMOLY_GENERATED_ASSET_DIR "/sound/" + name + ".wav";
    state.SetLabel(name);
    for (auto _ : state) {
        auto clip = engine::LoadAudioClip(path, true);
        if (!clip || clip->chunk() == nullptr) {
            state.SkipWithError(("cannot decode " + path).c_str());
            break;
        }
    }
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
}
BENCHMARK(BM_FirstPlayDecode)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

// A track change: the music stream opens the file and starts; nothing is decoded ahead.
void BM_MusicStreamStart(benchmark::State& state) {
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    {
        // The inner block ends the clip and then the mixer, in reverse order of declaration,
        // before the driver hint is reset.
        engine::MixerAudioBackend mixer;
        // After SkipWithError the timed loop below runs no iterations, so Play is not reached
        // without a mixer.
        if (!mixer.IsOpen()) state.SkipWithError("no mixer on the dummy driver");
        auto clip = engine::LoadAudioClip(PIMOLY_GENERATED_ASSET_DIR "/sound/lobby_bgm.wav", true);
        const int channel = mixer.ReserveChannel(engine::ChannelUse::kMusic);
        for (auto _ : state) {
            if (!clip) {
                state.SkipWithError("no lobby track");
                break;
            }
            const engine::Voice voice = mixer.Play(*clip, channel, true, 1.0f);
            if (voice.serial == 0) {
                state.SkipWithError("the track did not start");
                break;
            }
            // Stopping is timed too; it ends the voice so that the next iteration starts the track
            // anew on the same reserved channel.
            mixer.Stop(voice);
        }
    }
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
}
BENCHMARK(BM_MusicStreamStart)->Unit(benchmark::kMicrosecond);

}  // namespace
