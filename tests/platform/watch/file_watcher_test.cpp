// What the content watcher reports for the ways editors and tools save, and what it leaves out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/watch/FileWatcher.h"

namespace oob {
namespace {
namespace fs = std::filesystem;
using Files = std::vector<std::string>;

// Runs a FileWatcher over a real temporary folder: a test changes files on disk, polls, and
// compares the reported paths, which are relative to the watched root. The fixture owns that root,
// a second folder beside it for moves in and out, and the watcher. Most tests poll through Batch,
// which counts on nothing changing between its two polls; the test that saves in stages calls Poll
// itself.
class FileWatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        _root = fs::temp_directory_path() / ("oobleck-watch-" + std::to_string(std::random_device{}()));
        // A sibling rather than a subfolder, so it lies outside the watched tree. Both sit under
        // the same temporary directory because fs::rename cannot move anything between file
        // systems.
        _outside = _root.string() + "-outside";
        fs::create_directories(_root / "levels");
        fs::create_directories(_outside);
        Write(_root / "levels" / "a.json", "{}");
        std::string error;
        // Created after the starting files are written, so a.json counts as already there and does
        // not turn up in a test's first batch.
        _watcher = FileWatcher::Create(_root, &error);
        ASSERT_TRUE(_watcher) << error;
    }
    void TearDown() override {
        // The watcher goes before the folders it watches, so deleting them is nothing it has to
        // deal with.
        _watcher.reset();
        fs::remove_all(_root);
        fs::remove_all(_outside);
    }
    // The first poll after new events gathers them; the next, finding nothing new, hands them out.
    FileWatcher::Changes Batch() {
        EXPECT_TRUE(_watcher->Poll().Empty()) << "handed out while events were still coming";
        return _watcher->Poll();
    }
    static void Write(const fs::path& file, const std::string& text) {
        // The unnamed stream is destroyed at the end of the statement, so the file is flushed and
        // closed on return. The watcher reports a write only after the close.
        std::ofstream(file, std::ios::binary) << text;
    }

    fs::path _root;
    fs::path _outside;
    std::unique_ptr<FileWatcher> _watcher;
};

struct SaveCase {
    const char* name;
    std::function<void(const fs::path& root, const fs::path& outside)> save;
    // Compared as a whole vector, so order matters and a path reported twice in one batch fails
    // the case.
    Files expected;
};

TEST_F(FileWatcherTest, ReportsEachWayOfSavingOnceAndLeavesEditorsFilesOut) {
    const SaveCase cases[] = {
        {"written in place",
         [](const fs::path& r, const fs::path&) { Write(r / "levels/a.json", "{ }"); },
         {"levels/a.json"}},
        {"a temporary renamed over it",
         [](const fs::path& r, const fs::path&) {
             Write(r / "levels/.a.json.tmp", "{}");
             fs::rename(r / "levels/.a.json.tmp", r / "levels/a.json");
         },
         {"levels/a.json"}},
        {"the old one renamed to a backup, then written anew",
         [](const fs::path& r, const fs::path&) {
             // The path disappears and comes back within one batch, yet is expected once, and the
             // backup not at all.
             fs::rename(r / "levels/a.json", r / "levels/a.json~");
             Write(r / "levels/a.json", "{}");
             fs::remove(r / "levels/a.json~");
         },
         {"levels/a.json"}},
        {"a tool's visible temporary renamed over it",
         [](const fs::path& r, const fs::path&) {
             // Nothing in this name marks it as temporary. It is left out because it came and went
             // within the batch, unlike the "removed" case, where a file known from the start is
             // reported when it goes.
             Write(r / "levels/sedX1b2c3", "{}");
             fs::rename(r / "levels/sedX1b2c3", r / "levels/a.json");
         },
         {"levels/a.json"}},
        {"a new file", [](const fs::path& r, const fs::path&) { Write(r / "b.json", "{}"); }, {"b.json"}},
        {"removed",
         [](const fs::path& r, const fs::path&) { fs::remove(r / "levels/a.json"); },
         {"levels/a.json"}},
        {"moved in from outside",
         [](const fs::path& r, const fs::path& o) {
             Write(o / "c.json", "{}");
             fs::rename(o / "c.json", r / "levels/c.json");
         },
         {"levels/c.json"}},
        {"a folder moved in brings its files",
         [](const fs::path& r, const fs::path& o) {
             fs::create_directories(o / "pieces/deep");
             Write(o / "pieces/deep/d.json", "{}");
             Write(o / "pieces/e.json", "{}");
             // One rename brings in the whole tree, so the files inside cause no events of their
             // own and have to be found by listing the folder at both depths.
             fs::rename(o / "pieces", r / "pieces");
         },
         {"pieces/deep/d.json", "pieces/e.json"}},
        {"only editors' own files",
         [](const fs::path& r, const fs::path&) {
             Write(r / "levels/.a.json.swp", "x");
             Write(r / "levels/a.json~", "x");
         },
         {}},
    };
    for (const SaveCase& c : cases) {
        // Each case on a fresh folder and watcher.
        TearDown();
        // The framework has already run SetUp once and will run TearDown after the last case, so
        // each round tears down first and leaves its own folder standing.
        SetUp();
        c.save(_root, _outside);
        const FileWatcher::Changes changes = Batch();
        EXPECT_EQ(changes.files, c.expected) << c.name;
        EXPECT_FALSE(changes.overflowed) << c.name;
        EXPECT_TRUE(Batch().Empty()) << c.name << ": reported twice";
    }
}

