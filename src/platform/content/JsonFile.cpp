/*
 * Takes an authored path to a parsed JSON object in stages: ResolveContentPath settles which file
 * is meant, ReadContentJson loads it within the size limit, and ParseContentJson checks nesting,
 * parses and tests the top level. DomBuilder receives the parser's events and assembles the
 * document in the caller's root value. Each stage runs only if the one before it succeeded, and
 * parsing ends at the first fault. Every refusal on the reading side adds an error before
 * returning nothing, which the LoadContext overload depends on.
 */
#include "platform/content/JsonFile.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <tuple>
#include <vector>

#include "platform/core/InputFile.h"

namespace oob {

namespace fs = std::filesystem;
using nlohmann::json;

std::optional<ContentPath> ResolveContentPath(const fs::path& canonicalRoot, std::string_view rel,
                                              std::string& problem) {
    if (rel.empty()) {
        problem = "empty path";
        return std::nullopt;
    }
    const fs::path authored(rel);
    // On Windows "C:x" and "/x" are not absolute, yet joining either to the root could discard
    // part or all of it. Hence the separate tests for a root name and a root directory.
    if (authored.is_absolute() || authored.has_root_name() || authored.has_root_directory()) {
        problem = "\"" + std::string(rel) + "\" is absolute; paths are relative to the content root";
        return std::nullopt;
    }
    // Normalising moves any ".." that cannot be folded to the front, so looking at the first
    // element is enough: "a/../b" becomes "b", while "a/../../b" becomes "../b" and is refused.
    const fs::path normal = authored.lexically_normal();
    if (normal.empty() || *normal.begin() == "..") {
        problem = "\"" + std::string(rel) + "\" leaves the content root";
        return std::nullopt;
    }
    // Different spellings of one path get the same rel, "levels/./a.json" and "levels/a.json" for
    // instance. The full path stays as authored under the root; the resolved one serves only for
    // the checks below.
    ContentPath out{normal.generic_string(), canonicalRoot / normal};
    std::error_code ec;
    const fs::path real = fs::canonical(out.full, ec);
    if (ec) {
        problem = "no such file: \"" + out.rel + "\"";
        return std::nullopt;
    }
    // A symlink may point anywhere: what counts is where it really leads.
    auto r = canonicalRoot.begin();
    auto p = real.begin();
    // Whole path elements are compared, not characters: with the root /data/content, the file
    // /data/content2/a.json shares the text prefix but differs at "content2". Running out of
    // elements in real means it lies above the root.
    for (; r != canonicalRoot.end(); ++r, ++p) {
        if (p == real.end() || *r != *p) {
            problem = "\"" + out.rel + "\" leads out of the content root";
            return std::nullopt;
        }
    }
    // Directories get this far, including the root itself when the authored path is ".".
    if (!fs::is_regular_file(real, ec)) {
        problem = "\"" + out.rel + "\" is not a file";
        return std::nullopt;
    }
    return out;
}

namespace {

// 1-based line and column of a byte offset.
std::pair<int, int> LineAndColumn(std::string_view text, std::size_t offset) {
    // An offset past the end is clamped and yields the position just after the last character.
    const std::string_view before = text.substr(0, std::min(offset, text.size()));
    const auto lineStart = before.rfind('\n');
    const int line = 1 + static_cast<int>(std::count(before.begin(), before.end(), '\n'));
    const int column =
        static_cast<int>(before.size() - (lineStart == std::string_view::npos ? 0 : lineStart + 1)) + 1;
    return {line, column};
}

// The JSON library's parser is iterative, but everything that walks the result recurses, so the
// nesting is bounded before parsing. Strings are skipped so that brackets inside them do not count.
bool DepthWithinLimit(std::string_view text, int maxDepth, const std::string& display,
                      ContentErrors& errors) {
    int depth = 0;
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    for (const char* at = begin; at < end; ++at) {
        switch (*at) {
            case '"':
                // To the closing quote, stepping over escaped characters.
                for (++at; at < end && *at != '"'; ++at) {
                    // The escaped character is jumped over whatever it is, so an escaped quote
                    // does not end the string and a backslash pair does not hide the real closing
                    // quote.
                    if (*at == '\\') ++at;
                }
                break;
            case '{':
            case '[':
                // The outermost container counts as level one: with a limit of 64 the 64th open
                // bracket passes and the 65th is reported at its own position. Whether brackets
                // match in kind is left to the parser.
                if (++depth > maxDepth) {
                    const auto [line, column] = LineAndColumn(text, static_cast<std::size_t>(at - begin));
                    errors.push_back({display, "",
                                      "nesting deeper than " + std::to_string(maxDepth) + " levels", line,
                                      column});
                    return false;
                }
                break;
            case '}':
            case ']':
                --depth;
                break;
            default:
                break;
        }
    }
    return true;
}

// Builds the document like the library's own parser, and also refuses a key given twice in one
// object, which the library would silently resolve to the last one.
class DomBuilder : public nlohmann::json_sax<json> {
public:
    DomBuilder(json& root, std::string_view text, const std::string& display, ContentErrors& errors)
        : _root(root), _text(text), _display(display), _errors(errors) {}

    bool null() override { return Put(nullptr); }
    bool boolean(bool value) override { return Put(value); }
    bool number_integer(number_integer_t value) override { return Put(value); }
    bool number_unsigned(number_unsigned_t value) override { return Put(value); }
    bool number_float(number_float_t value, const string_t&) override { return Put(value); }
    bool string(string_t& value) override { return Put(std::move(value)); }
    bool binary(binary_t& value) override { return Put(json::binary(std::move(value))); }
    bool start_object(std::size_t) override { return Open(json::object()); }
    bool start_array(std::size_t) override { return Open(json::array()); }
    bool end_object() override { return Close(); }
    bool end_array() override { return Close(); }

