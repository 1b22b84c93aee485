/*
 * Turns a JSON Lines script into input events and writes events back out in the same form. Reading
 * takes the whole text, cuts it into lines and hands each to a parser that checks the keys, the
 * frame and then the tap or pointer fields; the first bad line ends the read with its number. The
 * recorder needs a successful Open before Write has any effect, and Close to commit the file. Its
 * output reads back as a script as long as events are written in frame order with positions from 0
 * to 1.
 */
#include "app/InputScript.h"

#include "platform/content/JsonFile.h"
#include "platform/core/InputFile.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <climits>
#include <initializer_list>
#include <string_view>

namespace oob {
namespace {
using nlohmann::json;

// A misspelt key would otherwise be dropped quietly and the script would do something else.
bool OnlyKeys(const json& line, std::initializer_list<std::string_view> allowed, std::string& message) {
    // Stops at the first key not in the list. For {"frame": 3, "tap": "Play", "x": 0.5} the
    // message is "x": unknown key (expected frame, tap).
    for (const auto& [key, value] : line.items()) {
        bool known = false;
        for (std::string_view name : allowed) known = known || key == name;
        if (known) continue;
        std::string list;
        for (std::string_view name : allowed) list += (list.empty() ? "" : ", ") + std::string(name);
        message = fmt::format("\"{}\": unknown key (expected {})",
                              key.size() > 64 ? key.substr(0, 64) + "..." : key, list);
        return false;
    }
    return true;
}

std::optional<InputEvent> ParseLine(const std::string& text, std::string& message) {
    // The content files' parser, so a key given twice is refused here as it is there, not resolved
    // quietly to its last value. A line is flat: two levels are all it may nest.
    ContentErrors errors;
    const std::optional<json> parsed = ParseContentJson(text, "", errors, 2);
    if (!parsed) {
        // An error that points at a place inside the line is passed on in the parser's own words;
        // one without a pointer becomes the general message.
        const bool twice = !errors.empty() && !errors.front().pointer.empty();
        message = twice ? errors.front().message : "expected a JSON object";
        // 76 characters plus the three dots and a closing quote make 80, the longest message let
        // through.
        if (message.size() > 80) message = message.substr(0, 76) + "...\"";
        return std::nullopt;
    }
    const json& line = *parsed;
    InputEvent event;
    const auto frame = line.find("frame");
    // The JSON library keeps unsigned and signed integers apart. A large unsigned value is
    // compared unsigned, since reading it as signed could wrap it to a negative number. So -1
    // fails the signed test, and 2.0 fails because it is not an integer.
    const bool inRange = frame != line.end() && frame->is_number_integer() &&
                         (frame->is_number_unsigned() ? frame->get<unsigned long long>() <= LONG_MAX
                                                      : frame->get<long long>() >= 0);
    if (!inRange) {
        message = fmt::format("\"frame\": expected a frame number from 0 to {}", LONG_MAX);
        return std::nullopt;
    }
    event.frame = frame->get<long>();
    // Tap is looked for first, so a line with both "tap" and "pointer" is refused for its unknown
    // key "pointer".
    if (const auto tap = line.find("tap"); tap != line.end()) {
        if (!OnlyKeys(line, {"frame", "tap"}, message)) return std::nullopt;
        if (!tap->is_string() || tap->get<std::string>().empty()) {
            message = "\"tap\": expected the name of a UI object";
            return std::nullopt;
        }
        event.kind = InputEvent::Kind::Tap;
        event.target = tap->get<std::string>();
        return event;
    }
    const auto pointer = line.find("pointer");
    if (pointer == line.end() || !pointer->is_string()) {
        message = "expected \"pointer\" (\"down\", \"up\" or \"move\") or \"tap\"";
        return std::nullopt;
    }
    if (!OnlyKeys(line, {"frame", "pointer", "x", "y"}, message)) return std::nullopt;
    const std::string kind = pointer->get<std::string>();
    if (kind == "down") {
        event.kind = InputEvent::Kind::Down;
    } else if (kind == "up") {
        event.kind = InputEvent::Kind::Up;
    } else if (kind == "move") {
        event.kind = InputEvent::Kind::Move;
    } else {
        message = fmt::format("\"pointer\": expected \"down\", \"up\" or \"move\", got \"{}\"",
                              kind.size() > 64 ? kind.substr(0, 64) + "..." : kind);
        return std::nullopt;
    }
    // Both axes are required for every kind, "up" included, and 0 and 1 themselves are allowed.
    // The number test comes first because get<double> throws on a string.
    for (const char* axis : {"x", "y"}) {
        const auto value = line.find(axis);
        if (value == line.end() || !value->is_number() || value->get<double>() < 0 || value->get<double>() > 1) {
            message = fmt::format("\"{}\": expected a number from 0 to 1", axis);
            return std::nullopt;
        }
    }
    // The line is const, where [] on an absent key is undefined; the loop above has made sure both
    // are there.
    event.position = {line["x"].get<float>(), line["y"].get<float>()};
    return event;
}
}  // namespace

std::optional<std::vector<InputEvent>> ReadInputScript(const std::string& path, std::string& error) {
    std::string readError;
    const std::optional<std::string> text = ReadInputFile(path, readError);
    if (!text) {
        error = readError + " (the input script)";
        return std::nullopt;
    }
    std::vector<InputEvent> events;
    std::size_t start = 0;
    // Blank lines are skipped but still counted, so the number in an error matches what an editor
    // shows. A last line without a newline is read too: its end is the text's size, and start then
    // passes it.
    for (int lineNumber = 1; start < text->size(); ++lineNumber) {
        std::size_t end = text->find('\n', start);
        if (end == std::string::npos) end = text->size();
        const std::string_view line(text->data() + start, end - start);
        start = end + 1;
        if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
        std::string message;
        auto event = ParseLine(std::string(line), message);
        // Events are applied in frame order as the run reaches them; one that goes back would never play.
        if (event && !events.empty() && event->frame < events.back().frame) {
            // Equal frames are fine: after frame 12, another 12 passes and 11 is refused. Clearing
            // the event sends it down the same error path as a line that did not parse.
            message = fmt::format("\"frame\": {} comes before frame {} of an earlier line", event->frame,
                                  events.back().frame);
            event.reset();
        }
        if (!event) {
            error = fmt::format("{}:{}: {}", path, lineNumber, message);
            return std::nullopt;
        }
        events.push_back(std::move(*event));
    }
    return events;
}

std::string InputRecorder::Open(const std::string& path) { return _file.Open(path); }

void InputRecorder::Write(const InputEvent& event) {
    // Without an open file this does nothing, so callers need not ask first.
    if (!_file.IsOpen()) return;
    json line{{"frame", event.frame}};
    // A tap is written without x and y, because the reader refuses them beside "tap".
    if (event.kind == InputEvent::Kind::Tap) {
        line["tap"] = event.target;
    } else {
        line["pointer"] = event.kind == InputEvent::Kind::Down ? "down" : event.kind == InputEvent::Kind::Up ? "up" : "move";
        line["x"] = event.position.x;
        line["y"] = event.position.y;
    }
    // Each line is flushed once written, so it does not wait in the buffer for Close; a failed
    // write skips the flush.
    if (_file.Write(line.dump() + '\n')) _file.Flush();
}

std::string InputRecorder::Close() { return _file.Commit(); }

}  // namespace oob
