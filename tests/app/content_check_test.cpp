// `oobleck --check` on broken copies of the shipped content: each fault is named with its file and its
// line or pointer, and the check exits 2 without opening a window.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "TempDir.h"

namespace oob {
namespace {

namespace fs = std::filesystem;

// Each test copies the shipped content into a temporary directory, damages one thing in the copy,
// runs the executable on it through Check and looks for the expected message in stderr. Every case
// gets its own copy, so no damage carries over and the source content stays untouched. Text faults
// come from the kCases table, mostly by way of Edit, while damaged soundtracks are changed as raw
// bytes in a test of their own. ReadText serves both sides, reading content to change and the
// captured stderr; it gives an empty string for a file it can't open.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces the one occurrence of what in the file.
void Edit(const fs::path& file, const std::string& what, const std::string& with) {
    std::string text = ReadText(file);
    const auto at = text.find(what);
    // If the shipped content is reworded, this names the text that is gone. ASSERT returns from
    // Edit only, so the calling test goes on with the file unchanged.
    ASSERT_NE(at, std::string::npos) << what << " not in " << file;
    text.replace(at, what.size(), with);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the game reads it.
    std::ofstream(file, std::ios::binary) << text;
}

struct CheckRun {
    int code = -1;
    std::string err;
};

// The environment text is placed after env's own options, so settings such as PATH=/nonexistent
// apply to the game alone and not to the test process.
CheckRun Check(const TempDir& dir, const std::string& environment = "") {
    // No display: the check must not need one.
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY " + environment + " " + OOBLECK_EXE +
                                " --check --content " + dir / "content" + " >/dev/null 2>" + dir / "err.txt";
    // system() returns a wait status, not an exit code. It also waits for the command to end, so
    // err.txt is complete when it is read.
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(dir.Path() / "err.txt")};
}

// breakIt receives the content directory of the copy, not the temporary directory above it.
struct Case {
    const char* name;
    std::function<void(const fs::path& content)> breakIt;
    const char* expected;  // a line of stderr begins with this
    const char* environment = "";
};

// Numbers are tested at two limits: 1e309 exceeds the largest double (about 1.8e308) and is
// refused with line and column, while 1e39 fits a double but not a float (about 3.4e38). The
// duplicate key is made by renaming _RimMax to _RimMin. A missing shader half is reported against
// a material that uses the shader.
const Case kCases[] = {
    {"a shader that does not compile",
     [](const fs::path& c) { Edit(c / "shaders/lit.frag", "in vec3 vNormal;", "in vec3 vNormal = 1;"); },
     "content/shaders/lit.frag:6: does not compile as GLSL 3.30: "},
    {"a shader only a desktop takes",
     [](const fs::path& c) { Edit(c / "shaders/unlit.frag", "precision highp float;", "// no precision"); },
     "content/shaders/unlit.frag:"},
    {"a shader with half of its pair missing",
     [](const fs::path& c) { fs::remove(c / "shaders/lit.frag"); },
     "content/materials/coin.json: /shader: shader \"lit\" needs shaders/lit.frag, which is missing"},
    {"a material number beyond a double",
     [](const fs::path& c) { Edit(c / "materials/oobleck.json", "\"_RimMin\": 0.7", "\"_RimMin\": 1e309"); },
     "content/materials/oobleck.json:7:25: 1e309 is too large for a number"},
    {"a material key given twice",
     [](const fs::path& c) { Edit(c / "materials/oobleck.json", "\"_RimMax\": 1.0", "\"_RimMin\": 1.0"); },
     "content/materials/oobleck.json: /floats/_RimMin: duplicate key"},
    {"a content number beyond a float",
     [](const fs::path& c) {
         Edit(c / "data/game_data.json", "\"playerSpeed\": 7.0", "\"playerSpeed\": 1e39");
     },
     "content/data/game_data.json: /playerSpeed: 1e+39 is out of range for a float field"},
    {"a chain of templates too deep",
     [](const fs::path& c) {
         // Writes 0.json to 39.json, each naming the next as its child's template, with 39.json
         // ending the chain. Counting 0.json as level 1, 31.json is level 32, so its reference to
         // 32.json is the first beyond the limit and the message points there.
         for (int i = 0; i < 40; ++i) {
             const std::string child =
                 i + 1 < 40 ? "{\"template\": \"levels/chain/" + std::to_string(i + 1) + ".json\"}"
                            : "{\"name\": \"end\"}";
             fs::create_directories(c / "levels/chain");
             std::ofstream(c / ("levels/chain/" + std::to_string(i) + ".json"))
                 << "{\"object\": {\"name\": \"link\", \"children\": [" << child << "]}}";
         }
     },
     "content/levels/chain/31.json: /object/children/0/template: files nest deeper than 32 levels"},
    {"a compute kernel the CPU backend has no twin of",
     [](const fs::path& c) { Edit(c / "compute/fluid.comp", "// kernel: Calculate", "// kernel: Spread"); },
     "content/compute/fluid.comp: kernel 'Spread' has no C++ twin for the CPU backend"},
    {"a compute program that names no kernel",
     [](const fs::path& c) { Edit(c / "compute/fluid.comp", "// kernel: Calculate", "// Calculate"); },
     "content/compute/fluid.comp: declares no kernel (a line \"// kernel: Name\")"},
    {"no shader validator", [](const fs::path&) {},
     "content/shaders: glslangValidator was not found, so shaders cannot be checked", "PATH=/nonexistent"},
};

TEST(ContentCheck, EachBrokenCopyOfTheGameIsRefusedWithItsPlace) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        fs::copy(OOBLECK_SOURCE_CONTENT, dir.Path() / "content", fs::copy_options::recursive);
        c.breakIt(dir.Path() / "content");
        const CheckRun run = Check(dir, c.environment);
        EXPECT_EQ(run.code, 2) << run.err;
        // The message must begin a line: either at the very start of stderr or straight after a
        // newline. Other lines may come before it.
        EXPECT_TRUE(run.err.rfind(c.expected, 0) == 0 ||
                    run.err.find(std::string("\n") + c.expected) != std::string::npos)
            << run.err;
    }
}

