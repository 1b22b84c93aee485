// The browser has no files of its own to watch: the page's content is a package it downloaded.
#include "platform/watch/FileWatcher.h"

namespace oob {

std::unique_ptr<FileWatcher> FileWatcher::Create(const std::filesystem::path& root, std::string* error) {
    if (error) *error = "cannot watch " + root.string() + ": the browser build has no file watching";
    return nullptr;
}

FileWatcher::~FileWatcher() = default;

FileWatcher::Changes FileWatcher::Poll() { return {}; }

}  // namespace oob
