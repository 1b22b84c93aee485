/*
 * Checks that an output file replaces its target only on commit. Writes go to a temporary file in
 * the same directory; a commit puts it in the target's place, and without one the old content
 * stays and the temporary file is removed. The tests therefore look at both the content of the
 * target and the number of entries in the directory. They also cover symlinks, paths that cannot
 * be written as a file, and a write that the system refuses.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <random>

#include "platform/core/OutputFile.h"

namespace oob {
namespace {
namespace fs = std::filesystem;

class OutputFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A random name keeps tests that run at the same time out of each other's directories.
        _dir = fs::temp_directory_path() / ("oob-output-" + std::to_string(std::random_device{}()));
        fs::create_directories(_dir);
    }
    void TearDown() override { fs::remove_all(_dir); }

    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void Put(const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    // Counts direct entries only, without going into subdirectories. One more than expected means
    // that a temporary file is present.
    std::size_t Entries() const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(_dir), fs::directory_iterator()));
    }

    fs::path _dir;
};

TEST_F(OutputFileTest, TheTargetChangesOnlyOnCommitAndKeepsItsMode) {
    const fs::path file = _dir / "out.txt";
    Put(file, "old");
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    OutputFile out;
    ASSERT_EQ(out.Open(file), "");
    ASSERT_TRUE(out.Write("new "));
    ASSERT_TRUE(out.Flush());
    ASSERT_TRUE(out.Write("text"));
    EXPECT_EQ(Read(file), "old") << "nothing replaces the file before the commit";
    EXPECT_EQ(Entries(), 2u) << "the temporary file sits beside it";
    ASSERT_EQ(out.Commit(), "");
    EXPECT_EQ(Read(file), "new text");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::mask, fs::perms(0640));
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(OutputFileTest, WithoutACommitTheOldFileStaysAndNothingIsLeft) {
    const fs::path file = _dir / "out.txt";
    Put(file, "old");
    {
        OutputFile out;
        ASSERT_EQ(out.Open(file), "");
        // The output goes out of scope uncommitted at the end of this block, and its destructor
        // has to clear away the temporary file.
        out.Write("half");
    }
    EXPECT_EQ(Read(file), "old");
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(OutputFileTest, SymlinksAreFollowedToTheFileTheyName) {
    fs::create_directories(_dir / "real");
    struct Case {
        std::string name;
        std::vector<std::pair<std::string, std::string>> links;  // link -> what it points to
        std::string write;                                       // the path given
        std::string lands;                                       // where the bytes must end up
    };
    const Case cases[] = {
        {"one link", {{"a", "real/a.txt"}}, "a", "real/a.txt"},
        {"a chain", {{"b", "c"}, {"c", "real/b.txt"}}, "b", "real/b.txt"},
        {"dangling: the file is made", {{"d", "real/new.txt"}}, "d", "real/new.txt"},
        {"an absolute target", {{"e", (_dir / "real/e.txt").string()}}, "e", "real/e.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A relative target is resolved from the directory that holds the link, so "real/a.txt"
        // means the one under the test directory, whatever the working directory is.
        for (const auto& [link, target] : c.links) fs::create_symlink(target, _dir / link);
        OutputFile out;
        ASSERT_EQ(out.Open(_dir / c.write), "");
        out.Write(c.name);
        ASSERT_EQ(out.Commit(), "");
        EXPECT_EQ(Read(_dir / c.lands), c.name);
        // The links must survive: renaming the temporary file onto the link itself would replace
        // the link and leave the file it names untouched.
        for (const auto& link : c.links) EXPECT_TRUE(fs::is_symlink(_dir / link.first)) << link.first;
    }
}

TEST_F(OutputFileTest, PathsThatCannotBeAFileAreRefusedByName) {
    fs::create_directories(_dir / "folder");
    fs::create_symlink("folder", _dir / "to-folder");
    // Points to itself, so following it never arrives at a file.
    fs::create_symlink("loop", _dir / "loop");
    ASSERT_EQ(mkfifo((_dir / "fifo").c_str(), 0644), 0);
    const std::pair<fs::path, std::string> cases[] = {
        {_dir / "folder", "is a directory"},
        {_dir / "to-folder", "is a directory"},
        {"/dev/null", "is a device"},
        {_dir / "fifo", "is a FIFO"},
        {_dir / "loop", "too many levels of symlinks"},
        {_dir / "missing/out.txt", "does not exist"},
    };
    for (const auto& [path, reason] : cases) {
        OutputFile out;
        const std::string error = out.Open(path);
        EXPECT_NE(error.find(path.string()), std::string::npos) << error;
        EXPECT_NE(error.find(reason), std::string::npos) << error;
        // Check gives the same text as Open, so a caller can test a path beforehand and report the
        // same reason.
        EXPECT_EQ(OutputFile::Check(path), error);
        EXPECT_FALSE(out.IsOpen());
    }
}

// The limit is set in a child, so this test process keeps writing freely.
TEST_F(OutputFileTest, AWriteBeyondTheFileSizeLimitFailsTheCommitAndKeepsTheOldFile) {
    const fs::path file = _dir / "out.bin";
    Put(file, "old");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default this signal ends the process when the limit is exceeded. Once it is ignored,
        // the write fails with an error that the code can report.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        OutputFile out;
        // Leaving by _exit skips destructors and the test framework's own exit work, which belong
        // to the parent. It also means that the commit itself must have removed the temporary file
        // for the parent to count one entry.
        if (!out.Open(file).empty()) _exit(10);
        // 100,000 bytes against a limit of 4096. The results of the writes are ignored on purpose:
        // the commit has to report the failure even if nobody looked earlier.
        for (int i = 0; i < 100; ++i) out.Write(std::string(1000, 'x'));
        const std::string error = out.Commit();
        _exit(error.find(file.string() + ": cannot write: File too large") != std::string::npos ? 0 : 11);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit code below has a meaning only if the child ended normally and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: could not open, 11: the commit did not report the failed write";
    EXPECT_EQ(Read(file), "old");
    EXPECT_EQ(Entries(), 1u);
}

}  // namespace
}  // namespace oob
