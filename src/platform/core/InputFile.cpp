/*
 * Checks and reads files through plain POSIX calls. CheckInputFile and ReadInputFile both go
 * through OpenChecked, which applies CheckType before and after opening; the first then closes the
 * descriptor, the second reads it to the end. Failures come back as text that names the path, not
 * as exceptions of their own.
 */
#include "platform/core/InputFile.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace oob {
namespace {

// Returns an empty string when the file passes. The type is judged before the size, and the limit
// is inclusive: a file of exactly maxBytes is accepted.
std::string CheckType(const std::filesystem::path& path, const struct stat& info,
                      const InputFileRules& rules) {
    if (!S_ISREG(info.st_mode))
        return fmt::format("{}: is {}, not a file to read", path.string(), FileKindName(info.st_mode));
    const auto size = static_cast<std::uintmax_t>(info.st_size);
    if (size == 0 && !rules.mayBeEmpty) return fmt::format("{}: the file is empty", path.string());
    if (size > rules.maxBytes) {
        return fmt::format("{}: the file has {} bytes, more than the {} allowed", path.string(), size,
                           rules.maxBytes);
    }
    return {};
}

// Stat first, so that a FIFO is never opened; the open itself does not block either, and the
// descriptor is checked again in case the path changed in between.
int OpenChecked(const std::filesystem::path& path, const InputFileRules& rules, std::string& error) {
    struct stat info {};
    // stat follows symbolic links, so a link to a regular file is accepted.
    if (stat(path.c_str(), &info) != 0) {
        error = fmt::format("{}: {}", path.string(), errno == ENOENT ? "no such file" : std::strerror(errno));
        return -1;
    }
    if (error = CheckType(path, info, rules); !error.empty()) return -1;
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = fmt::format("{}: cannot open: {}", path.string(), std::strerror(errno));
        return -1;
    }
    // When fstat itself fails, error is still empty from the first check, and the next line fills
    // it from errno; otherwise CheckType's reason stands. The text is built before close, which
    // may change errno.
    if (fstat(fd, &info) != 0 || !(error = CheckType(path, info, rules)).empty()) {
        if (error.empty()) error = fmt::format("{}: {}", path.string(), std::strerror(errno));
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

// Expects a mode that is not a regular file's; a regular one would get the last answer too.
std::string FileKindName(unsigned mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

std::string CheckInputFile(const std::filesystem::path& path, InputFileRules rules) {
    std::string error;
    const int fd = OpenChecked(path, rules, error);
    // Opening is part of the check, since stat succeeds even on a file the user may not read.
    if (fd >= 0) close(fd);
    return error;
}

std::optional<std::string> ReadInputFile(const std::filesystem::path& path, std::string& error,
                                         InputFileRules rules) {
    const int fd = OpenChecked(path, rules, error);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            // A signal interrupted the call before any data arrived, so the read is simply
            // repeated.
            if (errno == EINTR) continue;
            error = fmt::format("{}: cannot read: {}", path.string(), std::strerror(errno));
            close(fd);
            return std::nullopt;
        }
        text.append(buffer, static_cast<std::size_t>(n));
        // A file that grows while it is read is held to the same bound.
        if (text.size() > rules.maxBytes) {
            // Gives no actual size, unlike CheckType, because reading stops at the first chunk
            // past the limit.
            error =
                fmt::format("{}: the file has more than the {} bytes allowed", path.string(), rules.maxBytes);
            close(fd);
            return std::nullopt;
        }
    }
    close(fd);
    return text;
}

}  // namespace oob
