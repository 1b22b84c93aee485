// Ogg Vorbis files: what the synthesiser's encoder writes comes back through the game's reader, and a
// damaged file is refused with its name and what is wrong.
#include "platform/audio/Ogg.h"
#include "platform/audio/OggDecoder.h"

#include "OggPages.h"
#include "Signal.h"
#include "TempDir.h"
#include "VorbisEncoder.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace oob {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// An encoder error is a non-fatal failure here, so the caller's own checks still run on whatever
// bytes came back. Tests that compare these bytes with a file written elsewhere must write it at
// the same quality, 0.4 by default.
std::string Encode(const AudioClipData& clip, float quality = 0.4f) {
    std::string error;
    std::string bytes = synth::EncodeOggVorbis(clip, quality, error);
    EXPECT_EQ(error, "");
    return bytes;
}

// Interleaves two mono clips frame by frame: {a, b} and {c, d} become a, c, b, d. The rate and
// length come from the left clip, so the right one must have the same rate and at least as many
// samples.
AudioClipData Stereo(const AudioClipData& left, const AudioClipData& right) {
    AudioClipData clip{left.sampleRate, 2, {}};
    for (std::size_t i = 0; i < left.samples.size(); ++i)
        clip.samples.insert(clip.samples.end(), {left.samples[i], right.samples[i]});
    return clip;
}

// Signal to error, in dB, between what went in and what came out.
double SignalToError(const AudioClipData& in, const AudioClipData& out) {
    // The sums run over the input's samples and index the output alongside, so the output must be
    // at least as long. Callers compare the lengths first.
    double signal = 0, error = 0;
    for (std::size_t i = 0; i < in.samples.size(); ++i) {
        signal += static_cast<double>(in.samples[i]) * in.samples[i];
        const double d = static_cast<double>(in.samples[i]) - out.samples[i];
        error += d * d;
    }
    // A ratio of energies, hence 10 and not 20 times the logarithm. The floor under the error
    // keeps identical clips from dividing by zero.
    return 10 * std::log10(signal / std::max(error, 1e-30));
}

