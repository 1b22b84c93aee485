// A UI text: UTF-8 text with inline sprites written as <sprite index=N> (or <sprite=N>), a font
// size in reference units, a colour and an alignment. Gameplay sets the text; a renderer reads the runs.
#pragma once

#include <glm/vec4.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/FieldOptions.h"
#include "platform/core/Component.h"
#include "platform/ui/Rect2.h"

namespace oob {

class TextLabel : public Component {
public:
    enum class Alignment : int { Left = 0, Centre = 1, Right = 2 };

    // A piece of the label: text, or the sprite of that index in the label's sprite set.
    struct Run {
        std::string text;
        int sprite = -1;

        bool IsSprite() const { return sprite >= 0; }
        bool operator==(const Run&) const = default;
    };

    using Component::Component;

    std::string text;
    float fontSize = 36;
    glm::vec4 colour{1, 1, 1, 1};
    Alignment alignment = Alignment::Left;
    // The largest scale an animation takes the label to: its text is drawn small enough that even
    // then it stays inside the screen's safe area.
    float largestScale = 1;

    template <class F>
    static void Describe(F& f) {
        f.Field("text", &TextLabel::text);
        f.Field("fontSize", &TextLabel::fontSize, Range{1, 1000});  // glyph atlases grow with it
        f.Field("colour", &TextLabel::colour, Range{0, 1});
        f.Field("alignment", &TextLabel::alignment);
        f.Field("largestScale", &TextLabel::largestScale, Range{1, 100});
    }

    void SetText(std::string value);
    // The parsed text; follows `text` even when the field was written directly.
    const std::vector<Run>& Runs() const;
    // Splits text into runs; a tag that does not parse stays literal text.
    static std::vector<Run> Parse(std::string_view text);

    // What a renderer needs besides the runs.
    float PixelFontSize() const;  // fontSize through the canvas scale
    Rect2 ScreenRect() const;
    float EffectiveOpacity() const;

private:
    mutable std::string _parsedText;
    mutable std::vector<Run> _runs;
};

}  // namespace oob
