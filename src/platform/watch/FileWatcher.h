// Notices files saved, created, moved in or removed anywhere under one folder, through inotify, and
// follows folders made or moved in later. The game's --watch polls it once a frame; Poll never blocks.
#pragma once

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace oob {

class FileWatcher {
public:
    struct Changes {
        // Relative to the root, '/'-separated, sorted, each once.
        std::vector<std::string> files;
        // The kernel dropped events (its queue was full): anything may have changed.
        bool overflowed = false;
        bool Empty() const { return files.empty() && !overflowed; }
    };

    // Null with *error naming the folder when it cannot be watched.
    static std::unique_ptr<FileWatcher> Create(const std::filesystem::path& root, std::string* error);
    ~FileWatcher();
    FileWatcher(const FileWatcher&) = delete;
    FileWatcher& operator=(const FileWatcher&) = delete;

    // What changed since the last batch was handed out. A save is several events, which one poll may
    // see only part of, so a batch is handed out by the first poll that finds nothing new: a file
    // that came and went within it (a tool's temporary file) is left out, and so are editors' own
    // files (hidden ones, "name~" backups). A file written in place counts once it is closed, one
    // saved by renaming a temporary one over it when the rename lands: never half-written.
    Changes Poll();

private:
    explicit FileWatcher(int fd, std::filesystem::path root) : _fd(fd), _root(std::move(root)) {}
    // Watches rel (a folder, "" for the root) and every folder below it; when report is set, also
    // returns the files found there (a folder moved in brings its files with it).
    void AddTree(const std::string& rel, std::vector<std::string>* report);
    void RemoveTree(const std::string& rel);
    std::string Join(const std::string& dir, const std::string& name) const;

    int _fd = -1;
    std::filesystem::path _root;
    std::unordered_map<int, std::string> _folders;  // watch descriptor -> folder relative to the root
    Changes _batch;                                 // gathered since the last one was handed out
    std::set<std::string> _appeared;                // files made or moved in within the batch
};

}  // namespace oob
