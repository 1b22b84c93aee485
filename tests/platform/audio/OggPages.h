// The pages of an Ogg file, for tests that damage one on purpose: where each starts and ends, and a
// way to put a page's checksum right again after editing it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace oob::test {

struct OggPage {
    std::size_t at = 0;
    std::size_t length = 0;
    std::size_t bodyAt = 0;  // where the packet data starts
};

// Assumes a well-formed file (one the encoder wrote).
inline std::vector<OggPage> OggPages(const std::string& file) {
    std::vector<OggPage> pages;
    for (std::size_t at = 0; at + 27 <= file.size();) {
        const std::size_t segments = static_cast<unsigned char>(file[at + 26]);
        std::size_t body = 0;
        for (std::size_t i = 0; i < segments; ++i) body += static_cast<unsigned char>(file[at + 27 + i]);
        pages.push_back({at, 27 + segments + body, at + 27 + segments});
        at += 27 + segments + body;
    }
    return pages;
}

// Recomputes the checksum of the page at `page.at` (Ogg's CRC-32, polynomial 0x04C11DB7).
inline void FixOggChecksum(std::string& file, const OggPage& page) {
    for (std::size_t i = 22; i < 26; ++i) file[page.at + i] = 0;
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < page.length; ++i) {
        crc ^= static_cast<std::uint32_t>(static_cast<unsigned char>(file[page.at + i])) << 24;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    for (std::size_t i = 0; i < 4; ++i) file[page.at + 22 + i] = static_cast<char>((crc >> (8 * i)) & 0xFF);
}

}  // namespace oob::test
