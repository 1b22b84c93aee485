// The files a run writes for the user: refused when the path cannot be a file, written through
// symlinks, put in place only when complete, and a failed write (a file-size limit standing in for a
// full disk) is an error with exit 2, never a quiet success.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "Exec.h"

namespace oob {
namespace {

using test::ReadText;
using test::RunGame;
using test::WriteText;

struct Output {
    std::string option;
    std::string file;
    std::string extra;  // what makes the option write something
};

// A screenshot needs a drawn frame: offscreen, without a display.
const std::vector<Output> kOutputs = {
    {"--trace", "trace.jsonl", ""},
    {"--record", "record.jsonl", ""},
    {"--audio-out", "sound.wav", ""},
    {"--screenshot", "shot.png", " --at 0"},
};

std::string Runner(const Output& o) {
    return o.option == "--screenshot" ? "env -u DISPLAY -u WAYLAND_DISPLAY" : "";
}

std::string Args(const TempDir& dir, const Output& o, const std::string& path, int frames = 30) {
    const std::string mode =
        o.option == "--screenshot" ? "--frames 3" : "--headless --frames " + std::to_string(frames);
    return mode + " --data-dir " + dir / "data " + o.option + " " + path + o.extra + " --input " +
           dir / "tap.jsonl";
}

// Files in the folder other than the ones the test made: a temporary file left behind shows here.
std::vector<std::string> Leftovers(const TempDir& dir, const std::vector<std::string>& expected) {
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        const std::string name = entry.path().filename().string();
        if (name == "stderr.txt" || name == "data" || name == "tap.jsonl") continue;
        if (std::find(expected.begin(), expected.end(), name) == expected.end()) left.push_back(name);
    }
    return left;
}

class OutputFiles : public ::testing::Test {
protected:
    void SetUp() override {
        WriteText(dir / "tap.jsonl", R"({"frame": 2, "tap": "StartButton"})"
                                     "\n");
    }
    TempDir dir;
};

TEST_F(OutputFiles, ADirectoryOrADeviceIsRefusedBeforeTheRun) {
    std::filesystem::create_directory(dir.Path() / "folder");
    for (const Output& o : kOutputs) {
        for (const std::string& path : {dir / "folder", std::string("/dev/null"), std::string("/dev/full")}) {
            const test::Run r = RunGame(Args(dir, o, path), dir, Runner(o));
            EXPECT_EQ(r.code, 2) << o.option << " " << path << "\n" << r.err;
            EXPECT_NE(r.err.find(path + ": is a "), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("(" + o.option + ")"), std::string::npos) << r.err;
            EXPECT_TRUE(r.out.empty()) << o.option << " " << path;
        }
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "folder"));
}

TEST_F(OutputFiles, ASymlinkIsWrittenThroughAndStaysASymlink) {
    std::filesystem::create_directory(dir.Path() / "real");
    for (const Output& o : kOutputs) {
        const std::string target = dir / ("real/" + o.file);
        WriteText(target, "old");
        std::filesystem::create_symlink("real/" + o.file, dir.Path() / o.file);
        const test::Run r = RunGame(Args(dir, o, dir / o.file), dir, Runner(o));
        ASSERT_EQ(r.code, 0) << o.option << "\n" << r.err;
        EXPECT_TRUE(std::filesystem::is_symlink(dir.Path() / o.file)) << o.option;
        const std::string written = ReadText(target);
        EXPECT_NE(written, "old") << o.option;
        EXPECT_FALSE(written.empty()) << o.option;
    }
    EXPECT_EQ(Leftovers(dir, {"real", "trace.jsonl", "record.jsonl", "sound.wav", "shot.png"}),
              std::vector<std::string>{});
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path() / "real"),
                            std::filesystem::directory_iterator()),
              4);
}

