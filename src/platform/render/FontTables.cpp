/*
 * Tests a font held in memory against the offsets and counts stb_truetype would follow, and
 * answers with an empty string or the reason for refusal. CheckFontTables builds a Checker, whose
 * Run goes through its stages in a fixed order and stops at the first failure. The directory stage
 * fills the map of tables, the metrics stage gives the glyph count and the 'loca' format, and the
 * character map, outline and kerning stages build on those. Bytes gives an empty optional past the
 * end, and dereferencing one is undefined, so a range test has to come before each unguarded
 * dereference.
 */
#include "platform/render/FontTables.h"

#include <fmt/format.h>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace oob {
namespace {

using u64 = std::uint64_t;

// Reads big-endian values, failing (rather than reading) past the end.
class Bytes {
public:
    explicit Bytes(std::span<const unsigned char> data) : _data(data) {}
    u64 Size() const { return _data.size(); }
    // Subtracts instead of adding, so a huge offset or length cannot wrap round: with 100 bytes,
    // at 98 and length 4 compares 4 with 2 and fails. The first test must stay first, as it keeps
    // the subtraction from going below zero. A length of 0 at the very end passes.
    bool Has(u64 at, u64 length) const { return at <= Size() && length <= Size() - at; }
    std::optional<unsigned> U8(u64 at) const {
        if (!Has(at, 1)) return std::nullopt;
        return _data[at];
    }
    std::optional<unsigned> U16(u64 at) const {
        if (!Has(at, 2)) return std::nullopt;
        // The high byte comes first: 0x01 0x02 gives 258. The value is unsigned, so a signed field
        // has to be converted by the caller, as Outline does with the contour count.
        return unsigned(_data[at]) << 8 | _data[at + 1];
    }
    std::optional<u64> U32(u64 at) const {
        if (!Has(at, 4)) return std::nullopt;
        return u64(_data[at]) << 24 | u64(_data[at + 1]) << 16 | u64(_data[at + 2]) << 8 | _data[at + 3];
    }

private:
    std::span<const unsigned char> _data;
};

// The offset counts from the start of the file for a table of the directory, but from the start of
// 'glyf' for what Glyph returns.
struct Table {
    u64 offset = 0, length = 0;
};

// Composites at depths 0 to 7 may have parts, and a simple glyph may still stand at depth 8. A
// glyph that names itself as a part reaches depth 8 and is refused there, so the recursion ends.
constexpr int kMaxCompositeDepth = 8;

class Checker {
public:
    Checker(std::span<const unsigned char> font, std::span<const CodepointRange> used)
        : _b(font), _used(used) {}

    // The order matters: Directory proves that the required tables exist, Metrics sets _glyphs and
    // _longLoca, and CharacterMap and Glyphs use both results. The && chain stops at the first
    // failure, so _problem holds that stage's message.
    std::string Run() {
        if (!Directory() || !Metrics() || !CharacterMap() || !Glyphs() || !Kerning() || !PairPositions())
            return _problem;
        return {};
    }

private:
    // Returns false in every case, so a stage can record its reason and leave in one statement.
    bool Fail(std::string problem) {
        _problem = std::move(problem);
        return false;
    }
    const Table* Find(const char* tag) const {
        auto it = _tables.find(tag);
        return it == _tables.end() ? nullptr : &it->second;
    }
    // A read of `length` bytes at `at` within the table, or a refusal naming it.
    bool Within(const Table& table, const char* tag, u64 at, u64 length) {
        // Compares with the table's length only. That also bounds the read within the file,
        // because Directory has already refused a table that ends past it. `at` counts from the
        // table's start, not the file's.
        if (at <= table.length && length <= table.length - at) return true;
        return Fail(fmt::format("table '{}' is too short for what it holds ({} bytes)", tag, table.length));
    }

