#pragma once

// The coroutine library under its standard names. The web build's libc++ (LLVM 14) still keeps it in
// <experimental/coroutine>, where clang 14 also looks for it; its names are brought into std here so that
// the engine's code is the same on every build.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
