/*
 * Turns the bytes of an Ogg Vorbis file into an OggFile that can be streamed, or decodes them
 * whole into float samples. ParseOggFile sends the bytes through three stages, and the first to
 * fail supplies the error: CheckPages walks the container, CheckVorbisHeaders tests the header
 * packets, and a trial OggDecoder reports channels, rate and length. Decode then opens a second
 * decoder on the same shared bytes and reads all the frames. The CRC table is the one thing kept
 * between calls.
 */
#include "platform/audio/Ogg.h"

#include "platform/audio/OggDecoder.h"
#include "platform/audio/VorbisHeaders.h"
#include "platform/core/InputFile.h"

#include <fmt/format.h>

#include <array>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

namespace oob {
namespace {

// The fixed part of a page header. Its last byte, 26, counts the segment-size bytes that follow
// it.
constexpr std::size_t kPageHeader = 27;
constexpr unsigned kFlagFirst = 0x02;
constexpr unsigned kFlagLast = 0x04;
constexpr int kMaxSampleRate = 1'000'000;

// Ogg's CRC-32: polynomial 0x04C11DB7, not reflected, starting from 0.
const std::array<std::uint32_t, 256>& CrcTable() {
    // Built on the first call; C++ makes the initialisation of a local static thread-safe. Entry i
    // is what byte i leaves after eight shifts: entry 1 starts as 0x01000000, reaches 0x80000000
    // after seven, and the eighth pushes that bit out and leaves 0x04C11DB7.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t r = i << 24;
            for (int bit = 0; bit < 8; ++bit) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    return table;
}

// Little-endian, put together byte by byte so that neither alignment nor the host's byte order
// matters: 01 02 00 00 gives 513. The caller makes sure that four bytes are there.
std::uint32_t U32(const unsigned char* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

std::string Start(const unsigned char* at, std::size_t available) {
    std::string shown;
    for (std::size_t i = 0; i < std::min<std::size_t>(4, available); ++i)
        shown += fmt::format("{}{:02X}", i ? " " : "", at[i]);
    return shown.empty() ? "nothing" : "bytes " + shown;
}

// Walks the pages; empty when the stream is whole, else what is wrong and where.
std::string CheckPages(const std::string& file) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
    const std::size_t size = file.size();
    std::size_t at = 0;
    std::uint32_t serial = 0;
    std::uint32_t sequence = 0;
    // The loop ends by returning. Each pass that goes on moves at forward by at least the 27
    // header bytes, so it cannot stall.
    for (std::size_t page = 0;; ++page) {
        // An empty file also has at == size, but on page 0 it falls through to the next test and
        // is reported as not being an Ogg file.
        if (at == size && page > 0) return "ends without its last page (truncated?)";
        const std::string where = fmt::format("page {} at byte {}", page, at);
        // The size test must come first, since it keeps memcmp and the fixed header reads inside
        // the file. A page's length is checked before at moves past it, so size - at cannot wrap.
        if (size - at < kPageHeader || std::memcmp(bytes + at, "OggS", 4) != 0) {
            if (page == 0)
                return fmt::format("not an Ogg file: expected \"OggS\" at the start, got {}",
                                   Start(bytes, size));
            return fmt::format("{}: expected \"OggS\", got {}", where, Start(bytes + at, size - at));
        }
        const unsigned char* header = bytes + at;
        if (header[4] != 0) return fmt::format("{}: expected Ogg version 0, got {}", where, header[4]);
        const unsigned flags = header[5];
        const std::size_t segments = header[26];
        if (size - at < kPageHeader + segments) return where + ": ends inside the page header (truncated?)";
        // The body is as long as its segment sizes add up to: two segments of 255 and 10 bytes
        // make 265, and the page 27 + 2 + 265 = 294 bytes. With at most 255 segments of 255 bytes
        // the sum stays small.
        std::size_t body = 0;
        for (std::size_t i = 0; i < segments; ++i) body += header[kPageHeader + i];
        const std::size_t length = kPageHeader + segments + body;
        if (size - at < length)
            return fmt::format("{}: expected {} bytes, got {} (truncated?)", where, length, size - at);
        // Tested before the serial and page number are used, so a damaged header is reported as
        // damage and not as a second stream or a missing page.
        if (OggPageChecksum(header, length) != U32(header + 22))
            return where + ": checksum mismatch (the file is damaged)";
        const std::uint32_t pageSerial = U32(header + 14);
        const std::uint32_t pageSequence = U32(header + 18);
        if (page == 0) {
            if (!(flags & kFlagFirst)) return where + ": expected the first page of a stream";
            serial = pageSerial;
        } else {
            if (pageSerial != serial || (flags & kFlagFirst))
                return where +
                       ": expected one Ogg stream, got a second (multiplexed files are not supported)";
            // Counting goes on from whatever number the first page carries; that number need not
            // be 0.
            if (pageSequence != sequence + 1)
                return fmt::format("{}: expected page number {}, got {} (pages are missing)", where,
                                   sequence + 1, pageSequence);
        }
        sequence = pageSequence;
        at += length;
        if (flags & kFlagLast) {
            // The page flagged last must end exactly at the end of the file. What follows it is
            // either another stream or stray bytes, and each gets its own message.
            if (at == size) return {};
            if (size - at >= 4 && std::memcmp(bytes + at, "OggS", 4) == 0)
                return fmt::format(
                    "expected one Ogg stream, got a second after byte {} (chained files are not supported)",
                    at);
            return fmt::format("{} bytes after the stream's last page", size - at);
        }
    }
}

OggFile Fail(std::string_view name, std::string_view what) {
    OggFile file;
    file.error = fmt::format("{}: {}", name, what);
    return file;
}

}  // namespace

std::uint32_t OggPageChecksum(const unsigned char* page, std::size_t length) {
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char byte = (i >= 22 && i < 26) ? 0 : page[i];  // the checksum's own field
        // The top byte of the running value, mixed with the next input byte, picks the entry that
        // stands for eight single-bit steps.
        crc = (crc << 8) ^ CrcTable()[((crc >> 24) ^ byte) & 0xFF];
    }
    return crc;
}

