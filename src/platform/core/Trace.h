// The run's trace: JSON Lines of what happened, one event a line, stamped with the frame and
// the frame time. Gameplay and the app emit into it; with no trace file every Emit is a no-op.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace oob {

struct Time;

struct TraceField {
    using Value = std::variant<std::int64_t, double, bool, std::string>;
    TraceField(std::string_view k, int v) : key(k), value(std::int64_t{v}) {}
    TraceField(std::string_view k, long v) : key(k), value(std::int64_t{v}) {}
    TraceField(std::string_view k, long long v) : key(k), value(std::int64_t{v}) {}
    TraceField(std::string_view k, double v) : key(k), value(v) {}
    TraceField(std::string_view k, bool v) : key(k), value(v) {}
    TraceField(std::string_view k, std::string_view v) : key(k), value(std::string(v)) {}
    TraceField(std::string_view k, const char* v) : key(k), value(std::string(v)) {}
    TraceField(std::string_view k, const std::string& v) : key(k), value(v) {}
    std::string_view key;
    Value value;
};

class Trace {
public:
    // Empty on success, else the reason naming the file.
    static std::string Open(const std::string& path);
    // Puts the file in place; empty on success, else the first write error.
    static std::string Close();
    // Closes, leaving any file the trace would have replaced as it was.
    static void Abandon();
    static bool IsOpen();
    // A line could not be written (a full disk): the run should end and report it.
    static bool Failed();
    static void SetClock(const Time* time);
    static void Emit(std::string_view event, std::initializer_list<TraceField> fields = {});

    static std::string EscapeJson(std::string_view text);
};

}  // namespace oob
