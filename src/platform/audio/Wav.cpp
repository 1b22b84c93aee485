/*
 * Checks WAV bytes and either decodes them or hands them on as stored. Both ways in meet in Scan,
 * which walks the chunks, lets ReadFormat judge the format and yields a span into the caller's
 * bytes without copying. ReadWav and ParseWav decode that span into a clip of its own, so their
 * input may go away afterwards. ReadWavFile keeps the span and must therefore return the mapping
 * or buffer behind it as well. Errors travel as strings, and an empty one means success.
 */
#include "platform/audio/Wav.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>
#include <system_error>

#include "platform/core/InputFile.h"

namespace oob {
namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// The 14 bytes after the format tag in a WAVE_FORMAT_EXTENSIBLE sub-format GUID.
constexpr std::array<std::uint8_t, 14> kGuidTail = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                    0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
constexpr int kMaxSampleRate = 1'000'000;
// Ten minutes of stereo 48 kHz float samples fit; a sound larger than that is a mistake.
constexpr std::uintmax_t kMaxWavBytes = 256u << 20;

// Assembles the value byte by byte, so neither the host's byte order nor the alignment of the
// offset matters: bytes 34 12 give 0x1234. The caller must have checked that at + 1 is inside the
// span.
std::uint16_t U16(std::span<const std::byte> b, std::size_t at) {
    return static_cast<std::uint16_t>(std::to_integer<unsigned>(b[at]) |
                                      (std::to_integer<unsigned>(b[at + 1]) << 8));
}

std::uint32_t U32(std::span<const std::byte> b, std::size_t at) {
    return static_cast<std::uint32_t>(U16(b, at)) | (static_cast<std::uint32_t>(U16(b, at + 2)) << 16);
}

// A four-character code as text when it is printable, as hex bytes when it is not.
std::string FourCc(std::span<const std::byte> b, std::size_t at) {
    std::string text;
    bool printable = true;
    for (std::size_t i = 0; i < 4; ++i) {
        auto c = std::to_integer<unsigned char>(b[at + i]);
        // One byte outside 0x20 to 0x7E switches the whole code to hex, so a stray control
        // character never reaches an error message: 00 01 02 03 becomes "bytes 00 01 02 03".
        printable = printable && c >= 0x20 && c < 0x7F;
        text += static_cast<char>(c);
    }
    if (printable) return fmt::format("\"{}\"", text);
    std::string hex;
    for (std::size_t i = 0; i < 4; ++i) {
        hex += fmt::format("{}{:02X}", i ? " " : "", std::to_integer<unsigned>(b[at + i]));
    }
    return "bytes " + hex;
}

// Compares exactly four bytes with no terminator, which is why the "fmt " id needs its trailing
// space.
bool IdIs(std::span<const std::byte> b, std::size_t at, const char* id) {
    return std::memcmp(b.data() + at, id, 4) == 0;
}

std::string FormatName(std::uint16_t tag) {
    switch (tag) {
        case 2:
            return "format 2 (MS ADPCM)";
        case 6:
            return "format 6 (A-law)";
        case 7:
            return "format 7 (mu-law)";
        case 0x11:
            return "format 17 (IMA ADPCM)";
        case 0x55:
            return "format 85 (MP3)";
        default:
            return fmt::format("format {}", tag);
    }
}

struct Format {
    std::uint16_t tag = 0;  // kFormatPcm or kFormatFloat once validated
    int channels = 0;
    int sampleRate = 0;
    int blockAlign = 0;
};

// Validates the "fmt " chunk body; returns the error text without the file name.
std::optional<std::string> ReadFormat(std::span<const std::byte> body, Format& out) {
    // The last field read from a plain header, the bits at offset 14, ends at byte 16.
    if (body.size() < 16) {
        return fmt::format("\"fmt \" chunk: expected at least 16 bytes, got {}", body.size());
    }
    std::uint16_t tag = U16(body, 0);
    unsigned channels = U16(body, 2);
    std::uint32_t rate = U32(body, 4);
    unsigned blockAlign = U16(body, 12);
    unsigned bits = U16(body, 14);
    if (tag == kFormatExtensible) {
        // The sub-format tag at 24 and the 14 GUID bytes from 26 end exactly at byte 40.
        if (body.size() < 40) {
            return fmt::format("extensible \"fmt \" chunk: expected 40 bytes, got {}", body.size());
        }
        unsigned validBits = U16(body, 18);
        // The real tag replaces the extensible one, so the checks below treat both header kinds
        // alike.
        tag = U16(body, 24);
        if (std::memcmp(body.data() + 26, kGuidTail.data(), kGuidTail.size()) != 0) {
            return std::string("sample format: expected PCM or IEEE float, got an unknown sub-format GUID");
        }
        // Zero is accepted as "not stated"; any other value must equal the container size, so 24
        // valid bits in 32 are refused.
        if (validBits != 0 && validBits != bits) {
            return fmt::format("sample bits: expected all {} bits valid, got {}", bits, validBits);
        }
    }
    if (tag != kFormatPcm && tag != kFormatFloat) {
        return fmt::format("sample format: expected PCM (format 1) or IEEE float (format 3), got {}",
                           FormatName(tag));
    }
    if ((tag == kFormatPcm && bits != 16) || (tag == kFormatFloat && bits != 32)) {
        return fmt::format("sample format: expected 16-bit PCM or 32-bit float, got {}-bit {}", bits,
                           tag == kFormatPcm ? "PCM" : "float");
    }
    if (channels != 1 && channels != 2) {
        return fmt::format("channels: expected 1 or 2, got {}", channels);
    }
    // The upper limit also guarantees that the unsigned 32-bit rate fits the int it is stored in.
    if (rate == 0 || rate > kMaxSampleRate) {
        return fmt::format("sample rate: expected 1 to {} Hz, got {}", kMaxSampleRate, rate);
    }
    // 16-bit stereo gives 2 * 16 / 8 = 4. Requiring this match means an accepted block align is
    // never zero, and Scan divides by it.
    unsigned expectedAlign = channels * bits / 8;
    if (blockAlign != expectedAlign) {
        return fmt::format("block align: expected {} bytes, got {}", expectedAlign, blockAlign);
    }
    out = {tag, static_cast<int>(channels), static_cast<int>(rate), static_cast<int>(blockAlign)};
    return std::nullopt;
}

// Finds and checks the format and the samples; returns the error text, file name first.
std::string Scan(std::span<const std::byte> bytes, std::string_view name, WavSamples& out) {
    auto fail = [&](std::string what) { return fmt::format("{}: {}", name, what); };
    if (bytes.size() < 12) {
        return fail(
            fmt::format("not a WAV file: expected a 12-byte RIFF header, got {} bytes", bytes.size()));
    }
    if (!IdIs(bytes, 0, "RIFF")) {
        return fail(fmt::format("not a WAV file: expected \"RIFF\" at byte 0, got {}", FourCc(bytes, 0)));
    }
    if (!IdIs(bytes, 8, "WAVE")) {
        return fail(fmt::format("not a WAV file: expected \"WAVE\" at byte 8, got {}", FourCc(bytes, 8)));
    }
    std::optional<Format> format;
    std::size_t at = 12;
    while (true) {
        // The subtraction is unsigned and must not wrap: the 12-byte check above and the clamp at
        // the end of the loop keep at within the file.
        if (bytes.size() - at < 8) {
            if (!format) return fail("expected a \"fmt \" chunk, got none");
            return fail("expected a \"data\" chunk, got none");
        }
        std::uint32_t size = U32(bytes, at + 4);
        std::size_t body = at + 8;
        std::size_t available = bytes.size() - body;
        bool isFormat = IdIs(bytes, at, "fmt ");
        bool isData = IdIs(bytes, at, "data");
        // Holds for chunks that would be skipped too, so a cut-off file is reported at the chunk
        // where it breaks.
        if (size > available) {
            return fail(fmt::format("truncated {} chunk at byte {}: header says {} bytes, file holds {}",
                                    FourCc(bytes, at), at, size, available));
        }
        auto content = bytes.subspan(body, size);
        // The first format chunk counts; a later one is stepped over unread.
        if (isFormat && !format) {
            Format parsed;
            if (auto error = ReadFormat(content, parsed)) return fail(*error);
            format = parsed;
        } else if (isData) {
            if (!format) return fail("expected the \"fmt \" chunk before \"data\", got \"data\" first");
            if (size == 0) return fail("\"data\" chunk: expected samples, got none");
            // A partial frame at the end is an error: 10 bytes of 16-bit stereo leave 2 over.
            if (size % format->blockAlign != 0) {
                return fail(fmt::format("\"data\" chunk: expected a multiple of {} bytes, got {}",
                                        format->blockAlign, size));
            }
            // The first data chunk ends the scan, so whatever follows it is not examined.
            out = {format->sampleRate, format->channels, format->tag == kFormatFloat, content};
            return {};
        }
        // Chunks are word-aligned; the pad byte of an odd last chunk may be missing.
        at = body + size + (size & 1u);
        // A 3-byte chunk whose body starts at 48 in a 51-byte file moves at to 52; without the
        // clamp the next size subtraction would wrap to a huge number.
        if (at > bytes.size()) at = bytes.size();
    }
}

// The whole file, through the game's one bounded reader.
std::string ReadBytes(const std::filesystem::path& path, std::vector<std::byte>& bytes) {
    std::string error;
    const std::optional<std::string> text =
        ReadInputFile(path, error, {.maxBytes = kMaxWavBytes});
    if (!text) return error;
    bytes.resize(text->size());
    // An empty vector may have a null data pointer, which memcpy does not allow even for zero
    // bytes.
    if (!text->empty()) std::memcpy(bytes.data(), text->data(), text->size());
    return {};
}

}  // namespace