TEST_F(OutputFiles, ARunThatCannotStartLeavesTheOldFilesAsTheyWere) {
    // The scene is refused after the outputs were opened.
    std::filesystem::create_directories(dir.Path() / "content/scenes");
    WriteText(dir / "content/scenes/main.json", "{\"objects\": [");
    for (const Output& o : kOutputs) {
        WriteText(dir / o.file, "old");
        const test::Run r =
            RunGame(Args(dir, o, dir / o.file) + " --content " + dir / "content", dir, Runner(o));
        EXPECT_EQ(r.code, 2) << o.option << "\n" << r.err;
        EXPECT_EQ(ReadText(dir / o.file), "old") << o.option;
    }
    EXPECT_EQ(Leftovers(dir, {"trace.jsonl", "record.jsonl", "sound.wav", "shot.png", "content"}),
              std::vector<std::string>{});
}

// SIGXFSZ is ignored, so the limit makes a write fail with EFBIG the way a full disk fails with ENOSPC.
TEST_F(OutputFiles, AWriteThatFailsIsAnErrorWithExitTwoAndTheOldFileStays) {
    // Enough pointer moves that the replay outgrows the limit too.
    std::string moves = R"({"frame": 2, "tap": "StartButton"})"
                        "\n";
    for (int frame = 3; frame <= 200; ++frame) {
        moves += R"({"frame": )" + std::to_string(frame) +
                 R"(, "pointer": "move", "x": 0.25, "y": 0.75})"
                 "\n";
    }
    WriteText(dir / "tap.jsonl", moves);
    for (const Output& o : kOutputs) {
        if (o.option == "--screenshot")
            continue;  // a PNG of the start screen is smaller than any limit that lets the game start
        WriteText(dir / o.file, "old");
        const test::Run r = RunGame(Args(dir, o, dir / o.file, 300), dir, "ulimit -f 1;");
        EXPECT_EQ(r.code, 2) << o.option << "\n" << r.err;
        EXPECT_NE(r.err.find(dir / o.file + ": cannot write: File too large"), std::string::npos)
            << o.option << "\n"
            << r.err;
        EXPECT_EQ(ReadText(dir / o.file), "old") << o.option;
        // The run stops at the failure rather than going on for nothing.
        ASSERT_FALSE(r.out.empty()) << o.option;
        EXPECT_EQ(r.out.find("\"frames\": 300"), std::string::npos) << r.out;
    }
    EXPECT_EQ(Leftovers(dir, {"trace.jsonl", "record.jsonl", "sound.wav"}), std::vector<std::string>{});
}

