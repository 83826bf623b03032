// Whether this build may start threads: a browser page without shared memory cannot, so work that
// would go to a thread (asset loading, clip rendering) runs on the caller's thread there.
#pragma once

namespace engine {

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kThreadsAvailable = false;
#else
inline constexpr bool kThreadsAvailable = true;
#endif

} // namespace engine
