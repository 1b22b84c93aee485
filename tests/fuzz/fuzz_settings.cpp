// The settings reader on arbitrary bytes as settings.json. Whatever the file holds, the game starts:
// a damaged file is moved aside with a notice naming it, and what it saves reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "FuzzScratch.h"
#include "app/Settings.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    const fs::path dir = oob::fuzz::ScratchDir() / "data";
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    const fs::path file = dir / oob::Settings::kFileName;
    oob::fuzz::WriteBytes(file, data, size);

    std::string notice;
    oob::Settings settings = oob::Settings::Load(file, &notice);
    if (!notice.empty()) {
        // Refused: named, and kept aside rather than lost.
        Require(notice.rfind(file.string(), 0) == 0);
        Require(!fs::exists(file));
        Require(std::distance(fs::directory_iterator(dir), fs::directory_iterator()) == 1);
    }
    for (bool muted : {settings.Muted(), !settings.Muted()}) {
        settings.SetMuted(muted);
        Require(settings.Save(file).empty());
        std::string again;
        const oob::Settings read = oob::Settings::Load(file, &again);
        Require(again.empty() && read.Muted() == muted);
        settings = read;
    }
    return 0;
}