    bool Directory() {
        const auto tag = _b.U32(0);
        if (!tag) return Fail("too short to be a font");
        if (*tag == 0x74746366) {  // 'ttcf': a collection, whose first face is used
            const auto version = _b.U32(4), count = _b.U32(8), first = _b.U32(12);
            // Testing `first` is enough for all three values: it is the furthest of them, so when
            // bytes 12 to 15 can be read, those at 4 and 8 can be too.
            if (!first || (*version != 0x00010000 && *version != 0x00020000) || *count == 0)
                return Fail("a damaged font collection header");
            _start = *first;
        }
        // For a single font _start is still 0 and this reads the same tag again; for a collection
        // it reads the tag of the first face.
        const auto face = _b.U32(_start);
        if (!face) return Fail("the font's offset table lies past the end of the file");
        if (*face == 0x4F54544F) return Fail("PostScript (CFF) outlines; only TrueType outlines are read");
        if (*face != 0x00010000 && *face != 0x74727565 && *face != 0x31000000)
            return Fail("not a TrueType font");
        const auto tables = _b.U16(_start + 4);
        // Covers the 12 byte header and all the 16 byte records at once, which is what lets the
        // loop below dereference its reads without a test. Ten tables need 172 bytes from _start.
        if (!tables || !_b.Has(_start + 12, u64(*tables) * 16))
            return Fail("the table directory ends past the end of the file");
        for (unsigned i = 0; i < *tables; ++i) {
            const u64 record = _start + 12 + u64(i) * 16;
            const u64 raw = *_b.U32(record);
            const std::string name = {char(raw >> 24), char(raw >> 16 & 0xFF), char(raw >> 8 & 0xFF), char(raw & 0xFF)};
            // Table offsets count from the start of the file even within a collection, so _start
            // is not added. The checksum at record + 4 is not looked at.
            const Table table{*_b.U32(record + 8), *_b.U32(record + 12)};
            // Applies to every table listed, also to those no later stage reads.
            if (!_b.Has(table.offset, table.length))
                return Fail(fmt::format("table '{}' ends past the end of the file", name));
            _tables.emplace(name, table);  // stb takes the first of a repeated tag, and so do we
        }
        // Later stages dereference Find for these names without a null test, so a table they come
        // to need in that way must be added here. 'kern' and 'GPOS' are optional and tested where
        // they are used.
        for (const char* needed : {"cmap", "head", "hhea", "hmtx", "maxp", "loca", "glyf"})
            if (!Find(needed)) return Fail(fmt::format("no '{}' table", needed));
        return true;
    }

    bool Metrics() {
        const Table& head = *Find("head");
        const Table& hhea = *Find("hhea");
        const Table& maxp = *Find("maxp");
        const Table& hmtx = *Find("hmtx");
        const Table& loca = *Find("loca");
        if (!Within(head, "head", 0, 54) || !Within(hhea, "hhea", 0, 36) || !Within(maxp, "maxp", 0, 6))
            return false;
        // Here and below, the dereferences rest on the three length tests above: the last field
        // read from 'head' ends at byte 52 of 54, and that of 'hhea' at 36 of 36.
        const unsigned unitsPerEm = *_b.U16(head.offset + 18);
        if (unitsPerEm < 16 || unitsPerEm > 16384)
            return Fail(fmt::format("'head' gives {} units an em, not 16 to 16384", unitsPerEm));
        _longLoca = *_b.U16(head.offset + 50);
        if (_longLoca > 1) return Fail(fmt::format("'head' gives an unknown 'loca' format {}", _longLoca));
        _glyphs = *_b.U16(maxp.offset + 4);
        if (_glyphs == 0) return Fail("'maxp' counts no glyphs");
        const unsigned longMetrics = *_b.U16(hhea.offset + 34);
        if (longMetrics == 0 || longMetrics > _glyphs)
            return Fail(fmt::format("'hhea' gives {} full metrics for {} glyphs", longMetrics, _glyphs));
        // The first longMetrics glyphs have an advance and a side bearing, 4 bytes; the rest have
        // a bearing only, 2 bytes. With 3 glyphs and 1 full metric that is 4 + 4 = 8 bytes. The
        // test above keeps the subtraction from wrapping.
        if (!Within(hmtx, "hmtx", 0, u64(longMetrics) * 4 + u64(_glyphs - longMetrics) * 2)) return false;
        // One entry more than there are glyphs, since a glyph's end is the next entry's value.
        // Glyph relies on this when it reads the entry after the last glyph's.
        if (!Within(loca, "loca", 0, (u64(_glyphs) + 1) * (_longLoca ? 4 : 2))) return false;
        return true;
    }

