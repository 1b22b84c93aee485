#include "app/InputScript.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace oob {
namespace {
using nlohmann::json;

std::optional<InputEvent> ParseLine(const std::string& text, std::string& message) {
    const json line = json::parse(text, nullptr, false);
    if (line.is_discarded() || !line.is_object()) {
        message = "expected a JSON object";
        return std::nullopt;
    }
    InputEvent event;
    const auto frame = line.find("frame");
    if (frame == line.end() || !frame->is_number_integer() || frame->get<long long>() < 0) {
        message = "\"frame\": expected a frame number >= 0";
        return std::nullopt;
    }
    event.frame = frame->get<long>();
    if (const auto tap = line.find("tap"); tap != line.end()) {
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
    const std::string kind = pointer->get<std::string>();
    if (kind == "down") {
        event.kind = InputEvent::Kind::Down;
    } else if (kind == "up") {
        event.kind = InputEvent::Kind::Up;
    } else if (kind == "move") {
        event.kind = InputEvent::Kind::Move;
    } else {
        message = fmt::format("\"pointer\": expected \"down\", \"up\" or \"move\", got \"{}\"", kind);
        return std::nullopt;
    }
    for (const char* axis : {"x", "y"}) {
        const auto value = line.find(axis);
        if (value == line.end() || !value->is_number() || value->get<double>() < 0 || value->get<double>() > 1) {
            message = fmt::format("\"{}\": expected a number from 0 to 1", axis);
            return std::nullopt;
        }
    }
    event.position = {line["x"].get<float>(), line["y"].get<float>()};
    return event;
}
}  // namespace

std::optional<std::vector<InputEvent>> ReadInputScript(const std::string& path, std::string& error) {
    std::ifstream file(path);
    if (!file) {
        error = fmt::format("{}: cannot read the input script", path);
        return std::nullopt;
    }
    std::vector<InputEvent> events;
    std::string text;
    for (int lineNumber = 1; std::getline(file, text); ++lineNumber) {
        if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
        std::string message;
        auto event = ParseLine(text, message);
        if (!event) {
            error = fmt::format("{}:{}: {}", path, lineNumber, message);
            return std::nullopt;
        }
        events.push_back(std::move(*event));
    }
    return events;
}

bool InputRecorder::Open(const std::string& path) {
    auto file = std::make_unique<std::ofstream>(path, std::ios::trunc);
    if (!*file) return false;
    _file = std::move(file);
    return true;
}

void InputRecorder::Write(const InputEvent& event) {
    if (!_file) return;
    json line{{"frame", event.frame}};
    if (event.kind == InputEvent::Kind::Tap) {
        line["tap"] = event.target;
    } else {
        line["pointer"] = event.kind == InputEvent::Kind::Down ? "down" : event.kind == InputEvent::Kind::Up ? "up" : "move";
        line["x"] = event.position.x;
        line["y"] = event.position.y;
    }
    *_file << line.dump() << '\n';
    _file->flush();
}

}  // namespace oob
