// Hand-built RIFF/WAVE byte strings for the reader's tests, malformed ones included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace oob::test {

// Builds a byte string by appending: the writers add their fields at the end and return the
// object, so a file reads as one chain. Nothing is checked or patched afterwards, so declared
// sizes can disagree with the bytes that follow.
class WavBytes {
public:
    WavBytes& Raw(const std::string& text) {
        for (char c : text) _bytes.push_back(static_cast<std::byte>(c));
        return *this;
    }
    // Low byte first, so 0x1234 becomes 34 12; higher bits are dropped.
    WavBytes& U16(unsigned v) {
        _bytes.push_back(static_cast<std::byte>(v & 0xFF));
        _bytes.push_back(static_cast<std::byte>((v >> 8) & 0xFF));
        return *this;
    }
    WavBytes& U32(std::uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
    WavBytes& F32(float f) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        return U32(bits);
    }
    WavBytes& Zeros(std::size_t n) {
        _bytes.insert(_bytes.end(), n, std::byte{0});
        return *this;
    }
    // "RIFF" <size> "WAVE"; the size is not checked by the reader, so it stays 0.
    WavBytes& Riff() { return Raw("RIFF").U32(0).Raw("WAVE"); }
    WavBytes& Fmt(unsigned tag, unsigned channels, std::uint32_t rate, unsigned bits, int blockAlign = -1) {
        // Two channels of 16 bits give 4; passing 0 or more writes that value instead, even a
        // wrong one.
        unsigned align = blockAlign >= 0 ? static_cast<unsigned>(blockAlign) : channels * bits / 8;
        return Raw("fmt ").U32(16).U16(tag).U16(channels).U32(rate).U32(rate * align).U16(align).U16(bits);
    }
    WavBytes& Extensible(unsigned subTag, unsigned channels, std::uint32_t rate, unsigned bits,
                         unsigned validBits) {
        unsigned align = channels * bits / 8;
        // The 40 bytes are 16 of basic fields, 2 for the extension's size and the 22 it announces.
        Raw("fmt ").U32(40).U16(0xFFFE).U16(channels).U32(rate).U32(rate * align).U16(align).U16(bits);
        U16(22).U16(validBits).U32(channels == 1 ? 4 : 3).U16(subTag);
        const unsigned char tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        for (unsigned char c : tail) _bytes.push_back(static_cast<std::byte>(c));
        return *this;
    }
    // Writes only the header; the caller appends the data, of whatever length.
    WavBytes& Chunk(const std::string& id, std::uint32_t declaredSize) { return Raw(id).U32(declaredSize); }

    const std::vector<std::byte>& Bytes() const { return _bytes; }

private:
    std::vector<std::byte> _bytes;
};

}  // namespace oob::test
