// The checks a TrueType file passes before stb_truetype sees it. stb reads a font's tables at the
// offsets the font gives, without bounds, so Font::FromFile hands it only a file whose every table,
// character map, metric, glyph outline and kerning pair it reads lies inside the file.
#pragma once

#include <span>
#include <string>

namespace oob {

struct CodepointRange {
    char32_t first;
    int count;
};

// Empty when stb can read the font (its first face) for every codepoint of `used`; else what is wrong,
// without the file's name ("table 'hmtx' ends past the end of the file").
std::string CheckFontTables(std::span<const unsigned char> font, std::span<const CodepointRange> used);

}  // namespace oob
