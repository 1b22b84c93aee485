/*
 * Checks the first two Vorbis packets of a file, so that a decoder can rely on the lengths they
 * state. CheckVorbisHeaders draws packets in order from a Packets reader, which joins their
 * segments across pages, then tests the identification header itself and hands the comment header
 * to CheckComments. Pages are read just as far as these two packets reach, and their checksums are
 * not looked at here. The first problem found ends the check, and an empty string means there was
 * none.
 */
#include "platform/audio/VorbisHeaders.h"

#include <fmt/format.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace oob {
namespace {

constexpr std::size_t kPageHeaderBytes = 27;

std::uint32_t U32(std::span<const std::byte> b, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value |= std::to_integer<std::uint32_t>(b[at + i]) << (8 * i);
    return value;
}

unsigned U8(std::span<const std::byte> b, std::size_t at) { return std::to_integer<unsigned>(b[at]); }

// The first packets of the file, put together from the page segments of its one logical stream.
class Packets {
public:
    // Keeps a view, not a copy, so the bytes must outlive the reader.
    explicit Packets(std::span<const std::byte> bytes) : _bytes(bytes) {}

    // The next whole packet, or nothing with error set.
    std::optional<std::vector<std::byte>> Next(std::string& error) {
        // Collected into a copy because a packet may be spread over pages, with page headers in
        // between.
        std::vector<std::byte> packet;
        while (true) {
            // Both counters start at 0, so the first call opens the first page here. Later calls
            // go on within the current page until its segments are used up.
            if (_segment == _segmentCount && !NextPage(error)) return std::nullopt;
            const unsigned lacing = U8(_bytes, _pageAt + kPageHeaderBytes + _segment);
            ++_segment;
            if (_dataAt + lacing > _pageEnd) {
                error = fmt::format("the page at byte {} ends inside its segments", _pageAt);
                return std::nullopt;
            }
            packet.insert(packet.end(), _bytes.begin() + static_cast<std::ptrdiff_t>(_dataAt),
                          _bytes.begin() + static_cast<std::ptrdiff_t>(_dataAt + lacing));
            _dataAt += lacing;
            // A segment of 255 bytes means that the packet goes on, if need be on the next page; a
            // shorter one ends it. A packet of 600 bytes is stored as 255, 255, 90, and one of 510
            // as 255, 255, 0.
            if (lacing < 255) return packet;
        }
    }

private:
    bool NextPage(std::string& error) {
        // Pages lie back to back, so the next one starts where the last one's data ended.
        const std::size_t at = _pageAt == kNone ? 0 : _pageEnd;
        if (_bytes.size() - at < kPageHeaderBytes || std::memcmp(_bytes.data() + at, "OggS", 4) != 0) {
            error = fmt::format("expected an Ogg page (\"OggS\") at byte {}", at);
            return false;
        }
        if (U8(_bytes, at + 4) != 0) {
            error = fmt::format("the page at byte {} has Ogg version {}, expected 0", at, U8(_bytes, at + 4));
            return false;
        }
        const std::uint32_t serial = U32(_bytes, at + 14);
        // The first page has nothing to be compared with; it sets the serial that later pages must
        // match.
        if (_pageAt != kNone && serial != _serial) {
            error = fmt::format("the page at byte {} belongs to another stream: expected one stream", at);
            return false;
        }
        _serial = serial;
        _segmentCount = U8(_bytes, at + 26);
        std::size_t dataBytes = 0;
        // The segment table must lie inside the file before the loop below adds up its bytes.
        if (_bytes.size() - at - kPageHeaderBytes < _segmentCount) {
            error = fmt::format("the page at byte {} ends inside its segment table", at);
            return false;
        }
        for (std::size_t i = 0; i < _segmentCount; ++i) dataBytes += U8(_bytes, at + kPageHeaderBytes + i);
        _pageAt = at;
        _dataAt = at + kPageHeaderBytes + _segmentCount;
        _pageEnd = _dataAt + dataBytes;
        _segment = 0;
        // The fields already describe this page when the test fails, so a reader that has returned
        // an error must not be asked for more.
        if (_pageEnd > _bytes.size()) {
            error = fmt::format("the page at byte {} holds {} bytes, the file ends before", at, dataBytes);
            return false;
        }
        if (_segmentCount == 0) return NextPage(error);
        return true;
    }