void DecodeWavSamples(const WavSamples& samples, std::span<float> out) {
    const std::span<const std::byte> data = samples.data;
    // The shorter side decides: surplus samples are dropped, and surplus room in out keeps its old
    // contents.
    const std::size_t count = std::min(out.size(), data.size() / (samples.isFloat ? 4 : 2));
    for (std::size_t i = 0; i < count; ++i) {
        if (!samples.isFloat) {
            // -32768 becomes exactly -1, while 32767 stays just below 1.
            out[i] = static_cast<std::int16_t>(U16(data, i * 2)) / 32768.0f;
        } else {
            std::uint32_t bitsOf = U32(data, i * 4);
            float value;
            // Copying the bits reinterprets them as a float without breaking the aliasing rules.
            std::memcpy(&value, &bitsOf, sizeof value);
            out[i] = std::isfinite(value) ? value : 0.0f;  // a NaN would poison the whole mix
        }
    }
}

WavReadResult ParseWav(std::span<const std::byte> bytes, std::string_view name) {
    WavReadResult result;
    WavSamples samples;
    result.error = Scan(bytes, name, samples);
    if (!result.Ok()) return result;
    result.clip.sampleRate = samples.sampleRate;
    result.clip.channels = samples.channels;
    // DecodeWavSamples fills only what is already there, so the vector needs its full size first.
    result.clip.samples.resize(samples.data.size() / (samples.isFloat ? 4 : 2));
    DecodeWavSamples(samples, result.clip.samples);
    return result;
}