TEST_F(FileWatcherTest, ASaveSeenInPartsIsHandedOutWholeOnceQuiet) {
    Write(_root / "levels/a.json.part", "{}");
    EXPECT_TRUE(_watcher->Poll().Empty());
    // The rename falls between two polls, so the second poll finds news and holds the batch back
    // again; only the third, with nothing new, hands it out.
    fs::rename(_root / "levels/a.json.part", _root / "levels/a.json");
    EXPECT_TRUE(_watcher->Poll().Empty());
    EXPECT_EQ(_watcher->Poll().files, Files{"levels/a.json"})
        << "the temporary of the first part is left out";
}

TEST_F(FileWatcherTest, FilesInAFolderMadeLaterAreSeen) {
    fs::create_directories(_root / "effects");
    EXPECT_TRUE(Batch().files.empty());  // a folder alone is no file to check
    Write(_root / "effects/glint.json", "{}");
    EXPECT_EQ(Batch().files, Files{"effects/glint.json"});
}

TEST_F(FileWatcherTest, AFolderMovedOutIsNoLongerReportedUnderItsOldName) {
    fs::rename(_root / "levels", _outside / "levels");
    // Lets the watcher take in the move before the next write. What this batch reports is not
    // checked.
    Batch();
    Write(_outside / "levels/a.json", "{ }");
    EXPECT_TRUE(Batch().Empty());
    fs::rename(_outside / "levels", _root / "again");
    EXPECT_EQ(Batch().files, Files{"again/a.json"});
    // The first report of again/a.json came from the folder's arrival; this write shows that the
    // folder is also watched under its new name.
    Write(_root / "again/a.json", "{}");
    EXPECT_EQ(Batch().files, Files{"again/a.json"});
}

TEST_F(FileWatcherTest, AFileBeingWrittenCountsOnlyOnceItIsClosed) {
    // Opened by descriptor rather than through Write, to keep the file open across a whole batch.
    // The truncation and the first byte already change it, but neither may be reported yet.
    const int fd = open((_root / "levels/a.json").c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "{", 1), 1);
    EXPECT_TRUE(Batch().Empty());
    ASSERT_EQ(write(fd, "}", 1), 1);
    close(fd);
    EXPECT_EQ(Batch().files, Files{"levels/a.json"});
}

TEST(FileWatcher, RefusesWhatIsNotAFolder) {
    std::string error;
    EXPECT_FALSE(FileWatcher::Create("/nonexistent/oobleck-content", &error));
    EXPECT_NE(error.find("/nonexistent/oobleck-content"), std::string::npos) << error;
}

}  // namespace
}  // namespace oob
