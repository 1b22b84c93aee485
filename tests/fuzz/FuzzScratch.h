// A fuzz target's own folder under the temp dir, made on first use, for readers that take a path: each
// input is written to a file there before the reader opens it. One per process, so parallel jobs never
// share a file; libFuzzer often ends without running atexit, so scripts/fuzz clears its TMPDIR itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>

namespace oob::fuzz {

inline const std::filesystem::path& ScratchDir() {
    static const std::filesystem::path dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "oobleck-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(ScratchDir(), ec);
        });
        return std::filesystem::path(pattern);
    }();
    return dir;
}

inline void WriteBytes(const std::filesystem::path& file, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) std::abort();  // a scratch file that cannot be written would fuzz nothing
}

// The input as a file of the given name in the scratch folder.
inline std::filesystem::path WriteScratch(const std::string& name, const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path file = ScratchDir() / name;
    WriteBytes(file, data, size);
    return file;
}

}  // namespace oob::fuzz
