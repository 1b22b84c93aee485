// A file the game writes for the user (trace, replay, screenshot, recorded sound). A directory or a
// device is refused, a symlink is written through, and the bytes go to a temporary file beside the
// target that takes its place only when everything was written. Trace, InputRecorder, WavWriter and
// WritePng write through it; the app checks their paths with Check before the run starts.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace oob {

class OutputFile {
public:
    // Empty when `path` could be written: missing (in an existing folder) or a regular file, possibly
    // behind symlinks. Otherwise the reason, naming the path.
    static std::string Check(const std::filesystem::path& path);

    OutputFile() = default;
    ~OutputFile();  // without a Commit the target stays as it was
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Empty on success, else the reason naming the path.
    std::string Open(const std::filesystem::path& path);
    bool IsOpen() const { return _file != nullptr; }

    // False once any write failed; the first failure is kept for Commit.
    bool Write(std::string_view bytes);
    bool Write(const void* data, std::size_t size) { return Write({static_cast<const char*>(data), size}); }
    bool Seek(std::uint64_t offset);
    // Pushes buffered bytes to the system, so a full disk shows at once rather than at the end.
    bool Flush();
    bool Failed() const { return !_error.empty(); }

    // Closes and moves the temporary file into place; empty on success, else the reason (the target
    // is then untouched and the temporary file removed).
    std::string Commit();
    // Closes and removes the temporary file.
    void Abandon();

    // The file that will be replaced: the path given, with symlinks followed.
    const std::filesystem::path& Target() const { return _target; }

private:
    bool Fail(std::string_view what);

    std::FILE* _file = nullptr;
    std::filesystem::path _shown;  // as the user named it
    std::filesystem::path _target;
    std::filesystem::path _temp;
    std::string _error;
};

}  // namespace oob
