// The development log: one line per message to stderr, and to whoever listens (the trace).
// Anything may write to it; the app subscribes to mirror lines into the trace.
#pragma once

#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace oob {

class Log {
public:
    using Listener = std::function<void(std::string_view)>;

    static void Write(std::string_view text);

    template <typename... Args>
    static void Format(fmt::format_string<Args...> format, Args&&... args) {
        Write(fmt::format(format, std::forward<Args>(args)...));
    }

    // One listener at a time is enough: the trace. Returns the previous one.
    static Listener SetListener(Listener listener);
    // Off in tests that provoke errors on purpose and in headless runs that ask for quiet.
    static void SetEchoToStderr(bool echo);
    // Lines this thread writes go into *lines instead, until called with null: work done beside the
    // game's start-up writes its lines afterwards, so the trace keeps one order.
    static void HoldOnThisThread(std::vector<std::string>* lines);
};

}  // namespace oob
