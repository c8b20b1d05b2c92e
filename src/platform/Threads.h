#pragma once

namespace engine {

// Whether work may go to another thread. A web page built without shared memory has only the one it runs
// on: what a desktop does beside its frames is done in the frame there.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kBackgroundThreads = false;
#else
inline constexpr bool kBackgroundThreads = true;
#endif

}  // namespace engine
