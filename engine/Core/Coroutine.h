#pragma once
// The one place the engine takes C++20 coroutines from. Routines and background scene builds are
// coroutines; standard libraries that still ship them under std::experimental (older libc++)
// are served from here too, so nothing else names the header or the namespace.
#if __has_include(<coroutine>)
#include <coroutine>
namespace engine::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace engine::coro
#elif __has_include(<experimental/coroutine>)
#include <experimental/coroutine>
namespace engine::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace engine::coro
#else
#error "this standard library has no coroutines"
#endif