TEST(Ogg, EncodedClipsDecodeToTheirLengthRateAndSound) {
    struct Case {
        const char* name;
        AudioClipData clip;
    };
    const Case cases[] = {
        {"mono music rate", test::Sine(440, 2.0, 0.5f, 22050)},
        {"stereo, channels differ", Stereo(test::Sine(300, 1.3, 0.5f), test::Sine(1200, 1.3, 0.25f))},
        // Shorter than one Vorbis block: the last page's position must still trim the padding.
        {"a few hundred frames", test::Sine(1000, 0.01, 0.5f, 48000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WavReadResult read = ParseOgg(Encode(c.clip), "clip.ogg");
        ASSERT_TRUE(read.Ok()) << read.error;
        EXPECT_EQ(read.clip.sampleRate, c.clip.sampleRate);
        EXPECT_EQ(read.clip.channels, c.clip.channels);
        // An assertion and not an expectation, because the error sum below would read past the end
        // of a decoded clip that came out short.
        ASSERT_EQ(read.clip.FrameCount(), c.clip.FrameCount());  // sample-exact, so loops have no gap
        // The codec is lossy, so the samples are only held to be close: 15 dB means the error
        // carries less than about 1/32 of the signal's energy.
        EXPECT_GT(SignalToError(c.clip, read.clip), 15.0);
        // The amplitudes went in as 0.5 and 0.25, so right over left is 0.5. Swapped channels
        // would give about 2, and channels mixed together about 1.
        if (c.clip.channels == 2) {
            // The channels stay apart: the right one is half as loud.
            EXPECT_NEAR(test::Rms(test::Channel(read.clip.samples, 1)) /
                            test::Rms(test::Channel(read.clip.samples, 0)),
                        0.5, 0.05);
        }
    }
}

TEST(Ogg, EncodingTheSameSamplesGivesTheSameBytesWithTheFixedSerial) {
    const AudioClipData clip = test::Sine(440, 0.5, 0.5f, 22050);
    const std::string first = Encode(clip);
    EXPECT_EQ(first, Encode(clip));
    // The serial is read from bytes 14 to 17, so at least 18 bytes must be there.
    ASSERT_GT(first.size(), 18u);
    // In an Ogg page header the serial follows the 4-byte "OggS", the version, the flags and the
    // 8-byte position, lowest byte first. Each char goes through unsigned char, since a negative
    // one would otherwise spread its sign over the upper bits.
    const auto serial = static_cast<std::uint32_t>(static_cast<unsigned char>(first[14])) |
                        static_cast<std::uint32_t>(static_cast<unsigned char>(first[15])) << 8 |
                        static_cast<std::uint32_t>(static_cast<unsigned char>(first[16])) << 16 |
                        static_cast<std::uint32_t>(static_cast<unsigned char>(first[17])) << 24;
    EXPECT_EQ(serial, static_cast<std::uint32_t>(synth::kOggSerial));
}

TEST(Ogg, DecoderSeeksToAFrameAndReadsOnFromThere) {
    const AudioClipData clip = test::Sine(440, 1.0, 0.5f, 22050);
    auto bytes = std::make_shared<const std::string>(Encode(clip));
    const WavReadResult whole = ParseOgg(*bytes, "clip.ogg");
    ASSERT_TRUE(whole.Ok()) << whole.error;
    std::string error;
    auto decoder = OggDecoder::Open(bytes, error);
    ASSERT_TRUE(decoder) << error;
    EXPECT_EQ(decoder->Frames(), clip.FrameCount());
    // The clip has 22050 frames, so 500 frames read from 10000 on stay well inside it.
    ASSERT_TRUE(decoder->Seek(10000));
    std::vector<std::int16_t> pcm(500);
    ASSERT_EQ(decoder->Read(pcm), 500u);
    // Exact equality works because a 16-bit integer divided by 32768, a power of two, has an exact
    // float value. Any difference means that the seek landed on another frame or that the two
    // readers scale differently.
    for (std::size_t i = 0; i < pcm.size(); ++i)
        ASSERT_EQ(pcm[i] / 32768.0f, whole.clip.samples[10000 + i]) << "frame " << 10000 + i;
    // The last valid frame is the count less one. Being refused must not spoil the decoder: it
    // still seeks to the start, reads on and reports no failure.
    EXPECT_FALSE(decoder->Seek(clip.FrameCount()));
    ASSERT_TRUE(decoder->Seek(0));
    EXPECT_EQ(decoder->Read(pcm), 500u);
    EXPECT_FALSE(decoder->Failed());
}

TEST(Ogg, DecodedValuesBecomeSamplesClampedAndRoundedAsStbRoundsThem) {
    struct Case {
        float value;
        std::int16_t sample;
    };
    // The value is scaled by 32768, rounded and clamped: 0.5 gives 16384, while 1.0 gives 32768,
    // one too many for 16 bits, and is held at 32767. The small fractions are exact in a float, so
    // they scale back to true halves and really test the tie rule.
    const Case cases[] = {
        {0.0f, 0},
        {0.5f, 16384},
        {-1.0f, -32768},
        {1.0f, 32767},
        {1.5f / 32768, 2},  // halves go to the even neighbour
        {2.5f / 32768, 2},
        {-2.5f / 32768, -2},
        // What a damaged stream decodes to: far out of range, infinite, not a number.
        {-1.0e9f, -32768},
        {3.0e38f, 32767},
        {-std::numeric_limits<float>::infinity(), -32768},
        {std::numeric_limits<float>::infinity(), 32767},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(OggDecoder::ToSample(c.value), c.sample) << "value " << c.value;
}

TEST(Ogg, DecoderGivesTheSamplesStbsOwnSixteenBitDecodingGives) {
    // Loud enough to clip, so the clamped ends are compared too.
    for (const AudioClipData& clip : {test::Sine(440, 0.5, 1.2f, 22050),
                                      Stereo(test::Sine(300, 0.5, 0.9f), test::Sine(1200, 0.5, 1.3f))}) {
        SCOPED_TRACE(clip.channels);
        auto bytes = std::make_shared<const std::string>(Encode(clip));
        int channels = 0, rate = 0;
        short* expected = nullptr;
        // Returns the frames per channel, or a negative number on failure, and allocates the
        // samples with malloc, so they are released with free below.
        const int frames = stb_vorbis_decode_memory(reinterpret_cast<const unsigned char*>(bytes->data()),
                                                    static_cast<int>(bytes->size()), &channels, &rate, &expected);
        ASSERT_GT(frames, 0);
        std::string error;
        auto decoder = OggDecoder::Open(bytes, error);
        ASSERT_TRUE(decoder) << error;
        // The buffer holds samples of all channels interleaved, while Read returns frames: for
        // stereo the count it returns is half the buffer's size.
        std::vector<std::int16_t> pcm(static_cast<std::size_t>(frames) * channels);
        EXPECT_EQ(decoder->Read(pcm), static_cast<std::size_t>(frames));
        // Differences are counted and reported once, so a mismatch does not print a line for every
        // sample.
        int differ = 0;
        for (std::size_t i = 0; i < pcm.size(); ++i) differ += pcm[i] != expected[i];
        std::free(expected);
        EXPECT_EQ(differ, 0);
    }
}

TEST(Ogg, DamagedFilesAreRefusedWithTheirNameAndWhatIsWrong) {
    const std::string good = Encode(test::Sine(440, 4.0, 0.5f, 22050));
    const std::vector<test::OggPage> pages = test::OggPages(good);
    // The cases below index pages 0 to 3, which is why the clip is 4 s long.
    ASSERT_GE(pages.size(), 4u);
    struct Case {
        const char* name;
        // Builds the damaged bytes anew on every call from the intact file, so no case sees
        // another's damage and both readers below get the same input.
        std::function<std::string()> damage;
        const char* expected;
    };
    // The WAV header is given its length of 16 because it contains zero bytes, which would
    // otherwise end the string after five characters.
    const Case cases[] = {
        {"empty", [] { return std::string(); },
         "not an Ogg file: expected \"OggS\" at the start, got nothing"},
        {"a WAV file", [] { return std::string("RIFF\x24\0\0\0WAVEfmt ", 16); },
         "not an Ogg file: expected \"OggS\" at the start, got bytes 52 49 46 46"},
        {"cut in the middle of a page", [&] { return good.substr(0, pages[2].at + pages[2].length / 2); },
         "(truncated?)"},
        {"cut between pages", [&] { return good.substr(0, pages[3].at); },
         "ends without its last page (truncated?)"},
        {"a byte changed",
         [&] {
             // Flips one bit in the page's body and leaves its header alone, so the stored
             // checksum no longer matches.
             std::string bad = good;
             bad[pages[3].bodyAt + 5] ^= 0x10;
             return bad;
         },
         "page 3 at byte"},
        {"a page left out", [&] { return good.substr(0, pages[2].at) + good.substr(pages[3].at); },
         "expected page number 2, got 3 (pages are missing)"},
        {"something after the end", [&] { return good + "junk"; }, "4 bytes after the stream's last page"},
        {"two files one after the other", [&] { return good + good; }, "got a second"},
        {"a page header of another version",
         [&] {
             // Byte 4 of a page, right after "OggS", is the version. The checksum is left stale,
             // yet the message must be about the version.
             std::string bad = good;
             bad[pages[1].at + 4] = 1;
             return bad;
         },
         "expected Ogg version 0, got 1"},
        {"whole pages that are no Vorbis",
         [&] {
             std::string bad = good;
             bad[pages[0].bodyAt + 1] = 'X';  // "\x01vorbis" becomes "\x01Xorbis"
             // With the checksum made right again the page itself is valid, so only the look at
             // its Vorbis content can refuse it.
             test::FixOggChecksum(bad, pages[0]);
             return bad;
         },
         "does not start with a Vorbis identification page"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OggFile file = ParseOggFile(c.damage(), "sounds/bad.ogg");
        EXPECT_FALSE(file.Ok());
        EXPECT_THAT(file.error, StartsWith("sounds/bad.ogg: "));
        EXPECT_THAT(file.error, HasSubstr(c.expected));
        EXPECT_FALSE(file.bytes);
        // The reader that decodes must refuse what the one that only checks the file refuses.
        EXPECT_FALSE(ParseOgg(c.damage(), "sounds/bad.ogg").Ok());
    }
}

TEST(Ogg, ReadingAFileNamesItWhenItCannotBeRead) {
    test::TempDir dir("ogg");
    const WavReadResult missing = ReadOgg(dir / "missing.ogg");
    EXPECT_THAT(missing.error, HasSubstr((dir / "missing.ogg").string()));
    // This file exists and opens but holds nothing, so the path must also appear when the content
    // is at fault and not the opening.
    std::ofstream(dir / "empty.ogg").close();
    EXPECT_THAT(ReadOggFile(dir / "empty.ogg").error, HasSubstr((dir / "empty.ogg").string()));

    const AudioClipData clip = test::Sine(440, 0.5, 0.5f, 22050);
    // An empty string means success. The quality equals Encode's default, which lets the bytes be
    // compared at the end.
    ASSERT_EQ(synth::WriteOggVorbis(dir / "tone.ogg", clip, 0.4f), "");
    const OggFile file = ReadOggFile(dir / "tone.ogg");
    ASSERT_TRUE(file.Ok()) << file.error;
    EXPECT_EQ(file.frames, clip.FrameCount());
    // 11025 frames at 22050 Hz are exactly 0.5 s.
    EXPECT_DOUBLE_EQ(file.LengthSeconds(), 0.5);
    EXPECT_EQ(*file.bytes, Encode(clip));
}

}  // namespace
}  // namespace oob
