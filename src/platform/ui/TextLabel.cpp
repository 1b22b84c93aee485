/*
 * Turns a label's string into runs of text and sprite references, and supplies the size, bounds
 * and opacity to draw them with. Parse scans left to right and tries a tag reader at each '<';
 * when that fails, the character joins the pending text and the scan moves on by one. The runs are
 * cached beside the string they came from, so asking again without a change skips the parse.
 */
#include "platform/ui/TextLabel.h"

#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/UIRect.h"

namespace oob {
namespace {

// Reads one tag at the start of `s`; on success returns its length and sets `index`.
class TagReader {
public:
    explicit TagReader(std::string_view s) : _s(s) {}

    std::size_t Sprite(int& index) {
        if (!Literal("<sprite")) return 0;
        const bool spaced = Spaces();
        if (!Literal("=")) {
            // The long form needs a space before the attribute name.
            if (!spaced || !Literal("index")) return 0;
            Spaces();
            if (!Literal("=")) return 0;
        }
        Spaces();
        if (!Number(index)) return 0;
        Spaces();
        if (!Literal(">")) return 0;
        return _at;
    }

private:
    // Advances only on a match, so after a failed "=" the caller can still try "index" at the same
    // place.
    bool Literal(std::string_view word) {
        if (_s.substr(_at, word.size()) != word) return false;
        _at += word.size();
        return true;
    }
    bool Spaces() {
        const std::size_t start = _at;
        while (_at < _s.size() && (_s[_at] == ' ' || _s[_at] == '\t')) ++_at;
        return _at > start;
    }
    bool Number(int& value) {
        const char quote = _at < _s.size() && (_s[_at] == '"' || _s[_at] == '\'') ? _s[_at] : 0;
        if (quote) ++_at;
        const std::size_t start = _at;
        long long parsed = 0;
        // Nine digits at most, so the value fits an int; a tenth makes the closing quote or '>'
        // fail to match.
        while (_at < _s.size() && _s[_at] >= '0' && _s[_at] <= '9' && _at - start < 9) {
            parsed = parsed * 10 + (_s[_at] - '0');
            ++_at;
        }
        if (_at == start) return false;
        if (quote && !Literal(std::string_view(&quote, 1))) return false;
        value = static_cast<int>(parsed);
        return true;
    }

    std::string_view _s;
    std::size_t _at = 0;
};

}  // namespace

// "a<sprite=3>b" gives three runs: "a", sprite 3, "b".
std::vector<TextLabel::Run> TextLabel::Parse(std::string_view text) {
    std::vector<Run> runs;
    std::string pending;
    for (std::size_t i = 0; i < text.size();) {
        int index = 0;
        const std::size_t length = text[i] == '<' ? TagReader(text.substr(i)).Sprite(index) : 0;
        if (length == 0) {
            pending += text[i++];
            continue;
        }
        if (!pending.empty()) runs.push_back({std::move(pending), -1});
        // A moved-from string has an unspecified value, so it is emptied before reuse.
        pending.clear();
        runs.push_back({{}, index});
        i += length;
    }
    if (!pending.empty()) runs.push_back({std::move(pending), -1});
    return runs;
}

void TextLabel::SetText(std::string value) {
    text = std::move(value);
    Runs();
}

const std::vector<TextLabel::Run>& TextLabel::Runs() const {
    // Both strings start empty, which matches the empty runs.
    if (text != _parsedText) {
        _runs = Parse(text);
        _parsedText = text;
    }
    return _runs;
}

float TextLabel::PixelFontSize() const { return fontSize * std::abs(Object().LossyScale().y); }

Rect2 TextLabel::ScreenRect() const { return ScreenRectOf(Object()); }

float TextLabel::EffectiveOpacity() const { return OpacityGroup::EffectiveOpacity(Object()); }

}  // namespace oob