    // The subtable stb picks: the last Windows Unicode (3,1 or 3,10) or Unicode (0,*) one.
    bool CharacterMap() {
        const Table& cmap = *Find("cmap");
        if (!Within(cmap, "cmap", 0, 4)) return false;
        const unsigned count = *_b.U16(cmap.offset + 2);
        if (!Within(cmap, "cmap", 4, u64(count) * 8)) return false;
        std::optional<u64> chosen;
        for (unsigned i = 0; i < count; ++i) {
            const u64 record = cmap.offset + 4 + u64(i) * 8;
            const unsigned platform = *_b.U16(record), encoding = *_b.U16(record + 2);
            if ((platform == 3 && (encoding == 1 || encoding == 10)) || platform == 0)
                chosen = *_b.U32(record + 4);
        }
        if (!chosen) return Fail("'cmap' has no Unicode character map");
        const u64 map = cmap.offset + *chosen;
        if (!Within(cmap, "cmap", *chosen, 4)) return false;
        const unsigned format = *_b.U16(map);
        switch (format) {
            case 0: {
                const unsigned length = *_b.U16(map + 2);
                // The 6 byte header is required even when the stated length is smaller; GlyphOf
                // then finds no glyph in the map.
                if (!Within(cmap, "cmap", *chosen, std::max(length, 6u))) return false;
                break;
            }
            case 4:
                if (!Segments(cmap, *chosen)) return false;
                break;
            case 6: {
                if (!Within(cmap, "cmap", *chosen, 10)) return false;
                if (!Within(cmap, "cmap", *chosen, 10 + u64(*_b.U16(map + 8)) * 2)) return false;
                break;
            }
            case 12:
            case 13: {
                if (!Within(cmap, "cmap", *chosen, 16)) return false;
                // The group count is a full 32 bits, but the arithmetic is in 64, so 12 bytes for
                // each group cannot overflow.
                if (!Within(cmap, "cmap", *chosen, 16 + *_b.U32(map + 12) * 12)) return false;
                break;
            }
            default:
                return Fail(fmt::format("'cmap' uses character map format {}, which is not read", format));
        }
        // GlyphOf reads _map and _format, so they are set only once the subtable's extent has been
        // tested, and before the loop that calls it.
        _map = map;
        _format = format;
        for (const CodepointRange& range : _used)
            for (int k = 0; k < range.count; ++k) {
                const unsigned glyph = GlyphOf(range.first + char32_t(k));
                // A codepoint the font lacks gives glyph 0, which passes because Metrics refuses a
                // font without glyphs. Only the codepoints in _used are looked up; a mapping
                // outside them is not tested.
                if (glyph >= _glyphs)
                    return Fail(fmt::format("'cmap' maps U+{:04X} to glyph {}, past the {} glyphs",
                                            unsigned(range.first) + unsigned(k), glyph, _glyphs));
            }
        return true;
    }

