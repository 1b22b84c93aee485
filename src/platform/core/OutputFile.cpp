#include "platform/core/OutputFile.h"

#include "platform/core/InputFile.h"

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace oob {
namespace fs = std::filesystem;

namespace {

// As many hops as the kernel follows before it gives up with ELOOP.
constexpr int kMaxSymlinkHops = 40;

struct Resolved {
    fs::path target;
    std::string error;
};

// Follows symlinks by hand, so a dangling one still names the file to create.
Resolved Resolve(const fs::path& path) {
    fs::path at = path;
    for (int hop = 0; hop < kMaxSymlinkHops; ++hop) {
        struct stat info {};
        if (lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return {at, {}};
        std::error_code ec;
        fs::path next = fs::read_symlink(at, ec);
        if (ec) return {{}, fmt::format("{}: cannot read the symlink: {}", path.string(), ec.message())};
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    return {{}, fmt::format("{}: too many levels of symlinks", path.string())};
}

mode_t DefaultMode() {
#ifdef __EMSCRIPTEN__
    // The browser's file system starts with a umask of 0777, which would give new files no permissions
    // at all; nobody else shares its files, so they are what a shell's usual umask (022) makes.
    return 0644;
#else
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
#endif
}

}  // namespace

std::string OutputFile::Check(const fs::path& path) {
    if (path.empty()) return "an output file needs a name";
    Resolved resolved = Resolve(path);
    if (!resolved.error.empty()) return resolved.error;
    struct stat info {};
    if (stat(resolved.target.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) {
            return fmt::format("{}: is {}, not a file to write", path.string(), FileKindName(info.st_mode));
        }
        return {};
    }
    if (errno != ENOENT) return fmt::format("{}: {}", path.string(), std::strerror(errno));
    fs::path dir = resolved.target.parent_path();
    if (dir.empty()) dir = ".";
    if (stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return fmt::format("{}: the folder {} does not exist", path.string(), dir.string());
    }
    return {};
}

OutputFile::~OutputFile() { Abandon(); }

std::string OutputFile::Open(const fs::path& path) {
    Abandon();
    if (std::string error = Check(path); !error.empty()) return error;
    _shown = path;
    _target = Resolve(path).target;
    _error.clear();

    struct stat info {};
    const mode_t mode = stat(_target.c_str(), &info) == 0 ? (info.st_mode & 07777) : DefaultMode();
    const fs::path dir = _target.parent_path().empty() ? fs::path(".") : _target.parent_path();
    std::string name = (dir / fmt::format(".{}.tmp-XXXXXX", _target.filename().string())).string();
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return fmt::format("{}: cannot create a file in {}: {}", path.string(), dir.string(),
                           std::strerror(errno));
    _temp = name;
    fchmod(fd, mode);
    _file = fdopen(fd, "wb");
    if (!_file) {
        const std::string reason = std::strerror(errno);
        close(fd);
        Abandon();
        return fmt::format("{}: cannot write: {}", path.string(), reason);
    }
    return {};
}

bool OutputFile::Fail(std::string_view what) {
    if (_error.empty()) _error = fmt::format("{}: {}: {}", _shown.string(), what, std::strerror(errno));
    return false;
}

bool OutputFile::Write(std::string_view bytes) {
    if (!_file || Failed()) return false;
    if (std::fwrite(bytes.data(), 1, bytes.size(), _file) != bytes.size()) return Fail("cannot write");
    return true;
}

bool OutputFile::Seek(std::uint64_t offset) {
    if (!_file || Failed()) return false;
    if (fflush(_file) != 0) return Fail("cannot write");
    if (fseeko(_file, static_cast<off_t>(offset), SEEK_SET) != 0) return Fail("cannot seek");
    return true;
}

bool OutputFile::Flush() {
    if (!_file || Failed()) return false;
    if (fflush(_file) != 0) return Fail("cannot write");
    return true;
}

std::string OutputFile::Commit() {
    if (!_file) return _error;
    Flush();
    if (!Failed() && fsync(fileno(_file)) != 0) Fail("cannot write");
    if (std::fclose(_file) != 0) Fail("cannot write");
    _file = nullptr;
    if (!Failed() && std::rename(_temp.c_str(), _target.c_str()) != 0) Fail("cannot replace the file");
    if (Failed()) {
        std::remove(_temp.c_str());
    }
    _temp.clear();
    return _error;
}

void OutputFile::Abandon() {
    if (_file) std::fclose(_file);
    _file = nullptr;
    if (!_temp.empty()) std::remove(_temp.c_str());
    _temp.clear();
}

}  // namespace oob
