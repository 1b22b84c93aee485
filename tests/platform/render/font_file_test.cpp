// Font files damaged where stb_truetype would read outside them: each is refused with what is wrong
// before stb sees it, and the text every label draws still lays out with the fonts that pass.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include "platform/render/Font.h"

namespace oob {
namespace {

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

unsigned Get16(const std::string& b, std::size_t at) { return unsigned(std::uint8_t(b[at])) << 8 | std::uint8_t(b[at + 1]); }
std::uint32_t Get32(const std::string& b, std::size_t at) { return Get16(b, at) << 16 | Get16(b, at + 2); }
void Put16(std::string& b, std::size_t at, unsigned v) {
    b[at] = char(v >> 8);
    b[at + 1] = char(v);
}
void Put32(std::string& b, std::size_t at, std::uint32_t v) {
    Put16(b, at, v >> 16);
    Put16(b, at + 2, v & 0xFFFF);
}

struct Record {
    std::size_t at;  // of the directory entry
    std::uint32_t offset, length;
};

std::map<std::string, Record> Tables(const std::string& font) {
    std::map<std::string, Record> tables;
    for (unsigned i = 0; i < Get16(font, 4); ++i) {
        const std::size_t at = 12 + std::size_t(i) * 16;
        tables[font.substr(at, 4)] = {at, Get32(font, at + 8), Get32(font, at + 12)};
    }
    return tables;
}

// Where the outline of the glyph that 'H' maps to starts, through the font's own cmap: 'H' is the
// first glyph the interface measures (the cap height).
struct Glyph {
    unsigned index;
    std::size_t at;
};
Glyph GlyphOfH(const std::string& font) {
    const auto tables = Tables(font);
    const std::uint32_t cmap = tables.at("cmap").offset;
    std::uint32_t map = 0;
    for (unsigned i = 0; i < Get16(font, cmap + 2); ++i)
        if (Get16(font, cmap + 4 + i * 8) == 3 && Get16(font, cmap + 6 + i * 8) == 1)
            map = cmap + Get32(font, cmap + 8 + i * 8);
    const unsigned segments = Get16(font, map + 6) / 2;
    unsigned glyph = 0;
    for (unsigned s = 0; s < segments; ++s) {
        const unsigned end = Get16(font, map + 14 + s * 2), start = Get16(font, map + 16 + segments * 2 + s * 2);
        if ('H' < start || 'H' > end) continue;
        const unsigned delta = Get16(font, map + 16 + segments * 4 + s * 2);
        const unsigned range = Get16(font, map + 16 + segments * 6 + s * 2);
        const std::size_t rangeAt = map + 16 + segments * 6 + s * 2;
        glyph = range == 0 ? ('H' + delta) & 0xFFFF : Get16(font, rangeAt + range + ('H' - start) * 2);
        break;
    }
    const bool longLoca = Get16(font, tables.at("head").offset + 50) == 1;
    const std::uint32_t loca = tables.at("loca").offset;
    const std::uint32_t from = longLoca ? Get32(font, loca + glyph * 4) : Get16(font, loca + glyph * 2) * 2u;
    return {glyph, tables.at("glyf").offset + from};
}

TEST(FontFile, RefusesWhatStbWouldReadOutsideTheFile) {
    const std::string shipped = Read(Font::DefaultPath());
    const auto tables = Tables(shipped);
    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
        const char* says;
    } cases[] = {
        {"cut inside the table directory", [](std::string& f) { f.resize(300); }, "the table directory ends"},
        {"cut in half", [](std::string& f) { f.resize(f.size() / 2); }, "ends past the end of the file"},
        {"a table placed past the end",
         [&](std::string& f) { Put32(f, tables.at("loca").at + 8, std::uint32_t(f.size())); },
         "table 'loca' ends past the end"},
        {"no full metric at all",
         [&](std::string& f) { Put16(f, tables.at("hhea").offset + 34, 0); }, "full metrics"},
        {"zero units an em", [&](std::string& f) { Put16(f, tables.at("head").offset + 18, 0); }, "units an em"},
        {"more glyphs than 'loca' places",
         [&](std::string& f) { Put16(f, tables.at("maxp").offset + 4, 0xFFFF); }, "is too short"},
        {"no character map stb reads",
         [&](std::string& f) {
             const std::uint32_t cmap = tables.at("cmap").offset;
             for (unsigned i = 0; i < Get16(f, cmap + 2); ++i) Put16(f, cmap + 4 + i * 8, 7);
         },
         "no Unicode character map"},
        {"the glyph of H made a part of itself",
         [&](std::string& f) {
             const Glyph h = GlyphOfH(f);
             // numberOfContours -1, then one part: placed by x and y, no more parts, this very glyph.
             Put16(f, h.at, 0xFFFF);
             Put16(f, h.at + 10, 0x0002);
             Put16(f, h.at + 12, h.index);
         },
         "in a loop"},
        // stb starts such a contour from the point after it: one past the glyph's points (found by
        // the font fuzz target as a heap overflow in stbtt_GetGlyphShape).
        {"the glyph of H one point off the curve",
         [&](std::string& f) {
             const Glyph h = GlyphOfH(f);
             Put16(f, h.at, 1);           // one contour
             Put16(f, h.at + 10, 0);      // that ends at point 0
             Put16(f, h.at + 12, 0);      // no instructions
             f[h.at + 14] = 0;            // off the curve, x and y as two bytes each
             Put32(f, h.at + 15, 0);
         },
         "a single point off the curve"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string font = shipped;
        c.damage(font);
        std::string error;
        EXPECT_FALSE(Font::FromBytes(font, "damaged.ttf", &error));
        EXPECT_EQ(error.rfind("damaged.ttf: not a usable TrueType font: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST(FontFile, TheShippedFontsPassAndLayOut) {
    for (const char* name : {"DejaVuSans-Bold.ttf", "DejaVuSans.ttf", "DejaVuSansMono.ttf", "DejaVuSerif.ttf"}) {
        SCOPED_TRACE(name);
        std::string error;
        const auto font = Font::FromFile(std::string("/usr/share/fonts/truetype/dejavu/") + name, &error);
        ASSERT_TRUE(font) << error;
        const TextRun runs[] = {TextRun::Text("LEVEL 10 \xE2\x82\xAC 1,250")};
        EXPECT_GT(font->Measure(runs, 32).x, 0.0f);
    }
}

}  // namespace
}  // namespace oob