    // The largest size_t, which cannot be the offset of a page, marks that no page has been read
    // yet.
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::span<const std::byte> _bytes;
    std::size_t _pageAt = kNone;
    std::size_t _pageEnd = 0;
    std::size_t _dataAt = 0;
    std::size_t _segment = 0;
    std::size_t _segmentCount = 0;
    std::uint32_t _serial = 0;
};

// A Vorbis header packet starts with its type byte and the six letters "vorbis". The size is
// tested first so that the reads stay inside a short packet.
bool IsHeader(const std::vector<std::byte>& packet, unsigned type) {
    return packet.size() >= 7 && U8(packet, 0) == type && std::memcmp(packet.data() + 1, "vorbis", 6) == 0;
}

// Every length of the comment header within its packet: the vendor, the count of comments, each comment.
std::string CheckComments(std::span<const std::byte> packet) {
    // Skips the 7 bytes that IsHeader matched. That check has to come first, as a shorter packet
    // would make the subtractions below wrap.
    std::size_t at = 7;
    // A length and the bytes it counts, both inside the packet.
    auto length = [&]() -> std::optional<std::uint32_t> {
        if (packet.size() - at < 4) return std::nullopt;
        const std::uint32_t value = U32(packet, at);
        at += 4;
        // Compares with what is left instead of adding value to at, so a huge length cannot
        // overflow the sum. Since at moves on by checked lengths, it stays within the packet.
        if (value > packet.size() - at) return std::nullopt;
        return value;
    };
    const auto vendor = length();
    if (!vendor) return fmt::format("the comment header's vendor length runs past its {} bytes", packet.size());
    at += *vendor;
    if (packet.size() - at < 4) return "the comment header ends before its comment count";
    const std::uint32_t count = U32(packet, at);
    at += 4;
    // A comment takes at least the 4 bytes of its own length, so 40 remaining bytes allow at most
    // 10. An impossible count is refused before the loop starts.
    if (count > (packet.size() - at) / 4)
        return fmt::format("the comment header counts {} comments in {} bytes", count, packet.size() - at);
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto comment = length();
        if (!comment) return fmt::format("comment {} runs past the end of the comment header", i);
        at += *comment;
    }
    // Bytes left over after the last comment are accepted.
    return {};
}

}  // namespace

std::string CheckVorbisHeaders(std::span<const std::byte> bytes, std::string_view name) {
    auto fail = [&](const std::string& what) { return fmt::format("{}: not an Ogg Vorbis file: {}", name, what); };
    Packets packets(bytes);
    std::string error;
    const auto identification = packets.Next(error);
    if (!identification) return fail(error);
    // The 30 bytes asked for also cover the reads below: the channel count at byte 11 and the rate
    // in bytes 12 to 15.
    if (!IsHeader(*identification, 1) || identification->size() < 30)
        return fail("does not start with a Vorbis identification page");
    if (U8(*identification, 11) == 0 || U32(*identification, 12) == 0)
        return fail(fmt::format("the identification header gives {} channels at {} Hz", U8(*identification, 11),
                                U32(*identification, 12)));
    // The reader keeps its place, so this call gives the second packet, whether it starts on the
    // same page or a new one.
    const auto comments = packets.Next(error);
    if (!comments) return fail(error);
    if (!IsHeader(*comments, 3)) return fail("expected the Vorbis comment header in the second packet");
    if (std::string problem = CheckComments(*comments); !problem.empty()) return fail(problem);
    return {};
}

}  // namespace oob
