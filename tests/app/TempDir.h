// A fresh directory under the system temp dir, removed with everything in it at the end of the test.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace oob {

class TempDir {
public:
    TempDir() {
        std::random_device device;
        _path = std::filesystem::temp_directory_path() / ("oobleck-test-" + std::to_string(device()));
        std::filesystem::create_directories(_path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return _path; }
    std::string operator/(const std::string& name) const { return (_path / name).string(); }

private:
    std::filesystem::path _path;
};

// A copy of the content folder at dir/content with the first `what` in `file` replaced by `with`;
// false when `file` does not hold `what` (the case no longer matches the shipped content).
inline bool CopyContentWithEdit(const std::filesystem::path& source, const std::filesystem::path& dir,
                                const std::string& file, const std::string& what, const std::string& with) {
    std::filesystem::copy(source, dir / "content", std::filesystem::copy_options::recursive);
    const std::filesystem::path path = dir / "content" / file;
    std::stringstream read;
    read << std::ifstream(path, std::ios::binary).rdbuf();
    std::string text = read.str();
    const auto at = text.find(what);
    if (at == std::string::npos) return false;
    text.replace(at, what.size(), with);
    std::ofstream(path, std::ios::binary) << text;
    return true;
}

}  // namespace oob