// What a run reads or keeps is never what it writes: each output onto such a file is refused before
// the run starts, by its option and path, and the file stays as it was.
TEST_F(OutputFiles, AnOutputOverAFileTheGameReadsOrKeepsIsRefused) {
    namespace fs = std::filesystem;
    const std::string data = dir / "data";
    ASSERT_EQ(RunGame("--headless --frames 1 --data-dir " + data, dir).code, 0);
    WriteText(data + "/settings.json", "{\"muted\": false}\n");
    fs::copy(OOBLECK_SOURCE_CONTENT, dir.Path() / "content", fs::copy_options::recursive);
    fs::create_symlink(data + "/progress.sqlite", dir.Path() / "link-to-store");
    fs::create_hard_link(dir / "tap.jsonl", dir.Path() / "tap-again.jsonl");
    WriteText(dir / "locked.jsonl", "kept");
    fs::permissions(dir.Path() / "locked.jsonl", fs::perms::owner_read | fs::perms::group_read);
    struct Case {
        std::string option;
        std::string path;
        std::string why;    // in the message
        std::string extra;  // a second output onto the same file
    };
    const Case cases[] = {
        {"--trace", data + "/progress.sqlite", "is the progress store", ""},
        {"--audio-out", data + "/progress.sqlite-wal", "is the progress store's log", ""},
        {"--record", data + "/settings.json", "is the settings", ""},
        {"--trace", dir / "link-to-store", "is the progress store", ""},
        {"--trace", data + "/../data/./progress.sqlite", "is the progress store", ""},
        {"--trace", dir / "tap.jsonl", "the file this run reads for --input", ""},
        {"--record", dir / "tap-again.jsonl", "the file this run reads for --input", ""},
        {"--audio-out", dir / "content/sounds/win.wav", "in the content folder", ""},
        {"--screenshot", dir / "content/new.png", "in the content folder", " --at 0"},
        {"--record", dir / "trace.jsonl", "also the file for --trace", " --trace " + dir / "trace.jsonl"},
        {"--trace", dir / "locked.jsonl", "the file is read-only", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option + " " + c.path);
        const std::string before = ReadText(c.path);
        const std::string mode = c.option == "--screenshot" ? "--frames 3" : "--headless --frames 30";
        const test::Run r =
            RunGame(mode + " --data-dir " + data + " --content " + dir / "content " + c.option + " " +
                        c.path + c.extra + " --input " + dir / "tap.jsonl",
                    dir, c.option == "--screenshot" ? "env -u DISPLAY -u WAYLAND_DISPLAY" : "");
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_NE(r.err.find(c.path + ": "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("(" + c.option + ")"), std::string::npos) << r.err;
        // Not EXPECT_EQ: a store's bytes make an unreadable message.
        EXPECT_TRUE(ReadText(c.path) == before) << "the file changed";
    }
    EXPECT_FALSE(fs::exists(dir.Path() / "content/new.png"));
    // The store still opens with what it held: no run replaced it.
    const test::Run after = RunGame("--headless --frames 1 --data-dir " + data, dir);
    EXPECT_EQ(after.code, 0) << after.err;
    EXPECT_EQ(after.err.find("corrupt"), std::string::npos) << after.err;
}

// A run killed while it wrote leaves its temporary files (a recorded sound grows by megabytes a minute);
// the next run that writes the same file removes them, but never one whose writer still runs.
TEST_F(OutputFiles, AKilledRunsTemporaryFilesGoWithTheNextRunThatWritesThem) {
    namespace fs = std::filesystem;
    const auto temporaries = [&](const fs::path& folder, const std::string& name) {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string file = entry.path().filename().string();
            if (file.starts_with("." + name + ".tmp-")) found.push_back(file);
        }
        return found;
    };
    const std::string data = dir / "data";
    // Killed mid-run, twice, with the sound and the trace still being written.
    for (int kill = 0; kill < 2; ++kill) {
        const std::string command = "timeout -s KILL 2 " + std::string(OOBLECK_EXE) +
                                    " --headless --frames 100000000 --data-dir " + data + " --audio-out " +
                                    dir / "sound.wav --trace " + dir / "trace.jsonl >/dev/null 2>&1";
        std::system(command.c_str());
    }
    // The second killed run already removed the first one's.
    ASSERT_EQ(temporaries(dir.Path(), "sound.wav").size(), 1u);
    ASSERT_EQ(temporaries(dir.Path(), "trace.jsonl").size(), 1u);
    // Settings are saved only when the player toggles the sound: a run removes their leftovers at start.
    const std::string killedOne = temporaries(dir.Path(), "sound.wav")[0];
    WriteText(data + "/.settings.json.tmp-" + killedOne.substr(std::string(".sound.wav.tmp-").size()), "{}");
    // One as a live writer names it: this process.
    const std::string live = ".sound.wav.tmp-" + std::to_string(getpid()) + "-abcdef";
    WriteText(dir / live, "still being written");

    const test::Run r = RunGame("--headless --frames 30 --data-dir " + data + " --audio-out " +
                                    dir / "sound.wav" + " --trace " + dir / "trace.jsonl",
                                dir);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(temporaries(dir.Path(), "sound.wav"), std::vector<std::string>{live});
    EXPECT_EQ(temporaries(dir.Path(), "trace.jsonl"), std::vector<std::string>{});
    EXPECT_EQ(temporaries(data, "settings.json"), std::vector<std::string>{});
    EXPECT_EQ(ReadText(dir / live), "still being written");
}

}  // namespace
}  // namespace oob
