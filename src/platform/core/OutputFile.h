// A file the game writes for the user (trace, replay, screenshot, recorded sound). A directory or a
// device is refused, a symlink is written through, and the bytes go to a temporary file beside the
// target that takes its place only when everything was written; the temporary file's name carries the
// writer's pid, so a later writer of the same target can tell a killed run's leftovers from a live
// run's. Trace, InputRecorder, WavWriter, WritePng and Settings write through it; the app checks their
// paths with Check before the run starts.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace oob {

class OutputFile {
public:
    // Empty when `path` could be written: missing (in an existing folder the user may write in) or a
    // regular file the user may write, possibly behind symlinks. A file without any write permission
    // counts as read-only even for root, who could replace it: its owner said it should stay.
    // Otherwise the reason, naming the path.
    static std::string Check(const std::filesystem::path& path);
    // The file that writing `path` would replace: symlinks followed, even a dangling one's.
    static std::filesystem::path Destination(const std::filesystem::path& path);
    // Removes the temporary files that writers of `target` left beside it when they were killed
    // (their process is gone); a live writer's stays. Open does it; the number removed.
    static int RemoveStaleTemporaries(const std::filesystem::path& target);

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
