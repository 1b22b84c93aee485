// Each kind of file the game reads, replaced by a FIFO, a folder, nothing or a file past its bound,
// through the real executable: `--check` refuses it by name with exit 2, and a run that reads it stops
// with exit 2 naming it; never a hang (each run is under a time limit), a crash or "content ok".
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../platform/anim/GlbJson.h"
#include "Exec.h"
#include "TempDir.h"
#include "platform/render/Font.h"

namespace oob {
namespace {

namespace fs = std::filesystem;
using test::RunGame;

enum class Kind { Fifo, Folder, Missing, Oversized };

const char* Name(Kind kind) {
    switch (kind) {
        case Kind::Fifo:
            return "a FIFO";
        case Kind::Folder:
            return "a folder";
        case Kind::Missing:
            return "missing";
        default:
            return "oversized";
    }
}

// Puts `kind` where the file was. An oversized file is sparse: its bytes are never written or read.
void Replace(const fs::path& file, Kind kind, std::uintmax_t bound) {
    fs::remove(file);
    switch (kind) {
        case Kind::Fifo:
            ASSERT_EQ(mkfifo(file.c_str(), 0644), 0);
            break;
        case Kind::Folder:
            fs::create_directories(file / "inside");
            break;
        case Kind::Missing:
            break;
        case Kind::Oversized:
            std::ofstream(file, std::ios::binary) << "x";
            fs::resize_file(file, bound + 1);
            break;
    }
}

struct File {
    std::string rel;
    std::uintmax_t bound;
};

// One of each kind the content holds, and the shaders and kernel that no content file names.
const std::vector<File>& ContentFiles() {
    static const std::vector<File> files = {
        {"levels/01-first.json", 16u << 20},   {"materials/glass.json", 16u << 20},
        {"data/game_data.json", 16u << 20},    {"sounds/win.wav", 256u << 20},
        {"sounds/soundtrack_1.ogg", 16u << 20}, {"characters/player.glb", 16u << 20},
        {"shaders/lit.frag", 16u << 20},       {"shaders/unlit.vert", 16u << 20},
        {"shaders/unlit.frag", 16u << 20},     {"shaders/shadow.vert", 16u << 20},
        {"compute/fluid.comp", 16u << 20},
    };
    return files;
}

class ContentFileKinds : public ::testing::TestWithParam<File> {};

TEST_P(ContentFileKinds, TheCheckRefusesEachThatIsNotAFileToReadByName) {
    const File& file = GetParam();
    {
        for (Kind kind : {Kind::Fifo, Kind::Folder, Kind::Missing, Kind::Oversized}) {
            SCOPED_TRACE(file.rel + " " + Name(kind));
            TempDir dir;
            fs::copy(OOBLECK_SOURCE_CONTENT, dir.Path() / "content", fs::copy_options::recursive);
            Replace(dir.Path() / "content" / file.rel, kind, file.bound);
            const auto run = RunGame("--check --content " + dir / "content", dir, "", 60);
            EXPECT_EQ(run.code, 2) << run.out << run.err;
            // A missing file is named where content names it ("no such file: \"sounds/win.wav\"").
            EXPECT_NE(run.err.find(kind == Kind::Missing ? file.rel : "content/" + file.rel), std::string::npos)
                << run.err;
            EXPECT_EQ(run.out.find("content ok"), std::string::npos) << run.out;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EachKind, ContentFileKinds, ::testing::ValuesIn(ContentFiles()),
                         [](const ::testing::TestParamInfo<File>& info) {
                             std::string name;
                             for (char c : info.param.rel) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// A run reads the content its scene names, the shaders when it draws and the kernel at start; none of
// them is waited on as a FIFO or read past its bound.
TEST(ContentFiles, ARunStopsOnAFileItCannotReadNamingIt) {
    const std::string headless = "--headless --frames 3";
    const std::string drawing = "--frames 3 --screenshot shot.png --at 0";
    struct Case {
        std::string rel;
        std::string args;
        std::uintmax_t bound = 16u << 20;
    } cases[] = {
        {"levels/01-first.json", headless},       {"materials/glass.json", headless},
        {"sounds/win.wav", headless, 256u << 20}, {"characters/player.glb", headless},
        {"compute/fluid.comp", headless},         {"shaders/unlit.vert", drawing},
        {"shaders/shadow.vert", drawing},
    };
    for (const Case& c : cases) {
        for (Kind kind : {Kind::Fifo, Kind::Folder, Kind::Oversized}) {
            SCOPED_TRACE(c.rel + " " + Name(kind));
            TempDir dir;
            fs::copy(OOBLECK_SOURCE_CONTENT, dir.Path() / "content", fs::copy_options::recursive);
            Replace(dir.Path() / "content" / c.rel, kind, c.bound);
            const auto run = RunGame(c.args + " --content " + dir / "content" + " --data-dir " + dir / "data",
                                     dir, "cd " + dir.Path().string() + " && SDL_VIDEODRIVER=offscreen", 60);
            EXPECT_EQ(run.code, 2) << run.err;
            EXPECT_NE(run.err.find(c.rel), std::string::npos) << run.err;
            EXPECT_FALSE(fs::exists(dir / "shot.png"));
        }
    }
}

// A damaged character file is refused at its place by the check, whose own reading stays inside the
// file's buffer (a count of 2^62 once made the check write past it).
TEST(ContentFiles, TheCheckRefusesACharacterWhoseBoundsWouldWrap) {
    using nlohmann::json;
    const std::string glb = test::ReadText(OOBLECK_SOURCE_CONTENT "/characters/player.glb");
    const json original = test::ReadGlbJson(glb);
    const std::size_t position = original["meshes"][0]["primitives"][0]["attributes"]["POSITION"];
    const std::size_t view = original["accessors"][position]["bufferView"];
    struct Case {
        const char* name;
        std::function<void(json&)> change;
        std::string place;
    } cases[] = {
        {"count 2^62", [&](json& j) { j["accessors"][position]["count"] = std::uint64_t(1) << 62; },
         "/accessors/" + std::to_string(position) + "/count"},
        {"accessor offset 2^64 - 4", [&](json& j) { j["accessors"][position]["byteOffset"] = ~std::uint64_t(3); },
         "/accessors/" + std::to_string(position) + "/byteOffset"},
        {"view offset 2^64 - 4", [&](json& j) { j["bufferViews"][view]["byteOffset"] = ~std::uint64_t(3); },
         "/bufferViews/" + std::to_string(view)},
        {"view length 2^64 - 8",
         [&](json& j) {
             j["bufferViews"][view]["byteOffset"] = 16;
             j["bufferViews"][view]["byteLength"] = ~std::uint64_t(7);
         },
         "/bufferViews/" + std::to_string(view)},
        {"a buffer of no bytes (the glTF library throws)", [&](json& j) { j["buffers"][0]["byteLength"] = 0; },
         "not a readable glTF binary"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        fs::copy(OOBLECK_SOURCE_CONTENT, dir.Path() / "content", fs::copy_options::recursive);
        json changed = original;
        c.change(changed);
        test::WriteText(dir / "content/characters/player.glb", test::WithGlbJson(glb, changed));
        const auto run = RunGame("--check --content " + dir / "content", dir, "", 60);
        EXPECT_EQ(run.code, 2) << run.out << run.err;
        EXPECT_NE(run.err.find("content/characters/player.glb: " + c.place), std::string::npos) << run.err;
    }
}

// The font is read before any thread starts, by the same reader the window's thread uses, and a font
// whose tables reach past its end is refused before stb reads them.
TEST(ContentFiles, AFontThatCannotBeReadStopsEveryRunBeforeItStarts) {
    TempDir dir;
    const std::string font = test::ReadText(Font::DefaultPath());
    test::WriteText(dir / "cut.ttf", font.substr(0, 300));
    test::WriteText(dir / "half.ttf", font.substr(0, font.size() / 2));
    {
        std::ofstream(dir / "big.ttf") << "x";
        fs::resize_file(dir / "big.ttf", (64u << 20) + 1);
    }
    ASSERT_EQ(mkfifo((dir / "fifo.ttf").c_str(), 0644), 0);
    fs::create_directories(dir / "folder.ttf");
    test::WriteText(dir / "empty.ttf", "");
    struct Case {
        std::string font;
        const char* says;
    } cases[] = {
        {dir / "cut.ttf", "not a usable TrueType font"},  {dir / "half.ttf", "not a usable TrueType font"},
        {dir / "big.ttf", "is larger than 64 MiB"},      {dir / "fifo.ttf", "is a FIFO"},
        {dir / "folder.ttf", "is a directory"},          {dir / "empty.ttf", "the file is empty"},
        {"/dev/zero", "is a device"},
    };
    const std::string prefix = "cd " + dir.Path().string() + " && SDL_VIDEODRIVER=offscreen";
    for (const Case& c : cases) {
        for (const char* mode : {"--headless --frames 2", "--frames 2", "--frames 2 --screenshot shot.png --at 0"}) {
            SCOPED_TRACE(c.font + " " + mode);
            const auto run = RunGame(std::string(mode) + " --font " + c.font + " --data-dir " + dir / "data", dir, prefix, 60);
            EXPECT_EQ(run.code, 2) << run.err;
            EXPECT_NE(run.err.find(c.font + ": "), std::string::npos) << run.err;
            EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
            // Refused once, before anything else began.
            EXPECT_EQ(test::Occurrences(run.err, c.font), 1) << run.err;
            EXPECT_FALSE(fs::exists(dir / "shot.png"));
        }
    }
}

}  // namespace
}  // namespace oob
