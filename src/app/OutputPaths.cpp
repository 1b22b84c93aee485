/*
 * Compares each output of a run with the files it must not replace and words a refusal for each
 * clash. Paths go through Canonical before they are compared, so different spellings of one place
 * match even when the file does not exist yet.
 */
#include "app/OutputPaths.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <algorithm>
#include <system_error>

#include "app/Settings.h"
#include "platform/core/OutputFile.h"

namespace oob {
namespace fs = std::filesystem;

namespace {

// weakly_canonical resolves the part of the path that exists and keeps the rest, which a new
// output needs. If that fails, the absolute path is only tidied as text, with symlinks left as
// they are.
fs::path Canonical(const fs::path& path) {
    std::error_code ec;
    fs::path destination = OutputFile::Destination(path);
    fs::path canonical = fs::weakly_canonical(fs::absolute(destination, ec), ec);
    return ec ? fs::absolute(destination, ec).lexically_normal() : canonical;
}

// Compares whole path elements, so /g/content2/a is not under /g/content. The directory itself is
// not under itself either: something of path must remain after the match.
bool Under(const fs::path& path, const fs::path& dir) {
    const fs::path file = Canonical(path);
    const fs::path root = Canonical(dir);
    const auto [fileAt, rootAt] = std::mismatch(file.begin(), file.end(), root.begin(), root.end());
    // An empty last element is a trailing slash.
    return (rootAt == root.end() || (std::next(rootAt) == root.end() && rootAt->empty())) &&
           fileAt != file.end();
}

}  // namespace

bool SameFile(const fs::path& a, const fs::path& b) {
    if (Canonical(a) == Canonical(b)) return true;
    struct stat first {
    }, second{};
    // Inode numbers are unique only within one device, so both must agree. If either file is
    // missing, stat fails and the answer is false.
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

std::vector<std::string> CheckOutputPaths(const RunFiles& files) {
    const fs::path store = files.dataDir / "progress.sqlite";
    const std::pair<fs::path, const char*> own[] = {
        {store, "the progress store"},
        {fs::path(store.string() + "-wal"), "the progress store's log"},
        {fs::path(store.string() + "-shm"), "the progress store's index"},
        {fs::path(store.string() + "-journal"), "the progress store's journal"},
        {files.dataDir / Settings::kFileName, "the settings"},
    };
    std::vector<std::string> problems;
    for (std::size_t i = 0; i < files.outputs.size(); ++i) {
        const NamedPath& output = files.outputs[i];
        const auto refuse = [&](const std::string& what) {
            problems.push_back(
                fmt::format("{}: is {}; the run would replace it ({})", output.path, what, output.option));
        };
        // The tests form one chain, so an output gets at most one line, for the first clash found.
        if (const auto it = std::find_if(std::begin(own), std::end(own),
                                         [&](const auto& file) { return SameFile(output.path, file.first); });
            it != std::end(own)) {
            refuse(it->second);
        } else if (Under(output.path, files.contentRoot)) {
            refuse(fmt::format("in the content folder {}", files.contentRoot.string()));
        } else if (const auto input =
                       std::find_if(files.inputs.begin(), files.inputs.end(),
                                    [&](const NamedPath& in) { return SameFile(output.path, in.path); });
                   input != files.inputs.end()) {
            refuse(fmt::format("the file this run reads for {}", input->option));
        } else if (const auto other =
                       std::find_if(files.outputs.begin(), files.outputs.begin() + i,
                                    [&](const NamedPath& out) { return SameFile(output.path, out.path); });
                   other != files.outputs.begin() + i) {
            refuse(fmt::format("also the file for {}", other->option));
        }
    }
    return problems;
}

}  // namespace oob