    // Format 4: the binary search stb runs is only sound with the header its segment count implies.
    bool Segments(const Table& cmap, u64 at) {
        if (!Within(cmap, "cmap", at, 14)) return false;
        const u64 map = cmap.offset + at;
        const unsigned segments = *_b.U16(map + 6) / 2;
        if (segments == 0) return Fail("'cmap' format 4 has no segments");
        unsigned range = 2;
        unsigned selector = 0;
        // Ends with twice the largest power of two not above the segment count. For 5 segments
        // range goes 2, 4, 8 and selector ends at 2, so the header must hold 8, 2 and 10 - 8 = 2.
        while (range * 2 <= segments * 2) {
            range *= 2;
            ++selector;
        }
        if (*_b.U16(map + 8) != range || *_b.U16(map + 10) != selector || *_b.U16(map + 12) != segments * 2 - range)
            return Fail("'cmap' format 4 has a search header that does not fit its segment count");
        // The 14 byte header and 2 bytes of padding, then four arrays of 2 bytes a segment: ends,
        // starts, deltas and range offsets.
        if (!Within(cmap, "cmap", at, 16 + u64(segments) * 8)) return false;
        for (unsigned s = 0; s < segments; ++s) {
            const unsigned end = *_b.U16(map + 14 + u64(s) * 2);
            const unsigned start = *_b.U16(map + 16 + u64(segments) * 2 + u64(s) * 2);
            const u64 rangeAt = map + 16 + u64(segments) * 6 + u64(s) * 2;
            const unsigned offset = *_b.U16(rangeAt);
            if (s > 0 && end <= *_b.U16(map + 14 + u64(s - 1) * 2))
                return Fail("'cmap' format 4 segments are not in increasing order");
            // With offset 0 the glyph comes from the delta alone, and with start past end no
            // codepoint falls in the segment, so neither leads to a further read.
            if (offset == 0 || start > end) continue;
            // The offset counts from its own place in the array, and the glyph indices it leads to
            // need not lie in the segment arrays. A segment from 65 to 90 needs 26 indices, or 52
            // bytes. The bound here is the file's end.
            if (!_b.Has(rangeAt + offset, (u64(end - start) + 1) * 2))
                return Fail(fmt::format("'cmap' format 4 segment {} reads past the end of the file", s));
        }
        return true;
    }

    // What stb's glyph look-up returns, on the checked map.
    unsigned GlyphOf(char32_t c) const {
        const u64 m = _map;
        switch (_format) {
            case 0: {
                const unsigned length = *_b.U16(m + 2);
                return c + 6 < length ? *_b.U8(m + 6 + c) : 0;
            }
            case 6: {
                const unsigned first = *_b.U16(m + 6), count = *_b.U16(m + 8);
                return c >= first && c < first + count ? *_b.U16(m + 10 + u64(c - first) * 2) : 0;
            }
            case 4: {
                if (c > 0xFFFF) return 0;
                const unsigned segments = *_b.U16(m + 6) / 2;
                for (unsigned s = 0; s < segments; ++s) {
                    const unsigned end = *_b.U16(m + 14 + u64(s) * 2);
                    // The first segment whose end is not below c is the only candidate, because
                    // Segments has made sure that the ends strictly increase. A plain scan
                    // therefore lands on the segment a binary search would find.
                    if (c > end) continue;
                    const unsigned start = *_b.U16(m + 16 + u64(segments) * 2 + u64(s) * 2);
                    if (c < start) return 0;
                    const u64 rangeAt = m + 16 + u64(segments) * 6 + u64(s) * 2;
                    const unsigned offset = *_b.U16(rangeAt);
                    // The sum wraps at 65536, which is how a delta lowers a codepoint: 65 with
                    // delta 65508 gives 65573, and so glyph 37.
                    if (offset == 0) return (c + *_b.U16(m + 16 + u64(segments) * 4 + u64(s) * 2)) & 0xFFFF;
                    return *_b.U16(rangeAt + offset + u64(c - start) * 2);
                }
                return 0;
            }
            default: {  // 12 and 13
                const u64 groups = *_b.U32(m + 12);
                for (u64 g = 0; g < groups; ++g) {
                    const u64 group = m + 16 + g * 12;
                    const u64 first = *_b.U32(group), last = *_b.U32(group + 4), glyph = *_b.U32(group + 8);
                    if (c < first || c > last) continue;
                    const u64 index = _format == 12 ? glyph + (c - first) : glyph;
                    // Clamped rather than cut to 32 bits, since a cut could turn an index far too
                    // large into a small one that passes the glyph count test in CharacterMap.
                    return index > 0xFFFFFFFFu ? 0xFFFFFFFFu : unsigned(index);
                }
                return 0;
            }
        }
    }

