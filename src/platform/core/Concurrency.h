// Whether this build may start threads. The desktop does; the browser build does not (threads there
// need shared memory, which needs a cross-origin-isolated page). Work that runs beside the main thread
// where it can says so through kBeside and runs in sequence, when its result is asked for, elsewhere.
#pragma once

#include <future>

#include "platform/core/Platform.h"

namespace oob {

inline constexpr bool kHasThreads = !kBrowserBuild;

// The std::async policy for such work.
inline constexpr std::launch kBeside = kHasThreads ? std::launch::async : std::launch::deferred;

}  // namespace oob
