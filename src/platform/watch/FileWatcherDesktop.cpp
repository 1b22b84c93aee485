#include "platform/watch/FileWatcher.h"

#include <fmt/format.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <system_error>
#include <utility>

namespace oob {
namespace fs = std::filesystem;

namespace {
constexpr std::uint32_t kFolderEvents =
    IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE | IN_DELETE_SELF | IN_ONLYDIR;

bool EditorsOwn(std::string_view name) { return name.empty() || name.front() == '.' || name.back() == '~'; }
}  // namespace

std::unique_ptr<FileWatcher> FileWatcher::Create(const fs::path& root, std::string* error) {
    std::error_code ec;
    if (!fs::is_directory(root, ec)) {
        if (error) *error = fmt::format("{}: not a folder to watch", root.string());
        return nullptr;
    }
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) {
        if (error) *error = fmt::format("cannot watch {}: {}", root.string(), std::strerror(errno));
        return nullptr;
    }
    std::unique_ptr<FileWatcher> watcher(new FileWatcher(fd, fs::canonical(root, ec)));
    watcher->AddTree("", nullptr);
    if (watcher->_folders.empty()) {
        if (error) *error = fmt::format("cannot watch {}: {}", root.string(), std::strerror(errno));
        return nullptr;
    }
    return watcher;
}

FileWatcher::~FileWatcher() {
    if (_fd >= 0) close(_fd);
}

std::string FileWatcher::Join(const std::string& dir, const std::string& name) const {
    return dir.empty() ? name : dir + "/" + name;
}

void FileWatcher::AddTree(const std::string& rel, std::vector<std::string>* report) {
    const fs::path folder = rel.empty() ? _root : _root / rel;
    const int wd = inotify_add_watch(_fd, folder.c_str(), kFolderEvents);
    if (wd < 0) return;  // gone again already, or the watch limit: the rest of the tree still works
    _folders[wd] = rel;
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (EditorsOwn(name)) continue;
        // Symlinked folders are not followed: a link out of the tree would watch the world.
        if (it->is_directory(ec) && !it->is_symlink(ec)) {
            AddTree(Join(rel, name), report);
        } else if (report) {
            report->push_back(Join(rel, name));
        }
    }
}

void FileWatcher::RemoveTree(const std::string& rel) {
    for (auto it = _folders.begin(); it != _folders.end();) {
        const std::string& folder = it->second;
        if (folder == rel || folder.starts_with(rel + "/")) {
            inotify_rm_watch(_fd, it->first);
            it = _folders.erase(it);
        } else {
            ++it;
        }
    }
}

FileWatcher::Changes FileWatcher::Poll() {
    Changes& changes = _batch;
    bool news = false;
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        const ssize_t length = read(_fd, buffer, sizeof buffer);
        if (length <= 0) break;  // EAGAIN: nothing more queued
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                changes.overflowed = news = true;
                continue;
            }
            const auto folder = _folders.find(event->wd);
            if (folder == _folders.end()) continue;
            if (event->mask & IN_IGNORED) {
                _folders.erase(folder);
                continue;
            }
            if (event->len == 0) continue;  // about the folder itself (IN_DELETE_SELF): IN_IGNORED follows
            const std::string name = event->name;
            if (EditorsOwn(name)) continue;
            const std::string rel = Join(folder->second, name);
            news = true;
            if (event->mask & IN_ISDIR) {
                if (event->mask & (IN_CREATE | IN_MOVED_TO)) {
                    RemoveTree(rel);
                    AddTree(rel, &changes.files);
                } else if (event->mask & IN_MOVED_FROM) {
                    // Its watches would go on reporting under the old name.
                    RemoveTree(rel);
                }
                continue;
            }
            if (event->mask & (IN_CREATE | IN_MOVED_TO)) {
                _appeared.insert(rel);
            } else if ((event->mask & (IN_DELETE | IN_MOVED_FROM)) && _appeared.erase(rel)) {
                // Came and went within the batch: a tool's temporary file, nothing to check.
                std::erase(changes.files, rel);
                continue;
            }
            changes.files.push_back(rel);
        }
    }
    if (news && changes.overflowed) {
        // Folders made while events were lost have no watch yet.
        for (const auto& [wd, rel] : _folders) inotify_rm_watch(_fd, wd);
        _folders.clear();
        AddTree("", nullptr);
    }
    // An editor's save is several events, which a poll may see only part of: the batch is handed
    // out once a poll finds nothing new.
    if (news) return {};
    _appeared.clear();
    std::sort(changes.files.begin(), changes.files.end());
    changes.files.erase(std::unique(changes.files.begin(), changes.files.end()), changes.files.end());
    return std::exchange(_batch, {});
}

}  // namespace oob