    // Inserts a null under the key at once and remembers its address for the value that follows. A
    // repeat is thus caught before the earlier value can be overwritten, and returning false stops
    // the parse.
    bool key(string_t& key) override {
        Frame& frame = _stack.back();
        auto [it, added] = frame.container->get_ref<json::object_t&>().try_emplace(key);
        if (!added) {
            _errors.push_back({_display, JsonPointerAppend(Pointer(), key), "duplicate key \"" + key + "\""});
            return false;
        }
        frame.key = key;
        frame.slot = &it->second;
        return true;
    }

    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::json::exception& ex) override {
        // The library's message reads "[json.exception.parse_error.101] parse error at line 3, column 5:
        // ...".
        std::string message = ex.what();
        int line = 0, column = 0;
        const auto at = message.find(" at line ");
        if (at != std::string::npos &&
            std::sscanf(message.c_str() + at, " at line %d, column %d", &line, &column) == 2) {
            const auto colon = message.find(": ", at);
            if (colon != std::string::npos) message = message.substr(colon + 2);
        } else {
            // A number too large for a double ("1e309") has no position in the message; position is
            // just past the number.
            std::tie(line, column) = LineAndColumn(_text, position - std::min(position, token.size()));
            if (ex.id == 406)
                message = token + " is too large for a number";
            else if (const auto bracket = message.find("] "); bracket != std::string::npos)
                message = message.substr(bracket + 2);
        }
        _errors.push_back({_display, "", message, line, column});
        return false;
    }

private:
    // One container that is still open. The key is kept beside the slot so that Pointer can spell
    // out the way down.
    struct Frame {
        json* container;
        json* slot = nullptr;  // the value of the last key, for objects
        std::string key;
    };

    // Returns the value's final address, which Open stacks. Those addresses stay valid because an
    // array grows only while it is the innermost open container, when no frame points into its
    // elements, and adding keys to an object does not move its other values.
    json* Place(json&& value) {
        if (_stack.empty()) {
            _root = std::move(value);
            return &_root;
        }
        Frame& frame = _stack.back();
        if (frame.container->is_array()) {
            frame.container->push_back(std::move(value));
            return &frame.container->back();
        }
        *frame.slot = std::move(value);
        return frame.slot;
    }
    bool Put(json&& value) {
        Place(std::move(value));
        return true;
    }
    // The empty container is placed first and filled where it lies, so Close has nothing to move
    // and only pops the frame.
    bool Open(json&& container) {
        json* placed = Place(std::move(container));
        _stack.push_back({placed});
        return true;
    }
    bool Close() {
        _stack.pop_back();
        return true;
    }
    // Gives the pointer of the innermost open container; its own frame is left out because its
    // parent supplies the last step. An open child is the newest element of its array, hence size
    // - 1: inside the second entry of "objects" the result is "/objects/1".
    std::string Pointer() const {
        std::string out;
        for (std::size_t i = 0; i + 1 < _stack.size(); ++i) {
            const Frame& frame = _stack[i];
            out = frame.container->is_array() ? JsonPointerAppend(out, frame.container->size() - 1)
                                              : JsonPointerAppend(out, frame.key);
        }
        return out;
    }

    json& _root;
    std::string_view _text;
    const std::string& _display;
    ContentErrors& _errors;
    std::vector<Frame> _stack;
};

// Meant for a value already known not to be an object, since the default branch answers for all
// the remaining kinds.
const char* KindName(const json& value) {
    switch (value.type()) {
        case json::value_t::array:
            return "an array";
        case json::value_t::string:
            return "a string";
        case json::value_t::boolean:
            return "a boolean";
        case json::value_t::null:
            return "null";
        default:
            return "a number";
    }
}

}  // namespace

std::optional<json> ParseContentJson(std::string_view text, const std::string& display, ContentErrors& errors,
                                     int maxDepth) {
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        errors.push_back({display, "", "empty file"});
        return std::nullopt;
    }
    // Has to come before the parse, so that a document nested too deeply is never built.
    if (!DepthWithinLimit(text, maxDepth, display, errors)) return std::nullopt;
    json root;
    DomBuilder builder(root, text, display, errors);
    // On failure the builder has already recorded the error, and the partly filled root is
    // discarded.
    if (!json::sax_parse(text.begin(), text.end(), &builder)) return std::nullopt;
    if (!root.is_object()) {
        errors.push_back(
            {display, "", std::string("expected a JSON object at the top level, got ") + KindName(root)});
        return std::nullopt;
    }
    return root;
}

std::optional<json> ReadContentJson(const ContentPath& path, const std::string& display,
                                    ContentErrors& errors) {
    std::string reason;
    const std::optional<std::string> text = ReadBoundedFile(path.full, reason, {kMaxContentFileBytes});
    if (!text) {
        errors.push_back({display, "", reason});
        return std::nullopt;
    }
    return ParseContentJson(*text, display, errors);
}

std::optional<json> ReadContentJson(const LoadContext& context, ContentError& error) {
    ContentErrors errors;
    auto parsed = ReadContentJson(ContentPath{context.path, context.file}, context.display, errors);
    // Reading front() relies on a failed read having added at least one error. On success the
    // caller's error is left untouched.
    if (!parsed) error = errors.front();
    return parsed;
}

}  // namespace oob
