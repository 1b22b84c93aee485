// The check that stands between an Ogg file and stb_vorbis: whole headers pass, and every length that the
// decoder would trust is refused when it runs past its packet, on files built here page by page.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/audio/VorbisHeaders.h"

namespace oob {
namespace {

using Bytes = std::vector<std::uint8_t>;

void Put32(Bytes& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

Bytes Identification(std::uint8_t channels = 2, std::uint32_t rate = 44100) {
    Bytes packet = {1, 'v', 'o', 'r', 'b', 'i', 's'};
    Put32(packet, 0);
    packet.push_back(channels);
    Put32(packet, rate);
    for (int i = 0; i < 3; ++i) Put32(packet, 0);
    packet.push_back(0xB8);  // block sizes 256 and 2048
    packet.push_back(1);     // framing
    return packet;
}

// A comment header whose vendor length and comment count may lie about what follows them.
Bytes Comments(std::uint32_t vendorLength, std::uint32_t count, const std::vector<std::uint32_t>& lengths) {
    Bytes packet = {3, 'v', 'o', 'r', 'b', 'i', 's'};
    Put32(packet, vendorLength);
    for (int i = 0; i < 6; ++i) packet.push_back('x');  // the vendor "xxxxxx"
    Put32(packet, count);
    for (std::uint32_t length : lengths) {
        Put32(packet, length);
        packet.insert(packet.end(), {'a', '=', 'b'});
    }
    packet.push_back(1);
    return packet;
}

// One page per packet, with lacing values as Ogg writes them.
void Page(Bytes& file, const Bytes& packet, std::uint32_t serial = 7) {
    Bytes lacing(packet.size() / 255, 255);
    lacing.push_back(static_cast<std::uint8_t>(packet.size() % 255));
    file.insert(file.end(), {'O', 'g', 'g', 'S', 0, 0});
    file.insert(file.end(), 8, 0);  // granule position
    Put32(file, serial);
    Put32(file, 0);  // sequence
    Put32(file, 0);  // CRC, which stb_vorbis does not check either
    file.push_back(static_cast<std::uint8_t>(lacing.size()));
    file.insert(file.end(), lacing.begin(), lacing.end());
    file.insert(file.end(), packet.begin(), packet.end());
}

Bytes File(const Bytes& comments, std::uint32_t secondSerial = 7) {
    Bytes file;
    Page(file, Identification());
    Page(file, comments, secondSerial);
    return file;
}

std::string Check(const Bytes& file) {
    return CheckVorbisHeaders(std::as_bytes(std::span(file)), "x.ogg");
}

TEST(VorbisHeaders, WholeHeadersPass) {
    EXPECT_EQ(Check(File(Comments(6, 0, {}))), "");
    EXPECT_EQ(Check(File(Comments(6, 2, {3, 3}))), "");
    // A comment header longer than one segment (255 bytes) is put together from several.
    Bytes big = Comments(6, 80, std::vector<std::uint32_t>(80, 3));
    ASSERT_GT(big.size(), 255u);
    EXPECT_EQ(Check(File(big)), "");
}

TEST(VorbisHeaders, RefusesWhatTheDecoderWouldTrust) {
    struct Case {
        const char* what;
        Bytes file;
        const char* expected;  // part of the message
    };
    Bytes truncated = File(Comments(6, 0, {}));
    truncated.resize(truncated.size() - 5);
    Bytes notOgg = File(Comments(6, 0, {}));
    notOgg[0] = 'X';
    Bytes mono0;
    Page(mono0, Identification(0));
    Page(mono0, Comments(6, 0, {}));
    const Case cases[] = {
        {"vendor longer than the packet", File(Comments(0x7FFFFFF0, 0, {})), "vendor length"},
        {"a comment count of billions", File(Comments(6, 0x20000000, {})), "counts 536870912 comments"},
        {"a length that reads as negative", File(Comments(6, 1, {0xFFFFFFFF})), "comment 0 runs past"},
        {"the second of two comments too long", File(Comments(6, 2, {3, 40})), "comment 1 runs past"},
        {"the comments on another stream's page", File(Comments(6, 0, {}), 8), "another stream"},
        {"a file cut inside the second page", truncated, "the file ends before"},
        {"no capture pattern", notOgg, "expected an Ogg page (\"OggS\") at byte 0"},
        {"no channels", mono0, "0 channels"},
        {"an empty file", {}, "expected an Ogg page"},
    };
    for (const Case& c : cases) {
        const std::string message = Check(c.file);
        EXPECT_NE(message.find(c.expected), std::string::npos) << c.what << ": " << message;
        EXPECT_EQ(message.rfind("x.ogg: not an Ogg Vorbis file: ", 0), 0u) << c.what << ": " << message;
    }
}

// The fuzzer's seeds pass; the two files that made stb_vorbis misbehave do not.
TEST(VorbisHeaders, FuzzCorpusFiles) {
    const std::pair<const char*, bool> files[] = {
        {"menu_button.ogg", true},
        {"win_1s.ogg", true},
        {"soundtrack_stereo_2s.ogg", true},
        {"huge_comment_count.ogg", false},
        {"negative_comment_length.ogg", false},
    };
    for (const auto& [name, passes] : files) {
        std::ifstream in(std::string(OOBLECK_FUZZ_CORPUS) + "/ogg/" + name, std::ios::binary);
        const Bytes file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_FALSE(file.empty()) << name;
        EXPECT_EQ(Check(file).empty(), passes) << name << ": " << Check(file);
    }
}

}  // namespace
}  // namespace oob