WavReadResult ReadWav(const std::filesystem::path& path) {
    std::vector<std::byte> bytes;
    if (std::string error = ReadBytes(path, bytes); !error.empty()) {
        WavReadResult result;
        result.error = std::move(error);
        return result;
    }
    return ParseWav(bytes, path.string());
}

WavFile ReadWavFile(const std::filesystem::path& path) {
    WavFile file;
    const std::string name = path.string();
    std::span<const std::byte> bytes;
    // Checked before it is opened: a FIFO would block the open, and mapping is for regular files only.
    if (file.error = CheckInputFile(path, {.maxBytes = kMaxWavBytes}); !file.Ok())
        return file;
    // O_NONBLOCK keeps the open from hanging if a FIFO has taken the path's place since the check.
    if (const int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0) {
        struct stat about {};
        // Asks the open descriptor rather than the path, so type and size belong to the file being
        // mapped; a zero-length mapping would fail.
        if (fstat(fd, &about) == 0 && S_ISREG(about.st_mode) && about.st_size > 0) {
            const auto size = static_cast<std::size_t>(about.st_size);
            void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (mapped != MAP_FAILED) {
                // munmap needs the length, so the deleter carries it; the mapping lasts until the
                // last copy of storage is gone.
                file.storage = std::shared_ptr<const void>(
                    mapped, [size](const void* at) { munmap(const_cast<void*>(at), size); });
                bytes = {static_cast<const std::byte*>(mapped), size};
            }
        }
        // The mapping stays valid without the descriptor.
        close(fd);
    }
    if (!file.storage) {
        // Changed since the check, or not mappable: reading says what is wrong.
        auto copy = std::make_shared<std::vector<std::byte>>();
        file.error = ReadBytes(path, *copy);
        if (!file.Ok()) return file;
        // Moving the shared pointer below leaves the vector where it is, so this span stays valid.
        bytes = *copy;
        file.storage = std::move(copy);
    }
    file.error = Scan(bytes, name, file.samples);
    if (!file.Ok()) {
        // A failed result holds no samples and releases its mapping or buffer at once.
        file.samples = {};
        file.storage.reset();
    }
    return file;
}

}  // namespace oob
