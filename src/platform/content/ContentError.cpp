/*
 * Turns content errors into text and suggests names for misspelt ones. DidYouMean asks CloseNames
 * for the nearest candidates, which ranks them by EditDistance, and words them as a suffix for a
 * message.
 */
#include "platform/content/ContentError.h"

#include <algorithm>
#include <cctype>
#include <numeric>

namespace oob {

std::string ContentError::ToString() const {
    // The most exact place wins: line and column, then line alone, then the JSON pointer. Zero or
    // less means not known.
    if (line > 0 && column > 0)
        return file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + message;
    if (line > 0) return file + ":" + std::to_string(line) + ": " + message;
    if (!pointer.empty()) return file + ": " + pointer + ": " + message;
    return file + ": " + message;
}

std::string FormatErrors(const ContentErrors& errors) {
    std::string out;
    for (const auto& error : errors) out += error.ToString() + "\n";
    return out;
}

namespace {

std::size_t EditDistance(std::string_view a, std::string_view b) {
    // One row stands in for the whole table: before step i, row[j] is the cost of turning the
    // first i-1 characters of a into the first j of b.
    std::vector<std::size_t> row(b.size() + 1);
    std::iota(row.begin(), row.end(), std::size_t{0});
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                              std::tolower(static_cast<unsigned char>(b[j - 1]));
            // row[j] is still the previous row's value and row[j - 1] already this row's; diagonal
            // saved the value overwritten one step earlier. Letters that differ only in case cost
            // nothing.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

}  // namespace

std::vector<std::string> CloseNames(std::string_view name, const std::vector<std::string>& candidates) {
    // "Panle" has five letters, so the limit is 2, and "Panel" at distance 2 is accepted; twelve
    // letters allow 4.
    const std::size_t limit = std::max<std::size_t>(2, name.size() / 3);
    std::vector<std::pair<std::size_t, std::string>> scored;
    for (const auto& candidate : candidates) {
        const std::size_t d = EditDistance(name, candidate);
        // A short name is "close" to anything as short, so a suggestion must keep some of its letters.
        if (d <= limit && d < name.size() && d < candidate.size()) scored.emplace_back(d, candidate);
    }
    // Stable, so equally close names keep the order of the candidates.
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<std::string> out;
    for (std::size_t i = 0; i < scored.size() && i < 3; ++i) out.push_back(scored[i].second);
    return out;
}

std::string DidYouMean(std::string_view name, const std::vector<std::string>& candidates) {
    const auto close = CloseNames(name, candidates);
    if (close.empty()) return {};
    std::string out = " (did you mean ";
    for (std::size_t i = 0; i < close.size(); ++i) {
        // Three names come out as "A", "B" or "C".
        if (i > 0) out += i + 1 == close.size() ? " or " : ", ";
        out += "\"" + close[i] + "\"";
    }
    return out + "?)";
}

}  // namespace oob
