/*
 * Checks that clips survive a trip through a WAV file, that malformed input is refused with a
 * message naming the file and the fault, and that two ways of reading a file agree. The fixture
 * gives its tests a temporary folder for real files, while the parsing tests build their bytes in
 * memory. One table of malformed files serves twice: parsed from memory against its expected
 * messages, then written to disk to compare the decoding and the undecoded reader.
 */
#include "platform/audio/Wav.h"

#include "TempDir.h"
#include "WavBytes.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <random>

namespace oob {
namespace {

using test::WavBytes;
using ::testing::HasSubstr;
using ::testing::StartsWith;

class WavFileTest : public ::testing::Test {
protected:
    // Reads in binary mode, so no byte is translated on the way. A file that cannot be opened
    // comes back as an empty vector, not as an error.
    static std::vector<char> FileBytes(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    test::TempDir _temp{"wav"};
    // Declared after _temp because its initialiser calls _temp.Path(), and members are built in
    // the order of declaration.
    const std::filesystem::path& _dir = _temp.Path();
};

// The caller's seed fixes the sequence, so a failing sample index can be reproduced. The product
// of frames and channels must be at least 2, because the first two samples are overwritten with
// the extremes.
AudioClipData Noise(int rate, int channels, std::size_t frames, unsigned seed) {
    AudioClipData clip{rate, channels, {}};
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (std::size_t i = 0; i < frames * channels; ++i) clip.samples.push_back(value(random));
    clip.samples[0] = 1.0f;  // the extremes must survive too
    clip.samples[1] = -1.0f;
    return clip;
}

TEST_F(WavFileTest, WrittenClipsReadBackWithinOneStep) {
    // The pair at 7 Hz shows that an unusual rate is stored as it is, not rounded to a common one.
    for (auto [rate, channels] : {std::pair{22050, 1}, std::pair{48000, 2}, std::pair{7, 1}}) {
        SCOPED_TRACE(fmt::format("{} Hz, {} channels", rate, channels));
        AudioClipData clip = Noise(rate, channels, 1001, static_cast<unsigned>(rate));
        // Each pass writes to the same name, so the second and third also prove that an existing
        // file is replaced.
        auto path = _dir / "clip.wav";
        ASSERT_EQ(WriteWav(path, clip), "");
        // A 44-byte header, then two bytes a sample: 1001 mono frames make 44 + 2002 = 2046 bytes,
        // and 1001 stereo frames make 4048.
        EXPECT_EQ(std::filesystem::file_size(path), 44u + 2u * clip.samples.size());
        // Nothing but the WAV is left behind: the temporary file was moved into place.
        EXPECT_EQ(
            std::distance(std::filesystem::directory_iterator(_dir), std::filesystem::directory_iterator()),
            1);

        WavReadResult read = ReadWav(path);
        ASSERT_TRUE(read.Ok()) << read.error;
        EXPECT_EQ(read.clip.sampleRate, rate);
        EXPECT_EQ(read.clip.channels, channels);
        ASSERT_EQ(read.clip.samples.size(), clip.samples.size());
        EXPECT_DOUBLE_EQ(read.clip.LengthSeconds(), 1001.0 / rate);
        for (std::size_t i = 0; i < clip.samples.size(); ++i) {
            // One 16-bit step is 1/32768. The sample 1.0 needs all of that tolerance: the highest
            // 16-bit value, 32767, stands for 32767/32768.
            ASSERT_NEAR(read.clip.samples[i], clip.samples[i], 1.0 / 32768) << "sample " << i;
        }
    }
}

TEST_F(WavFileTest, StreamedWriterMatchesWholeClipAndAppearsOnlyWhenClosed) {
    AudioClipData clip = Noise(44100, 2, 3000, 5);
    ASSERT_EQ(WriteWav(_dir / "whole.wav", clip), "");

    WavWriter writer;
    auto path = _dir / "streamed.wav";
    ASSERT_EQ(writer.Open(path, 44100, 2), "");
    // The span counts floats, not frames, hence the factor 2 for stereo below. The pieces hold
    // 1000, 1 and 1999 frames, 3000 in all, so a single frame between two large blocks is covered.
    std::span<const float> all(clip.samples);
    writer.Append(all.subspan(0, 2 * 1000));
    writer.Append(all.subspan(2 * 1000, 2 * 1));
    writer.Append(all.subspan(2 * 1001));
    // Before Close nothing may exist under the final name, so no one can pick up a half-written
    // clip.
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(writer.FramesWritten(), 3000u);
    ASSERT_EQ(writer.Close(), "");
    // Comparing whole files covers the header too: its sizes must come out right although the
    // length was unknown at Open.
    EXPECT_EQ(FileBytes(path), FileBytes(_dir / "whole.wav"));
}

TEST_F(WavFileTest, MissingFileIsNamedInTheError) {
    WavReadResult read = ReadWav(_dir / "nothing.wav");
    EXPECT_FALSE(read.Ok());
    EXPECT_THAT(read.error, StartsWith((_dir / "nothing.wav").string() + ": no such file"));
}

// Chunks that the parser has no use for stand before, between and after the ones it needs. RIFF
// chunks start at even offsets, so a parser that ignored the pad byte of "junk" would look for
// "data" one byte too early.
TEST(WavParse, FloatStereoBetweenUnknownChunks) {
    WavBytes bytes;
    bytes.Riff().Chunk("LIST", 4).Raw("INFO");
    bytes.Fmt(3, 2, 96000, 32);
    bytes.Chunk("junk", 3).Zeros(3).Zeros(1);  // odd size, then its pad byte
    bytes.Chunk("data", 16).F32(0.25f).F32(-0.5f).F32(1.5f).F32(std::nanf(""));
    bytes.Chunk("cue ", 0);

    WavReadResult read = ParseWav(bytes.Bytes(), "float.wav");
    ASSERT_TRUE(read.Ok()) << read.error;
    EXPECT_EQ(read.clip.sampleRate, 96000);
    EXPECT_EQ(read.clip.channels, 2);
    // Float samples pass unclipped; only a NaN is replaced, since it would poison the mix.
    EXPECT_THAT(read.clip.samples, ::testing::ElementsAre(0.25f, -0.5f, 1.5f, 0.0f));
}

TEST(WavParse, ExtensibleFormatPcm16) {
    WavBytes bytes;
    // As signed 16-bit values, 0x4000 is 16384 and 0x8000 is -32768; divided by 32768 they give
    // 0.5 and -1.0.
    bytes.Riff().Extensible(1, 1, 8000, 16, 16).Chunk("data", 4).U16(0x4000).U16(0x8000);
    WavReadResult read = ParseWav(bytes.Bytes(), "ext.wav");
    ASSERT_TRUE(read.Ok()) << read.error;
    EXPECT_THAT(read.clip.samples, ::testing::ElementsAre(0.5f, -1.0f));
}

// One malformed file: a label for the test output, its bytes, and a part of the message that must
// appear after the file name.
struct BadWav {
    const char* what;
    WavBytes bytes;
    const char* expected;
};

// Chunk writes only a header with the size it is told, and the payload is added by separate calls.
// That lets a case announce 1000 bytes and supply 100.
std::vector<BadWav> BadWavs() {
    // Each call builds a new valid start, so no case sees another's chunks. It is 12 bytes of RIFF
    // header plus 8 + 16 of "fmt ", which is why the truncated "data" chunk is reported at byte
    // 36.
    auto pcm = [] { return WavBytes().Riff().Fmt(1, 1, 44100, 16); };
    // Several format cases, such as rate 0 and block align, have no "data" chunk at all: the
    // format must be refused before the lack of samples is noticed. For block align, two channels
    // of 16 bits need 4 bytes a frame, and the case claims 3.
    return {
        {"empty file", WavBytes(), "not a WAV file: expected a 12-byte RIFF header, got 0 bytes"},
        {"big-endian RIFX", WavBytes().Raw("RIFX").U32(0).Raw("WAVE"),
         "expected \"RIFF\" at byte 0, got \"RIFX\""},
        {"not WAVE", WavBytes().Raw("RIFF").U32(0).Raw("AVI "), "expected \"WAVE\" at byte 8, got \"AVI \""},
        {"binary garbage", WavBytes().Raw("RIFF").U32(0).U32(0x03020100), "got bytes 00 01 02 03"},
        {"8-bit", WavBytes().Riff().Fmt(1, 1, 8000, 8).Chunk("data", 2).Zeros(2),
         "sample format: expected 16-bit PCM or 32-bit float, got 8-bit PCM"},
        {"24-bit", WavBytes().Riff().Fmt(1, 2, 48000, 24).Chunk("data", 6).Zeros(6), "got 24-bit PCM"},
        {"64-bit float", WavBytes().Riff().Fmt(3, 1, 48000, 64).Chunk("data", 8).Zeros(8),
         "got 64-bit float"},
        {"ADPCM", WavBytes().Riff().Fmt(2, 1, 22050, 4, 256).Chunk("data", 256).Zeros(256),
         "expected PCM (format 1) or IEEE float (format 3), got format 2 (MS ADPCM)"},
        {"24 valid bits of 32", WavBytes().Riff().Extensible(1, 1, 48000, 32, 24),
         "expected all 32 bits valid, got 24"},
        {"six channels", WavBytes().Riff().Fmt(1, 6, 48000, 16).Chunk("data", 12).Zeros(12),
         "channels: expected 1 or 2, got 6"},
        {"rate 0", WavBytes().Riff().Fmt(1, 1, 0, 16), "sample rate: expected 1 to 1000000 Hz, got 0"},
        {"block align", WavBytes().Riff().Fmt(1, 2, 44100, 16, 3), "block align: expected 4 bytes, got 3"},
        {"short fmt", WavBytes().Riff().Chunk("fmt ", 14).Zeros(14), "expected at least 16 bytes, got 14"},
        {"truncated fmt", WavBytes().Riff().Chunk("fmt ", 16).Zeros(10),
         "truncated \"fmt \" chunk at byte 12: header says 16 bytes, file holds 10"},
        {"truncated data", pcm().Chunk("data", 1000).Zeros(100),
         "truncated \"data\" chunk at byte 36: header says 1000 bytes, file holds 100"},
        {"partial frame", WavBytes().Riff().Fmt(1, 2, 44100, 16).Chunk("data", 6).Zeros(6),
         "\"data\" chunk: expected a multiple of 4 bytes, got 6"},
        {"no samples", pcm().Chunk("data", 0), "\"data\" chunk: expected samples, got none"},
        {"data before fmt", WavBytes().Riff().Chunk("data", 2).Zeros(2).Fmt(1, 1, 44100, 16),
         "expected the \"fmt \" chunk before \"data\""},
        {"no fmt", WavBytes().Riff().Chunk("LIST", 0), "expected a \"fmt \" chunk, got none"},
        {"no data", pcm().Chunk("LIST", 2).Zeros(2), "expected a \"data\" chunk, got none"},
        {"chunk runs past the end", pcm().Chunk("LIST", 50).Zeros(4), "truncated \"LIST\" chunk"},
    };
}

TEST(WavParse, MalformedFilesAreRefusedWithFileAndReason) {
    for (const BadWav& bad : BadWavs()) {
        SCOPED_TRACE(bad.what);
        WavReadResult read = ParseWav(bad.bytes.Bytes(), "sounds/bad.wav");
        EXPECT_FALSE(read.Ok());
        EXPECT_THAT(read.error, StartsWith("sounds/bad.wav: "));
        EXPECT_THAT(read.error, HasSubstr(bad.expected));
        // A refused file must not leave half-read samples for a caller who overlooks the error.
        EXPECT_TRUE(read.clip.samples.empty());
    }
}

// The audio system checks clips with ReadWavFile and hands their samples on undecoded: it must take
// and refuse exactly what ReadWav does, and its samples must decode to ReadWav's, bit for bit.
TEST_F(WavFileTest, UndecodedReadAgreesWithTheDecodingReader) {
    std::vector<std::pair<std::string, std::vector<std::byte>>> files;
    {
        ASSERT_EQ(WriteWav(_dir / "pcm.wav", Noise(44100, 2, 5000, 9)), "");
        std::vector<std::byte> bytes;
        // FileBytes yields char while the builder yields std::byte, so the written file is
        // converted to fit the same list.
        for (char c : FileBytes(_dir / "pcm.wav")) bytes.push_back(std::byte(c));
        files.emplace_back("16-bit stereo", bytes);
    }
    WavBytes floats;
    floats.Riff().Fmt(3, 2, 96000, 32).Chunk("junk", 1).Zeros(2);
    // Vectors holding a NaN never compare equal, so the comparison below holds only if both
    // readers replace it.
    floats.Chunk("data", 16).F32(0.25f).F32(-1.5f).F32(std::nanf("")).F32(INFINITY);
    files.emplace_back("float with a NaN between chunks", floats.Bytes());
    WavBytes extensible;
    extensible.Riff().Extensible(1, 1, 8000, 16, 16).Chunk("data", 4).U16(0x4000).U16(0x8000);
    files.emplace_back("extensible mono", extensible.Bytes());
    for (const BadWav& bad : BadWavs()) files.emplace_back(bad.what, bad.bytes.Bytes());

    for (const auto& [what, bytes] : files) {
        SCOPED_TRACE(what);
        const auto path = _dir / "clip.wav";
        {
            // The inner block closes the stream, which flushes it before either reader opens the
            // file. Truncation matters because every case reuses the path, and a shorter file
            // would otherwise keep the tail of a longer one.
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        const WavReadResult decoded = ReadWav(path);
        const WavFile file = ReadWavFile(path);
        // Both readers get the same path, so even the wording of a refusal must match. For
        // accepted files both messages are empty.
        ASSERT_EQ(file.error, decoded.error);
        if (!decoded.Ok()) continue;
        EXPECT_EQ(file.samples.sampleRate, decoded.clip.sampleRate);
        EXPECT_EQ(file.samples.channels, decoded.clip.channels);
        EXPECT_EQ(file.samples.FrameCount(), decoded.clip.FrameCount());
        EXPECT_EQ(file.samples.LengthSeconds(), decoded.clip.LengthSeconds());
        // The buffer is sized beforehand and filled with -7, a value none of the clips contains,
        // so a sample that DecodeWavSamples skipped would show up as a difference.
        std::vector<float> samples(decoded.clip.samples.size(), -7.0f);
        DecodeWavSamples(file.samples, samples);
        EXPECT_EQ(samples, decoded.clip.samples);
    }
    // Nothing to map: a missing file, a folder.
    for (const std::filesystem::path& path : {_dir / "nothing.wav", _dir}) {
        EXPECT_FALSE(ReadWavFile(path).Ok());
        EXPECT_EQ(ReadWavFile(path).error, ReadWav(path).error);
    }
}

}  // namespace
}  // namespace oob