    std::optional<Table> Glyph(unsigned glyph) const {
        const Table& loca = *Find("loca");
        const u64 at = loca.offset + u64(glyph) * (_longLoca ? 4 : 2);
        // The short format stores half the byte offset: an entry of 50 means byte 100.
        const u64 from = _longLoca ? *_b.U32(at) : u64(*_b.U16(at)) * 2;
        const u64 to = _longLoca ? *_b.U32(at + 4) : u64(*_b.U16(at + 2)) * 2;
        // Empty when the entries run backwards, since the length below would otherwise wrap to a
        // huge number.
        if (from > to) return std::nullopt;
        return Table{from, to - from};
    }

    bool Glyphs() {
        const Table& glyf = *Find("glyf");
        for (unsigned g = 0; g < _glyphs; ++g) {
            const auto glyph = Glyph(g);
            if (!glyph || glyph->offset > glyf.length || glyph->length > glyf.length - glyph->offset)
                return Fail(fmt::format("'loca' places glyph {} outside 'glyf'", g));
            if (!Outline(g, 0)) return false;
        }
        return true;
    }

    // The bytes stb reads for one glyph's outline lie within the glyph's own data.
    bool Outline(unsigned g, int depth) {
        const Table& glyf = *Find("glyf");
        const Table glyph = *Glyph(g);
        if (glyph.length == 0) return true;  // empty, as a space is
        const u64 at = glyf.offset + glyph.offset;
        const auto fail = [&](const char* what) { return Fail(fmt::format("glyph {}: {}", g, what)); };
        if (glyph.length < 10) return fail("shorter than its header");
        const int contours = std::int16_t(*_b.U16(at));
        u64 used = 10;
        const auto take = [&](u64 bytes) {
            // `used` starts at 10 and never passes glyph.length, so the subtraction cannot wrap.
            // Every successful take moves it on, which is why the reads below look back from at +
            // used.
            if (bytes > glyph.length - used) return false;
            used += bytes;
            return true;
        };
        if (contours > 0) {
            // Two bytes for each contour's last point, and two for the length of the instructions
            // that follow.
            if (!take(u64(contours) * 2 + 2)) return fail("its contour ends run past its data");
            unsigned previous = 0;
            for (int c = 0; c < contours; ++c) {
                const unsigned end = *_b.U16(at + 10 + u64(c) * 2);
                if (c > 0 && end <= previous) return fail("contour ends that do not increase");
                previous = end;
            }
            const unsigned points = previous + 1;
            if (!take(*_b.U16(at + 10 + u64(contours) * 2))) return fail("its instructions run past its data");
            std::vector<unsigned> flags(points);
            for (unsigned i = 0; i < points;) {
                if (!take(1)) return fail("its flags run past its data");
                const unsigned flag = *_b.U8(at + used - 1);
                unsigned repeat = 1;
                if (flag & 8) {
                    if (!take(1)) return fail("its flags run past its data");
                    repeat += *_b.U8(at + used - 1);
                }
                // A repeat count may run past the last point; the surplus is dropped, so flags is
                // never written beyond its size.
                for (unsigned r = 0; r < repeat && i < points; ++r) flags[i++] = flag;
            }
            // stb starts a contour that begins off the curve from its next point, and for the last
            // point of the glyph that is one past the points it holds.
            const unsigned lastStart = contours > 1 ? *_b.U16(at + 10 + u64(contours - 2) * 2) + 1 : 0;
            // With contour ends 3 and 4 there are 5 points and lastStart is 4, so the last contour
            // is point 4 alone, and it passes only if on the curve. An earlier contour needs no
            // such test, as the next contour's points follow it.
            if (lastStart == points - 1 && !(flags[points - 1] & 1))
                return fail("its last contour is a single point off the curve");
            u64 coordinates = 0;
            for (unsigned flag : flags) {
                // The first line counts x and the second y: one byte for a short step, none for a
                // repeated coordinate, two otherwise. A point with flag 1 takes 4 bytes, one with
                // flag 34 takes 1.
                coordinates += (flag & 2) ? 1 : (flag & 16) ? 0 : 2;
                coordinates += (flag & 4) ? 1 : (flag & 32) ? 0 : 2;
            }
            if (!take(coordinates)) return fail("its points run past its data");
            return true;
        }
        if (contours == 0) return true;
        // A composite: stb follows each part at once, so a loop of parts would never end.
        if (depth >= kMaxCompositeDepth) return fail("composite glyphs nested too deep, or in a loop");
        // Each turn takes at least 6 bytes of the glyph's data, so the loop ends even if every
        // part claims that another follows.
        for (bool more = true; more;) {
            if (!take(4)) return fail("its parts run past its data");
            const unsigned flags = *_b.U16(at + used - 4), part = *_b.U16(at + used - 2);
            if (!(flags & 2)) return fail("a part placed by matching points, which is not read");
            if (!take((flags & 1) ? 4 : 2)) return fail("its parts run past its data");
            // The first of the three bits that is set decides: one scale, separate x and y scales,
            // or a full two by two matrix, at 2 bytes a number.
            const u64 scale = (flags & 8) ? 2 : (flags & 64) ? 4 : (flags & 128) ? 8 : 0;
            if (!take(scale)) return fail("its parts run past its data");
            if (part >= _glyphs) return fail("a part that is no glyph of the font");
            if (!Outline(part, depth + 1)) return false;
            more = flags & 32;
        }
        return true;
    }

