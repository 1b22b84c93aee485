// A content root in a fresh temporary folder named "content", filled by the test and removed after it.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace oob::test {

class TempContent {
public:
    TempContent() {
        static int counter = 0;
        _base = std::filesystem::temp_directory_path() /
                ("oob-content-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(_base);
        std::filesystem::create_directories(Root());
    }
    ~TempContent() {
        std::error_code ec;
        std::filesystem::remove_all(_base, ec);
    }
    TempContent(const TempContent&) = delete;
    TempContent& operator=(const TempContent&) = delete;

    std::filesystem::path Root() const { return _base / "content"; }
    // The folder around the root, for files that must lie outside it.
    std::filesystem::path Outside() const { return _base; }

    void Write(const std::string& rel, const std::string& text) const {
        const auto path = Root() / rel;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

private:
    std::filesystem::path _base;
};

}  // namespace oob::test
