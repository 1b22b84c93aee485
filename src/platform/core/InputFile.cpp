/*
 * Reads whole files with POSIX calls, bounded in size and limited to regular files. Both the
 * check-only and the reading functions go through OpenChecked, which tests type and size by path
 * and again on the open descriptor. The reading loop then enforces the bound itself, since a file
 * can change after the checks. Failure travels as a reason string, where empty means success; the
 * InputFile variants call the BoundedFile ones and put the path in front.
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

// Whole mebibytes are shortened: 16777216 gives "16 MiB", while 1500000 gives "1500000 bytes".
std::string Bound(std::uintmax_t bytes) {
    return bytes % (1u << 20) == 0 ? fmt::format("{} MiB", bytes >> 20) : fmt::format("{} bytes", bytes);
}

std::string CheckType(const struct stat& info, const InputFileRules& rules) {
    if (!S_ISREG(info.st_mode)) return fmt::format("is {}, not a file to read", FileKindName(info.st_mode));
    const auto size = static_cast<std::uintmax_t>(info.st_size);
    if (size == 0 && !rules.mayBeEmpty) return "the file is empty";
    // A file of exactly maxBytes passes.
    if (size > rules.maxBytes)
        return fmt::format("is larger than {} ({} bytes)", Bound(rules.maxBytes), size);
    return {};
}

// Stat first, so that a FIFO is never opened; the open itself does not block either, and the
// descriptor is checked again in case the path changed in between.
int OpenChecked(const std::filesystem::path& path, const InputFileRules& rules, std::string& reason) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        reason = errno == ENOENT ? "no such file" : std::strerror(errno);
        return -1;
    }
    if (reason = CheckType(info, rules); !reason.empty()) return -1;
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        reason = fmt::format("cannot open: {}", std::strerror(errno));
        return -1;
    }
    // CheckType runs only if fstat succeeded, so a reason still empty in this branch means fstat
    // failed and errno holds the cause. It is read before close, which may change it.
    if (fstat(fd, &info) != 0 || !(reason = CheckType(info, rules)).empty()) {
        if (reason.empty()) reason = std::strerror(errno);
        close(fd);
        return -1;
    }
    return fd;
}

std::string Named(const std::filesystem::path& path, const std::string& reason) {
    // An empty reason stays empty, so success is not turned into a message.
    return reason.empty() ? reason : fmt::format("{}: {}", path.string(), reason);
}

}  // namespace

std::string FileKindName(unsigned mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

std::string CheckBoundedFile(const std::filesystem::path& path, InputFileRules rules) {
    std::string reason;
    const int fd = OpenChecked(path, rules, reason);
    if (fd >= 0) close(fd);
    return reason;
}

std::optional<std::string> ReadBoundedFile(const std::filesystem::path& path, std::string& reason,
                                           InputFileRules rules) {
    reason.clear();
    const int fd = OpenChecked(path, rules, reason);
    if (fd < 0) return std::nullopt;
    std::string text;
    struct stat info {};
    // The size is only a hint to save reallocations; the loop below reads until end of file,
    // whatever fstat said.
    if (fstat(fd, &info) == 0) text.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            // A signal interrupted the call before it read anything, so it is simply repeated.
            if (errno == EINTR) continue;
            reason = fmt::format("cannot read: {}", std::strerror(errno));
            close(fd);
            return std::nullopt;
        }
        text.append(buffer, static_cast<std::size_t>(n));
        // A file that grows while it is read is held to the same bound.
        if (text.size() > rules.maxBytes) {
            reason = fmt::format("is larger than {} (it grew while read)", Bound(rules.maxBytes));
            close(fd);
            return std::nullopt;
        }
    }
    close(fd);
    // Checked again because the file may have been truncated after OpenChecked saw its size.
    if (text.empty() && !rules.mayBeEmpty) {
        reason = "the file is empty";
        return std::nullopt;
    }
    return text;
}

std::string CheckInputFile(const std::filesystem::path& path, InputFileRules rules) {
    return Named(path, CheckBoundedFile(path, rules));
}

std::optional<std::string> ReadInputFile(const std::filesystem::path& path, std::string& error,
                                         InputFileRules rules) {
    std::string reason;
    auto text = ReadBoundedFile(path, reason, rules);
    // On success this also clears whatever error held before.
    error = Named(path, reason);
    return text;
}

}  // namespace oob
