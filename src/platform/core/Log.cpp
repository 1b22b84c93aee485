/*
 * Sends each log line to stderr and to one listener under a shared lock, unless the writing thread
 * has set a holding list. Then the line is only appended there, and neither lock, stderr nor
 * listener is touched.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <mutex>

namespace oob {
namespace {
Log::Listener& CurrentListener() {
    static Log::Listener listener;
    return listener;
}
// Start-up runs on two threads for a moment; a listener may write again from inside.
std::recursive_mutex& Lock() {
    static std::recursive_mutex lock;
    return lock;
}
bool& Echo() {
    static bool echo = true;
    return echo;
}
}  // namespace

thread_local std::vector<std::string>* t_held = nullptr;

void Log::Write(std::string_view text) {
    if (t_held) {
        t_held->emplace_back(text);
        return;
    }
    const std::lock_guard hold(Lock());
    if (Echo()) {
        // The view need not end in a null byte, so its length is passed along.
        std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    }
    if (auto& listener = CurrentListener()) listener(text);
}

Log::Listener Log::SetListener(Listener listener) {
    const std::lock_guard hold(Lock());
    auto previous = std::move(CurrentListener());
    CurrentListener() = std::move(listener);
    return previous;
}

void Log::SetEchoToStderr(bool echo) { Echo() = echo; }

// The caller keeps ownership of the list, which must outlive the holding.
void Log::HoldOnThisThread(std::vector<std::string>* lines) { t_held = lines; }

}  // namespace oob
