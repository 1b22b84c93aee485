// The run's trace: JSON Lines of what happened, one event a line, stamped with the frame and
// the frame time. Gameplay and the app emit into it; with no trace file every Emit is a no-op.
#pragma once

#include <cstdint>
#include <fstream>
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
    // False when the file cannot be written.
    static bool Open(const std::string& path);
    static void Close();
    static bool IsOpen();
    static void SetClock(const Time* time);
    static void Emit(std::string_view event, std::initializer_list<TraceField> fields = {});

    static std::string EscapeJson(std::string_view text);
};

}  // namespace oob
