/*
 * Encodes a clip as a complete Ogg Vorbis stream in memory and can write the result to a file.
 * Samples go to libvorbis in chunks; after each chunk the finished blocks become packets, the
 * packets become pages, and the pages are appended to the output. The header packets must come
 * before any audio, and an explicit end of stream must follow the last chunk.
 */
#include "VorbisEncoder.h"

#include "platform/core/OutputFile.h"

#include <fmt/format.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace oob::synth {
namespace {

// libvorbis's state, freed in reverse order of set-up whatever path leaves.
struct Encoder {
    vorbis_info info{};
    vorbis_comment comment{};
    vorbis_dsp_state dsp{};
    vorbis_block block{};
    ogg_stream_state stream{};
    // Set once the analysis state, block and stream exist, so that an early return after a refused
    // set-up frees only the info and comment.
    bool analysing = false;

    Encoder() {
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }
    ~Encoder() {
        if (analysing) {
            ogg_stream_clear(&stream);
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
        }
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
    // A copy would hold the same libvorbis pointers, and both destructors would free them.
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;
};

void Append(std::string& out, const ogg_page& page) {
    // The page points into memory owned by the stream, which later calls reuse, so its bytes are
    // copied out at once.
    out.append(reinterpret_cast<const char*>(page.header), static_cast<std::size_t>(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), static_cast<std::size_t>(page.body_len));
}

// Moves every finished block through the bit-rate manager into pages.
void Drain(Encoder& e, std::string& out) {
    ogg_packet packet;
    ogg_page page;
    // One chunk may complete several blocks or none, so this runs until libvorbis asks for more
    // samples.
    while (vorbis_analysis_blockout(&e.dsp, &e.block) == 1) {
        // No packet is taken here because the bit-rate manager hands the packets out below.
        vorbis_analysis(&e.block, nullptr);
        vorbis_bitrate_addblock(&e.block);
        while (vorbis_bitrate_flushpacket(&e.dsp, &packet) == 1) {
            ogg_stream_packetin(&e.stream, &packet);
            while (ogg_stream_pageout(&e.stream, &page) != 0) Append(out, page);
        }
    }
}

}  // namespace

std::string EncodeOggVorbis(const AudioClipData& clip, float quality, std::string& error) {
    if (clip.channels < 1 || clip.channels > 2 || clip.sampleRate <= 0) {
        error = fmt::format("cannot encode {} channels at {} Hz", clip.channels, clip.sampleRate);
        return {};
    }
    Encoder e;
    if (vorbis_encode_init_vbr(&e.info, clip.channels, clip.sampleRate, quality) != 0) {
        error = fmt::format("libvorbis refuses {} channels at {} Hz, quality {}", clip.channels,
                            clip.sampleRate, quality);
        return {};
    }
    vorbis_analysis_init(&e.dsp, &e.info);
    vorbis_block_init(&e.dsp, &e.block);
    ogg_stream_init(&e.stream, kOggSerial);
    e.analysing = true;

    std::string out;
    ogg_packet identification, comments, codebooks;
    vorbis_analysis_headerout(&e.dsp, &e.comment, &identification, &comments, &codebooks);
    // A decoder expects the three headers in exactly this order.
    ogg_stream_packetin(&e.stream, &identification);
    ogg_stream_packetin(&e.stream, &comments);
    ogg_stream_packetin(&e.stream, &codebooks);
    // The headers get pages of their own, so the audio starts on a fresh page.
    ogg_page page;
    while (ogg_stream_flush(&e.stream, &page) != 0) Append(out, page);

    constexpr std::size_t kChunk = 4096;
    const std::size_t frames = clip.FrameCount();
    for (std::size_t start = 0; start < frames; start += kChunk) {
        // The last chunk may be shorter: 10000 frames go in as 4096, 4096 and 1808.
        const std::size_t count = std::min(kChunk, frames - start);
        // The buffer belongs to libvorbis and is requested anew for each chunk, with one plane per
        // channel.
        float** planes = vorbis_analysis_buffer(&e.dsp, static_cast<int>(count));
        for (std::size_t i = 0; i < count; ++i) {
            // Clip samples are interleaved: frame 5 of a stereo clip is at indices 10 and 11.
            for (int c = 0; c < clip.channels; ++c)
                planes[c][i] = clip.samples[(start + i) * static_cast<std::size_t>(clip.channels) + c];
        }
        // A count of 0 would mean the end of the stream; the loop condition guarantees at least
        // one frame here.
        vorbis_analysis_wrote(&e.dsp, static_cast<int>(count));
        Drain(e, out);
    }
    vorbis_analysis_wrote(&e.dsp, 0);  // the end of the stream
    Drain(e, out);
    while (ogg_stream_flush(&e.stream, &page) != 0) Append(out, page);
    return out;
}

std::string WriteOggVorbis(const std::filesystem::path& path, const AudioClipData& clip, float quality) {
    // EncodeOggVorbis sets this only on failure, so it has to start empty; the check below tests
    // it rather than the bytes.
    std::string error;
    const std::string bytes = EncodeOggVorbis(clip, quality, error);
    if (!error.empty()) return fmt::format("{}: {}", path.string(), error);
    OutputFile file;
    // Open reports failure as a non-empty text, which is passed on unchanged.
    if (auto failed = file.Open(path); !failed.empty()) return failed;
    file.Write(bytes);
    return file.Commit();
}

}  // namespace oob::synth
