/*
 * Keeps one trace file and one clock pointer for the whole process. Emit builds a complete JSON
 * object in memory, then writes it and flushes if the write succeeded. Opening closes the previous
 * trace first, and only Close commits the file.
 */
#include "platform/core/Trace.h"

#include "platform/core/OutputFile.h"
#include "platform/core/Time.h"

#include <fmt/format.h>

#include <cmath>
#include <memory>

namespace oob {
namespace {
struct State {
    std::unique_ptr<OutputFile> file;
    // Not owned: the Time must outlive its use here or be replaced through SetClock. While null,
    // lines are stamped with frame 0 and time 0.
    const Time* clock = nullptr;
};
State& Current() {
    static State state;
    return state;
}
}  // namespace

std::string Trace::Open(const std::string& path) {
    Close();
    auto file = std::make_unique<OutputFile>();
    // The file reaches the shared state only once opened, so after a failure no trace is open.
    if (std::string error = file->Open(path); !error.empty()) return error;
    Current().file = std::move(file);
    return {};
}

std::string Trace::Close() {
    // Moved out first, so the trace counts as closed even if the commit fails, and a second Close
    // returns an empty string.
    std::unique_ptr<OutputFile> file = std::move(Current().file);
    return file ? file->Commit() : std::string();
}

void Trace::Abandon() { Current().file.reset(); }

bool Trace::IsOpen() { return Current().file != nullptr; }
bool Trace::Failed() { return Current().file && Current().file->Failed(); }
void Trace::SetClock(const Time* time) { Current().clock = time; }

std::string Trace::EscapeJson(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    for (char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    out += fmt::format("\\u{:04x}", static_cast<int>(c));
                } else {
                    out += c;
                }
        }
    }
    return out;
}

void Trace::Emit(std::string_view event, std::initializer_list<TraceField> fields) {
    State& state = Current();
    if (!state.file) return;
    std::string line;
    const long frame = state.clock ? state.clock->frameCount : 0;
    // Rounded to four decimals: 1.23456 s is written as 1.2346.
    const double t = state.clock ? std::round(state.clock->realTime * 10000.0) / 10000.0 : 0.0;
    // The object stays open here; each field brings its own leading comma, and the brace comes
    // last. One integer field gives {"frame": 12, "t": 0.5, "event": "jump", "n": 3}.
    line += fmt::format(R"({{"frame": {}, "t": {}, "event": "{}")", frame, t, EscapeJson(event));
    for (const auto& field : fields) {
        line += fmt::format(R"(, "{}": )", EscapeJson(field.key));
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, std::string>) {
                    line += '"' + EscapeJson(v) + '"';
                } else if constexpr (std::is_same_v<V, bool>) {
                    line += v ? "true" : "false";
                } else {
                    line += fmt::format("{}", v);
                }
            },
            field.value);
    }
    line += "}\n";
    // Flushed a line at a time, so a full disk ends the run at once instead of at exit.
    if (state.file->Write(line)) state.file->Flush();
}

}  // namespace oob
