// A fault found in a content file, with where it is: the file as the user sees it
// (<content root name>/<path inside it>) and a JSON pointer, or a line and column for syntax errors.
// Every load and CheckAll returns them; the app prints them and exits with code 2.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace oob {

struct ContentError {
    std::string file;     // e.g. "content/levels/03-glass.json"
    std::string pointer;  // e.g. "/objects/4/components/1/_speed"; empty for a fault of the whole file
    std::string message;  // e.g. "expected a number, got \"fast\""
    int line = 0;         // set for syntax errors (and the nesting limit) instead of a pointer
    int column = 0;       // 0 when only the line is known (a shader compiler's report)

    // "file: pointer: message", "file:line:column: message", "file:line: message" or "file: message".
    std::string ToString() const;
    bool operator==(const ContentError&) const = default;
};

using ContentErrors = std::vector<ContentError>;

// One error a line.
std::string FormatErrors(const ContentErrors& errors);

// Names among candidates that look like a misspelling of name, closest first (at most three).
std::vector<std::string> CloseNames(std::string_view name, const std::vector<std::string>& candidates);
// " (did you mean "a" or "b"?)" or an empty string.
std::string DidYouMean(std::string_view name, const std::vector<std::string>& candidates);

}  // namespace oob