    // The old kerning table, as stb reads it: the first subtable's pairs.
    bool Kerning() {
        const Table* kern = Find("kern");
        if (!kern) return true;
        if (!Within(*kern, "kern", 0, 4)) return false;
        // No subtables, or below a first subtable of another kind, is accepted: there are no pairs
        // to read, so nothing further needs testing.
        if (*_b.U16(kern->offset + 2) < 1) return true;
        if (!Within(*kern, "kern", 0, 18)) return false;
        if (*_b.U16(kern->offset + 8) != 1) return true;
        return Within(*kern, "kern", 18, u64(*_b.U16(kern->offset + 10)) * 6);
    }

    // Pair adjustments (lookup type 2) in the layout stb reads for kerning.
    bool PairPositions() {
        const Table* gpos = Find("GPOS");
        if (!gpos) return true;
        const u64 g = gpos->offset;
        if (!Within(*gpos, "GPOS", 0, 10)) return false;
        if (*_b.U16(g) != 1 || *_b.U16(g + 2) != 0) return true;
        const u64 list = *_b.U16(g + 8);
        if (!Within(*gpos, "GPOS", list, 2)) return false;
        const unsigned lookups = *_b.U16(g + list);
        if (!Within(*gpos, "GPOS", list + 2, u64(lookups) * 2)) return false;
        for (unsigned i = 0; i < lookups; ++i) {
            // Offsets are kept relative to 'GPOS' so that Within can test them; g is added only
            // for the read itself.
            const u64 lookup = list + *_b.U16(g + list + 2 + u64(i) * 2);
            if (!Within(*gpos, "GPOS", lookup, 6)) return false;
            if (*_b.U16(g + lookup) != 2) continue;
            const unsigned subtables = *_b.U16(g + lookup + 4);
            if (!Within(*gpos, "GPOS", lookup + 6, u64(subtables) * 2)) return false;
            for (unsigned s = 0; s < subtables; ++s)
                if (!PairSubtable(*gpos, lookup + *_b.U16(g + lookup + 6 + u64(s) * 2))) return false;
        }
        return true;
    }

