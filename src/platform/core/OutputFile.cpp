/*
 * Writes a file through a temporary in the destination's folder and renames it into place on
 * Commit, so the destination keeps its old content until the new one is complete. Open checks the
 * path, clears leftovers of dead processes and creates the temporary; Write, Seek and Flush work
 * on it. The first failure is kept in _error and makes later writes return false, so a caller may
 * look at the result of Commit alone. Without a Commit, the destructor or the next Open discards
 * the temporary.
 */
#include "platform/core/OutputFile.h"

#include "platform/core/InputFile.h"

#include <fmt/format.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>

namespace oob {
namespace fs = std::filesystem;

namespace {

// As many hops as the kernel follows before it gives up with ELOOP.
constexpr int kMaxSymlinkHops = 40;

// The target is meaningful only while error is empty.
struct Resolved {
    fs::path target;
    std::string error;
};

// Follows symlinks by hand, so a dangling one still names the file to create.
Resolved Resolve(const fs::path& path) {
    fs::path at = path;
    for (int hop = 0; hop < kMaxSymlinkHops; ++hop) {
        struct stat info {};
        // The walk ends at the first path that is no symlink, and also at one that lstat cannot
        // find, which is the file to create.
        if (lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return {at, {}};
        std::error_code ec;
        fs::path next = fs::read_symlink(at, ec);
        if (ec) return {{}, fmt::format("{}: cannot read the symlink: {}", path.string(), ec.message())};
        // A relative link counts from the folder holding it: "out/latest" pointing to
        // "runs/a.json" gives "out/runs/a.json".
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    return {{}, fmt::format("{}: too many levels of symlinks", path.string())};
}

// ".<name>.tmp-<pid>-XXXXXX": mkstemp fills the Xs.
std::string TemporaryPrefix(const fs::path& target) {
    // Open and RemoveStaleTemporaries both build on this prefix and must agree on it, or leftovers
    // would not be recognised.
    return fmt::format(".{}.tmp-", target.filename().string());
}

// A killed process keeps its pid until its parent reaps it, but as a zombie it writes nothing more.
bool Running(pid_t pid) {
    // Signal 0 sends nothing and only tests whether the pid exists; a failure other than ESRCH,
    // such as EPERM, means that it does.
    if (kill(pid, 0) != 0 && errno == ESRCH) return false;
    std::ifstream stat(fmt::format("/proc/{}/stat", pid));
    std::string line;
    // Without a readable /proc entry the process counts as running, so its file is kept.
    if (!std::getline(stat, line)) return true;
    // "pid (name) state ...": the name may hold spaces and parentheses, the state follows the last ')'.
    const std::size_t close = line.rfind(')');
    // In "12 (a b) Z 1" the state is two characters past the last parenthesis.
    return close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'Z';
}

mode_t DefaultMode() {
#ifdef __EMSCRIPTEN__
    // The browser's file system starts with a umask of 0777, which would give new files no permissions
    // at all; nobody else shares its files, so they are what a shell's usual umask (022) makes.
    return 0644;
#else
    // The umask can only be read by setting it, so it is put back at once. A mask of 022 gives
    // 0644.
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
        // The mode bits are tested besides access(), because access() grants root writing even to
        // a read-only file.
        if ((info.st_mode & 0222) == 0 || access(resolved.target.c_str(), W_OK) != 0)
            return fmt::format("{}: the file is read-only", path.string());
        // The new file is made beside it: the folder must take it too.
    } else if (errno != ENOENT) {
        return fmt::format("{}: {}", path.string(), std::strerror(errno));
    }
    fs::path dir = resolved.target.parent_path();
    // A bare file name has an empty parent path, meaning the current folder.
    if (dir.empty()) dir = ".";
    if (stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return fmt::format("{}: the folder {} does not exist", path.string(), dir.string());
    }
    // Adding an entry to a folder takes both write and search permission.
    if (access(dir.c_str(), W_OK | X_OK) != 0)
        return fmt::format("{}: cannot write in the folder {}: {}", path.string(), dir.string(),
                           std::strerror(errno));
    return {};
}

fs::path OutputFile::Destination(const fs::path& path) {
    Resolved resolved = Resolve(path);
    return resolved.error.empty() ? resolved.target : path;
}

int OutputFile::RemoveStaleTemporaries(const fs::path& target) {
    const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    const std::string prefix = TemporaryPrefix(target);
    std::error_code ec;
    int removed = 0;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        // Only names with a pid: whose writer is unknown is left alone.
        const std::string rest = name.substr(prefix.size());
        const std::size_t dash = rest.find('-');
        // The rest must be digits up to its first dash: "1234-abcdef" has both the dash and the
        // first non-digit at 4 and passes, "12a-bcdef" has them at 3 and 2 and is skipped.
        if (dash == 0 || dash == std::string::npos || rest.find_first_not_of("0123456789") != dash) continue;
        const long pid = std::strtol(rest.substr(0, dash).c_str(), nullptr, 10);
        // Zero and negative pids would make kill() address process groups. This process's own
        // temporaries may belong to another OutputFile still being written.
        if (pid <= 0 || pid == getpid() || Running(static_cast<pid_t>(pid))) continue;
        std::error_code removeError;
        if (fs::remove(it->path(), removeError)) ++removed;
    }
    return removed;
}

OutputFile::~OutputFile() { Abandon(); }

std::string OutputFile::Open(const fs::path& path) {
    Abandon();
    if (std::string error = Check(path); !error.empty()) return error;
    _shown = path;
    _target = Resolve(path).target;
    _error.clear();

    struct stat info {};
    // A replaced file passes its permissions on to the new one, since the rename puts a different
    // file under the name.
    const mode_t mode = stat(_target.c_str(), &info) == 0 ? (info.st_mode & 07777) : DefaultMode();
    const fs::path dir = _target.parent_path().empty() ? fs::path(".") : _target.parent_path();
    RemoveStaleTemporaries(_target);
    // mkstemp writes the chosen name back into this string, which must therefore be mutable and
    // end in the six Xs.
    std::string name = (dir / fmt::format("{}{}-XXXXXX", TemporaryPrefix(_target), getpid())).string();
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return fmt::format("{}: cannot create a file in {}: {}", path.string(), dir.string(),
                           std::strerror(errno));
    // Set before anything else can fail, so that Abandon finds the temporary and removes it.
    _temp = name;
    // mkstemp creates the file with mode 0600.
    fchmod(fd, mode);
    _file = fdopen(fd, "wb");
    if (!_file) {
        // Saved first, as close and Abandon may overwrite errno. Until fdopen succeeds, the
        // descriptor must be closed by hand.
        const std::string reason = std::strerror(errno);
        close(fd);
        Abandon();
        return fmt::format("{}: cannot write: {}", path.string(), reason);
    }
    return {};
}

bool OutputFile::Fail(std::string_view what) {
    // Later failures are often consequences of the first, so only that one is kept. errno must
    // still be that of the failed call. The false returned lets callers write "return Fail(...)".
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
    // Pushes buffered bytes out first, so that a failure to store them is reported as a write
    // error and not as a seek error.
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
    // A repeated Commit returns the result of the first.
    if (!_file) return _error;
    Flush();
    // The data must reach the disk before the rename, or a crash could leave the name on an
    // incomplete file.
    if (!Failed() && fsync(fileno(_file)) != 0) Fail("cannot write");
    // Runs even after a failure, because the stream has to be released either way; closing can
    // itself report a write error.
    if (std::fclose(_file) != 0) Fail("cannot write");
    _file = nullptr;
    // Both names are in one folder, hence on one file system, where rename replaces the target in
    // a single step.
    if (!Failed() && std::rename(_temp.c_str(), _target.c_str()) != 0) Fail("cannot replace the file");
    if (Failed()) {
        std::remove(_temp.c_str());
    }
    // The name is forgotten so that a later Abandon does not try to remove it.
    _temp.clear();
    return _error;
}

void OutputFile::Abandon() {
    // Harmless to repeat: after Commit or an earlier Abandon both the stream and the name are
    // empty.
    if (_file) std::fclose(_file);
    _file = nullptr;
    if (!_temp.empty()) std::remove(_temp.c_str());
    _temp.clear();
}

}  // namespace oob