// The soundtracks are Ogg Vorbis: a damaged one is named with what is wrong with it.
TEST(ContentCheck, ADamagedSoundtrackIsRefusedWithWhatIsWrong) {
    struct OggCase {
        const char* name;
        std::function<void(std::string& bytes)> damage;
        const char* expected;
    };
    // Halving the file loses its end, flipping one bit in the middle breaks a checksum, and
    // overwriting the first four bytes spoils the "OggS" mark. The bytes 52 49 46 46 in the last
    // message are "RIFF" in hex.
    const OggCase cases[] = {
        {"cut short", [](std::string& b) { b.resize(b.size() / 2); }, "(truncated?)"},
        {"a byte changed", [](std::string& b) { b[b.size() / 2] ^= 0x01; },
         "checksum mismatch (the file is damaged)"},
        {"a WAV under the Ogg name", [](std::string& b) { b.replace(0, 4, "RIFF"); },
         "not an Ogg file: expected \"OggS\" at the start, got bytes 52 49 46 46"},
    };
    for (const OggCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        fs::copy(OOBLECK_SOURCE_CONTENT, dir.Path() / "content", fs::copy_options::recursive);
        const fs::path track = dir.Path() / "content/sounds/soundtrack_2.ogg";
        std::string bytes = ReadText(track);
        // Guards the damage functions: a track that couldn't be read would be empty, with no
        // middle byte to change.
        ASSERT_GT(bytes.size(), 1000u);
        c.damage(bytes);
        std::ofstream(track, std::ios::binary) << bytes;
        const CheckRun run = Check(dir);
        EXPECT_EQ(run.code, 2) << run.err;
        // Stricter than the table test: the soundtrack's message must be the first thing on
        // stderr.
        EXPECT_EQ(run.err.rfind("content/sounds/soundtrack_2.ogg: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.expected), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("soundtrack_1"), std::string::npos) << "only the damaged file is named";
    }
}

}  // namespace
}  // namespace oob
