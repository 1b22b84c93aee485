#include "platform/core/Log.h"

#include <cstdio>

namespace oob {
namespace {
Log::Listener& CurrentListener() {
    static Log::Listener listener;
    return listener;
}
bool& Echo() {
    static bool echo = true;
    return echo;
}
}  // namespace

void Log::Write(std::string_view text) {
    if (Echo()) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    }
    if (auto& listener = CurrentListener()) listener(text);
}

Log::Listener Log::SetListener(Listener listener) {
    auto previous = std::move(CurrentListener());
    CurrentListener() = std::move(listener);
    return previous;
}

void Log::SetEchoToStderr(bool echo) { Echo() = echo; }

}  // namespace oob