OggFile ParseOggFile(std::string bytes, std::string_view name) {
    if (std::string problem = CheckPages(bytes); !problem.empty()) return Fail(name, problem);
    // stb_vorbis trusts the comment header's lengths; a file with sound checksums can still lie in them.
    if (std::string problem = CheckVorbisHeaders(std::as_bytes(std::span(bytes)), name); !problem.empty()) {
        // CheckVorbisHeaders has already put the name in front, so Fail would repeat it.
        OggFile file;
        file.error = std::move(problem);
        return file;
    }
    bytes.shrink_to_fit();  // kept for as long as the clip is
    // From here one copy of the file serves the trial decoder, the returned OggFile and later
    // decoders.
    auto shared = std::make_shared<const std::string>(std::move(bytes));
    std::string problem;
    auto decoder = OggDecoder::Open(shared, problem);
    if (!decoder) return Fail(name, problem);
    if (decoder->Channels() != 1 && decoder->Channels() != 2)
        return Fail(name, fmt::format("expected 1 or 2 channels, got {}", decoder->Channels()));
    // The decoder converts an unsigned rate to int, so one too large for int arrives negative and
    // is refused by the lower bound.
    if (decoder->SampleRate() <= 0 || decoder->SampleRate() > kMaxSampleRate)
        return Fail(name, fmt::format("expected a sample rate of 1 to {} Hz, got {}", kMaxSampleRate,
                                      decoder->SampleRate()));
    // Frames is also 0 when the length cannot be found, so such a stream is refused here too.
    if (decoder->Frames() == 0) return Fail(name, "expected audio, got none");
    OggFile file;
    file.sampleRate = decoder->SampleRate();
    file.channels = decoder->Channels();
    file.frames = decoder->Frames();
    file.bytes = std::move(shared);
    return file;
}

OggFile ReadOggFile(const std::filesystem::path& path) {
    std::string error;
    std::optional<std::string> bytes =
        ReadInputFile(path, error, {.maxBytes = 16u << 20, .mayBeEmpty = false});
    if (!bytes) {
        OggFile file;
        file.error = std::move(error);
        return file;
    }
    return ParseOggFile(std::move(*bytes), path.string());
}

namespace {

WavReadResult Decode(const OggFile& file, std::string_view name) {
    WavReadResult result;
    if (!file.Ok()) {
        result.error = file.error;
        return result;
    }
    std::string problem;
    auto decoder = OggDecoder::Open(file.bytes, problem);
    if (!decoder) {
        result.error = fmt::format("{}: {}", name, problem);
        return result;
    }
    // One value per channel and frame: 1000 stereo frames need 2000 values.
    std::vector<std::int16_t> pcm(file.frames * static_cast<std::size_t>(file.channels));
    const std::size_t frames = decoder->Read(pcm);
    // Both tests are needed: Failed reports a decoding error, while the count catches a stream
    // that just stops before its stated length.
    if (decoder->Failed() || frames < file.frames) {
        result.error =
            fmt::format("{}: the audio is damaged after frame {} of {}", name, frames, file.frames);
        return result;
    }
    result.clip.sampleRate = file.sampleRate;
    result.clip.channels = file.channels;
    result.clip.samples.resize(pcm.size());
    // Dividing by 32768 maps -32768 to -1.0 and 16384 to 0.5; the largest sample, 32767, stays
    // just below 1.0.
    for (std::size_t i = 0; i < pcm.size(); ++i) result.clip.samples[i] = pcm[i] / 32768.0f;
    return result;
}

}  // namespace

WavReadResult ParseOgg(std::string bytes, std::string_view name) {
    // A failed parse needs no test here, because Decode passes its error on unchanged.
    return Decode(ParseOggFile(std::move(bytes), name), name);
}

WavReadResult ReadOgg(const std::filesystem::path& path) { return Decode(ReadOggFile(path), path.string()); }

}  // namespace oob