    bool PairSubtable(const Table& gpos, u64 table) {
        const u64 g = gpos.offset;
        if (!Within(gpos, "GPOS", table, 10)) return false;
        const unsigned format = *_b.U16(g + table);
        if (format == 2 && !Within(gpos, "GPOS", table, 16)) return false;
        const u64 coverage = table + *_b.U16(g + table + 2);
        if (!Within(gpos, "GPOS", coverage, 4)) return false;
        const unsigned coverageFormat = *_b.U16(g + coverage), entries = *_b.U16(g + coverage + 2);
        if (coverageFormat == 1 && !Within(gpos, "GPOS", coverage + 4, u64(entries) * 2)) return false;
        if (coverageFormat == 2 && !Within(gpos, "GPOS", coverage + 4, u64(entries) * 6)) return false;
        if (coverageFormat != 1 && coverageFormat != 2) return true;  // stb finds nothing in it
        // Other value formats are passed over. This test is what fixes the sizes below: a pair is
        // a glyph and one value, 4 bytes, and a class entry is one value, 2 bytes.
        if (*_b.U16(g + table + 4) != 4 || *_b.U16(g + table + 6) != 0) return true;
        if (format == 1) {
            const unsigned sets = *_b.U16(g + table + 8);
            if (!Within(gpos, "GPOS", table + 10, u64(sets) * 2)) return false;
            // A covered glyph's index may pass the set count before stb looks at it: each index the
            // coverage can give must be readable.
            const u64 reachable = std::max<u64>(sets, CoverageSize(coverage, coverageFormat, entries));
            if (!Within(gpos, "GPOS", table + 10, reachable * 2)) return false;
            // stb reads the pair count of whatever set an index points at before it compares the index
            // with the set count: every reachable one must be readable, the real ones in full.
            for (u64 k = 0; k < reachable; ++k) {
                const u64 pairs = table + *_b.U16(g + table + 10 + k * 2);
                if (!Within(gpos, "GPOS", pairs, 2)) return false;
                if (k < sets && !Within(gpos, "GPOS", pairs + 2, u64(*_b.U16(g + pairs)) * 4)) return false;
            }
        } else if (format == 2) {
            // The class tables of the first and the second glyph. Format 1 lists a class for each
            // glyph in a run, 2 bytes each; format 2 lists ranges of 6 bytes.
            for (u64 classes : {table + *_b.U16(g + table + 8), table + *_b.U16(g + table + 10)}) {
                if (!Within(gpos, "GPOS", classes, 4)) return false;
                const unsigned classFormat = *_b.U16(g + classes);
                if (classFormat == 1) {
                    if (!Within(gpos, "GPOS", classes, 6)) return false;
                    if (!Within(gpos, "GPOS", classes + 6, u64(*_b.U16(g + classes + 4)) * 2)) return false;
                } else if (classFormat == 2) {
                    if (!Within(gpos, "GPOS", classes + 4, u64(*_b.U16(g + classes + 2)) * 6)) return false;
                }
            }
            const u64 first = *_b.U16(g + table + 12), second = *_b.U16(g + table + 14);
            // One value for each pairing of a first class with a second: 10 by 20 classes take 400
            // bytes.
            if (!Within(gpos, "GPOS", table + 16, first * second * 2)) return false;
        }
        return true;
    }

    // How many indices a coverage table can give.
    u64 CoverageSize(u64 coverage, unsigned format, unsigned entries) const {
        if (format == 1) return entries;
        u64 most = 0;
        const u64 g = Find("GPOS")->offset;
        for (unsigned r = 0; r < entries; ++r) {
            const u64 range = g + coverage + 4 + u64(r) * 6;
            const unsigned start = *_b.U16(range), end = *_b.U16(range + 2), index = *_b.U16(range + 4);
            // A range of glyphs 10 to 14 with first index 3 gives indices 3 to 7, so the size is 3
            // + 4 + 1 = 8. Ranges need not be in order, hence the maximum; one that runs backwards
            // covers nothing.
            if (end >= start) most = std::max<u64>(most, u64(index) + (end - start) + 1);
        }
        return most;
    }

    Bytes _b;
    std::span<const CodepointRange> _used;
    std::string _problem;
    u64 _start = 0;
    std::map<std::string, Table> _tables;
    unsigned _longLoca = 0, _glyphs = 0, _format = 0;
    u64 _map = 0;
};

}  // namespace

// The Checker only borrows both spans and lives no longer than this call. An empty span is refused
// as too short.
std::string CheckFontTables(std::span<const unsigned char> font, std::span<const CodepointRange> used) {
    return Checker(font, used).Run();
}

}  // namespace oob
