// The first check of an Ogg Vorbis file, before stb_vorbis sees it: the Ogg pages up to the end of the
// comment header, and every length in that header. stb_vorbis trusts those lengths (it allocates what they
// say and writes at a negative one), so the Ogg reader and the content check call this first.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace oob {

// Empty when the identification and comment headers are whole and consistent; else "<name>: <what>"
// with the byte offset of the fault.
std::string CheckVorbisHeaders(std::span<const std::byte> bytes, std::string_view name);

}  // namespace oob
