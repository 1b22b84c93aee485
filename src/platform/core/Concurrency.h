// Whether this build may start threads. The desktop does; the browser build does not (threads there
// need shared memory, which needs a cross-origin-isolated page). Work that runs beside the main thread
// where it can says so through kBeside and runs in sequence, when its result is asked for, elsewhere.
#pragma once

#include <future>

namespace oob {

#ifdef __EMSCRIPTEN__
inline constexpr bool kHasThreads = false;
#else
inline constexpr bool kHasThreads = true;
#endif

// The std::async policy for such work.
inline constexpr std::launch kBeside = kHasThreads ? std::launch::async : std::launch::deferred;

}  // namespace oob
