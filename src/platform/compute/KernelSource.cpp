/*
 * Scans GLSL text one line at a time for kernel comments and layout sizes, without parsing the
 * language. KernelName recognises the comment, and Parse gathers names and sizes, then reports
 * what is lacking once all lines are read. Callers must judge the result by *error, since a source
 * can come back partly filled.
 */
#include "platform/compute/KernelSource.h"

#include <cstdint>
#include <sstream>
#include <string_view>

namespace oob {
namespace {

// What GL 4.3 guarantees a work group: 1024 invocations, at most 64 of them along z.
constexpr std::uint64_t kMaxInvocations = 1024;
// Indexed by axis: 0 is x, 1 is y, 2 is z.
constexpr unsigned kMaxSize[3] = {1024, 1024, 64};

// Plain ASCII tests, independent of the locale and defined for negative char values, which the
// standard isspace family is not.
bool Space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
bool Letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool Digit(char c) { return c >= '0' && c <= '9'; }

std::size_t SkipSpace(std::string_view s, std::size_t at) {
    while (at < s.size() && Space(s[at])) ++at;
    return at;
}

// "// kernel: Name", with any space around; scanned by hand, since a regular expression engine that
// recurses per character overflows the stack on a long line.
bool KernelName(std::string_view line, std::string& name) {
    std::size_t at = SkipSpace(line, 0);
    if (line.substr(at, 2) != "//") return false;
    at = SkipSpace(line, at + 2);
    if (line.substr(at, 7) != "kernel:") return false;
    at = SkipSpace(line, at + 7);
    const std::size_t start = at;
    // A name starts with a letter or underscore, so "// kernel: 2D" declares nothing.
    if (at >= line.size() || !Letter(line[at])) return false;
    while (at < line.size() && (Letter(line[at]) || Digit(line[at]))) ++at;
    // Only space may follow the name: "// kernel: Calculate fast" is an ordinary comment. A '\r'
    // counts as space, so files with CRLF line ends work.
    if (SkipSpace(line, at) != line.size()) return false;
    name = std::string(line.substr(start, at - start));
    return true;
}

}  // namespace

KernelSource KernelSource::Parse(const std::string& text, std::string* error) {
    KernelSource source;
    std::istringstream lines(text);
    std::string line;
    bool sized = false;
    int number = 0;
    // Returns an empty source, so nothing gathered before the bad line gets out.
    const auto fail = [&](const std::string& what) {
        *error = "line " + std::to_string(number) + ": " + what;
        return KernelSource{};
    };
    while (std::getline(lines, line)) {
        ++number;
        if (std::string name; KernelName(line, name)) source.kernels.push_back(name);
        if (line.find("layout") == std::string::npos || line.find(" in") == std::string::npos) continue;
        // Each "local_size_x = N" (y, z) on the line.
        const std::string_view view(line);
        for (std::size_t at = view.find("local_size_"); at != std::string_view::npos;
             at = view.find("local_size_", at + 1)) {
            // 11 is the length of "local_size_", so p lands on the axis letter. For "local_size_x
            // = 64" the axis is 0 and value becomes 64, while y and z keep their default of 1.
            std::size_t p = at + 11;
            if (p >= view.size() || (view[p] != 'x' && view[p] != 'y' && view[p] != 'z')) continue;
            const int axis = view[p] - 'x';
            p = SkipSpace(view, p + 1);
            if (p >= view.size() || view[p] != '=') continue;
            p = SkipSpace(view, p + 1);
            const std::size_t digits = p;
            // Capped at 2^31 after each digit, so a very long number cannot wrap round to a small
            // one and pass the limit below.
            std::uint64_t value = 0;
            for (; p < view.size() && Digit(view[p]); ++p)
                value = std::min<std::uint64_t>(value * 10 + std::uint64_t(view[p] - '0'), 1u << 31);
            // No digits, as when a constant's name stands there: the axis keeps its value and does
            // not count as sized.
            if (p == digits) continue;
            if (value == 0 || value > kMaxSize[axis])
                return fail("a thread-group size must be 1 to 1024 (to 64 along z)");
            source.groupSize[axis] = unsigned(value);
            sized = true;
        }
        // Each axis can be in range and the group still too big: 64 x 32 x 1 is 2048.
        if (std::uint64_t(source.groupSize.x) * source.groupSize.y * source.groupSize.z > kMaxInvocations)
            return fail("a thread group may hold at most 1024 invocations");
    }
    if (source.kernels.empty())
        *error = "declares no kernel (a line \"// kernel: Name\")";
    else if (!sized)
        *error = "declares no thread-group size (layout(local_size_x = N) in;)";
    else
        error->clear();
    return source;
}

}  // namespace oob
