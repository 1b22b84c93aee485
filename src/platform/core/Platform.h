// Which platform this build is for, for the few choices the command line and the run make by it (what
// the browser build leaves out). Everything else that differs lives behind the platform folders.
#pragma once

namespace oob {

#ifdef __EMSCRIPTEN__
inline constexpr bool kBrowserBuild = true;
#else
inline constexpr bool kBrowserBuild = false;
#endif

}  // namespace oob
