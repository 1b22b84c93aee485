// --watch in a headless run on a copy of the content: saves between frames rebuild the level at
// Start, a bad save leaves the level being played and says where the fault is.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "Exec.h"
#include "TempDir.h"
#include "app/Game.h"
#include "game/CameraSystem.h"
#include "game/GameData.h"
#include "game/LevelManager.h"
#include "game/UIManager.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/render/MeshRenderer.h"

namespace oob {
namespace {
namespace fs = std::filesystem;
using State = UIManager::State;

// Relative to the content folder, which is the form both File() and the trace's "files" field use,
// so the same constant serves for saving and for checking the trace.
constexpr const char* kLevel = "levels/01-first.json";

// Each test gets its own temporary copy of the content and a game built in this process on that
// copy, so saves never touch the source tree. A test edits files between calls to Frames(), and
// the game picks the changes up while those frames run.
class WatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A process-wide setting, so Finish() turns it back on for the tests that follow.
        Log::SetEchoToStderr(false);
        fs::copy(OOBLECK_SOURCE_CONTENT, _dir.Path() / "content", fs::copy_options::recursive);
        Options options;
        options.headless = true;
        options.watch = true;
        options.contentDir = (_dir.Path() / "content").string();
        options.dataDir = (_dir.Path() / "data").string();
        options.level = 0;
        options.traceFile = (_dir.Path() / "trace.jsonl").string();
        int code = 0;
        _game = Game::Create(options, _err, code);
        ASSERT_TRUE(_game) << _err.str();
        Frames(2);
    }
    void TearDown() override { Finish(); }
    // Called early by a test that needs the closed trace, and again by TearDown(). The null check
    // lets the second call through, and also covers a SetUp() that failed before there was a game.
    void Finish() {
        if (_game) {
            std::ostringstream out;
            _game->Finish(out);
            _game->CloseOutputs(_err);
        }
        _game.reset();
        Log::SetEchoToStderr(true);
    }
    // The trace's lines of one event, in order.
    std::vector<nlohmann::json> Traced(const std::string& event) const {
        // Reads the file from its start on each call. Call Finish() first, because it closes the
        // outputs and the last lines are then on disk.
        std::vector<nlohmann::json> found;
        std::ifstream trace(_dir.Path() / "trace.jsonl");
        for (std::string line; std::getline(trace, line);) {
            auto parsed = nlohmann::json::parse(line);
            if (parsed.at("event") == event) found.push_back(std::move(parsed));
        }
        return found;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) _game->Frame(1.0 / 60);
    }
    fs::path File(const std::string& rel) const { return _dir.Path() / "content" / rel; }
    std::string Read(const std::string& rel) const {
        std::stringstream text;
        // Binary, so that what Save() writes back differs from the original only in the replaced
        // text.
        text << std::ifstream(File(rel), std::ios::binary).rdbuf();
        return text.str();
    }
    // The file with the first `what` replaced, saved the way editors do: a temporary renamed over it.
    void Save(const std::string& rel, const std::string& what, const std::string& with) {
        // Only the first match is replaced. A missing `what` fails the test but returns from
        // Save() alone, leaving the file unchanged and the caller running.
        std::string text = Read(rel);
        const auto at = text.find(what);
        ASSERT_NE(at, std::string::npos) << what << " is no longer in " << rel;
        text.replace(at, what.size(), with);
        // In the target's own folder, so the rename stays within one file system and swaps the
        // whole file in at once.
        const fs::path temp = File(rel).parent_path() / ".saving.tmp";
        // The stream is a temporary that closes at the end of this statement, so the text is fully
        // written before the rename.
        std::ofstream(temp, std::ios::binary) << text;
        fs::rename(temp, File(rel));
    }
    // The reference lasts only until the next rebuild, so fetch it again after running frames that
    // may reload. The child count check does not stop the test.
    SceneObject& LevelRoot() {
        SceneObject& manager = LevelManager::Default().Object();
        EXPECT_EQ(manager.ChildCount(), 1u);
        return manager.Child(0);
    }
    // Moves the UI and the cameras out of Start, then runs half a second. A later return to Start
    // can then be put down to the rebuild.
    void Play() {
        UIManager::Default().SetCurentState(State::Process);
        CameraSystem::Default().SetCurentState(CameraSystem::State::Process);
        Frames(30);
    }

    TempDir _dir;
    // Receives the game's messages while frames run, so it is declared before _game and outlives
    // it.
    std::ostringstream _err;
    std::unique_ptr<Game> _game;
};

TEST_F(WatchTest, ASavedLevelIsBuiltAgainAtStartWithTheCamerasAtStart) {
    Play();
    // Ref does not keep its object alive: it tests false once the object is destroyed, which is
    // how these tests tell a rebuild from a level left in place.
    Ref<SceneObject> before = &LevelRoot();
    Save(kLevel, "\"name\": \"Road Start\"", "\"name\": \"Road Two\"");
    Frames(2);

    EXPECT_TRUE(_game->WatchMessage().empty()) << _game->WatchMessage();
    EXPECT_FALSE(before) << "the old level is still there";
    EXPECT_NE(LevelRoot().FindChild("Road Two"), nullptr);
    EXPECT_EQ(LevelRoot().FindChild("Road Start"), nullptr);
    EXPECT_EQ(UIManager::Default().CurentState(), State::Start);
    EXPECT_EQ(CameraSystem::Default().CurentState(), CameraSystem::State::Start);
    EXPECT_EQ(LevelManager::Default().CurrentLevelIndex, 0);
}

TEST_F(WatchTest, TheTraceShowsEachSaveAndWhatCameOfIt) {
    Play();
    Save(kLevel, "\"name\": \"Road Start\"", "\"name\": \"Road Two\"");
    Frames(2);
    // Still valid JSON, but a number where a name belongs, so the error gives a path in the
    // document. This save builds on the one before, which put "Road Two" there.
    Save(kLevel, "\"name\": \"Road Two\"", "\"name\": 2");
    Frames(2);
    Finish();

    const auto reloads = Traced("reload");
    ASSERT_EQ(reloads.size(), 2u);
    EXPECT_EQ(reloads[0].at("files"), kLevel);
    EXPECT_EQ(reloads[0].at("ok"), true);
    EXPECT_EQ(reloads[1].at("ok"), false);
    EXPECT_NE(reloads[1].at("errors").get<std::string>().find("01-first.json: /object/children/1/name"),
              std::string::npos)
        << reloads[1];
    // The failed second reload must not change the state, so the last state event still belongs to
    // the first one.
    const auto states = Traced("state");
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back().at("from"), "Process");
    EXPECT_EQ(states.back().at("to"), "Start");
    EXPECT_EQ(states.back().at("frame"), reloads[0].at("frame")) << "the state went back with the rebuild";
}

TEST_F(WatchTest, FilesTheLevelUsesCountToo) {
    struct Case {
        const char* file;
        const char* what;
        const char* with;
        std::function<bool()> applied;
    };
    const Case cases[] = {
        {"data/game_data.json", "\"playerSpeed\": 7.0", "\"playerSpeed\": 9.5",
         [] { return GameData::Default().playerSpeed == 9.5f; }},
        // The water's colour comes from the level's palette; the rest of it from its material.
        {"materials/water_day.json", "\"_Smoothness\": 0.7", "\"_Smoothness\": 0.2",
         [this] {
             const SceneObject* surface = LevelRoot().FindChild("Water")->FindChild("Surface");
             return surface->GetComponent<MeshRenderer>()->SharedMaterial()->GetFloat("_Smoothness") == 0.2f;
         }},
        {"levels/palettes/day.json", "\"water\": [0.06,", "\"water\": [0.96,",
         [this] {
             const SceneObject* surface = LevelRoot().FindChild("Water")->FindChild("Surface");
             return surface->GetComponent<MeshRenderer>()->SharedMaterial()->GetColor("_BaseColor").x ==
                    0.96f;
         }},
    };
    // The edits pile up in the same copy. Each case changes a different file, so its `what` is
    // still there to find, and `before` is taken anew because the previous round replaced the
    // level.
    for (const Case& c : cases) {
        Ref<SceneObject> before = &LevelRoot();
        Save(c.file, c.what, c.with);
        Frames(2);
        EXPECT_TRUE(_game->WatchMessage().empty()) << c.file << ": " << _game->WatchMessage();
        EXPECT_FALSE(before) << c.file << ": the level was not built again";
        EXPECT_TRUE(c.applied()) << c.file << ": the new value is not in use";
    }
}

TEST_F(WatchTest, ABadSaveKeepsTheLevelAndSaysWhereUntilAGoodOneClearsIt) {
    Play();
    Ref<SceneObject> before = &LevelRoot();
    // A name without its colon on line 12: the parser stops at the end of the string after it.
    Save(kLevel, "\"name\": \"Road Start\"", "\"name\" \"Road Start\"");
    Frames(2);

    const std::string message = _game->WatchMessage();
    // The key, a space and the string take 6 + 1 + 12 = 19 characters, so an end at column 27
    // means the key starts at column 9.
    EXPECT_NE(message.find("content/levels/01-first.json:12:27:"), std::string::npos) << message;
    EXPECT_NE(_err.str().find(message), std::string::npos) << "not on stderr: " << _err.str();
    EXPECT_TRUE(before) << "the level was thrown away";
    EXPECT_EQ(UIManager::Default().CurentState(), State::Process);

    // A value of the wrong kind is reported by its place in the document.
    Save(kLevel, "\"name\" \"Road Start\"", "\"name\": \"Road Start\"");
    Save(kLevel, "\"length\": 30", "\"length\": \"long\"");
    Frames(2);
    EXPECT_NE(
        _game->WatchMessage().find("content/levels/01-first.json: /object/children/1/components/0/length"),
        std::string::npos)
        << _game->WatchMessage();
    EXPECT_TRUE(before);

    // This brings back the file's original text, yet a rebuild is still expected, since the last
    // attempt failed.
    Save(kLevel, "\"length\": \"long\"", "\"length\": 30");
    Frames(2);
    EXPECT_EQ(_game->WatchMessage(), "");
    EXPECT_FALSE(before);
    EXPECT_EQ(UIManager::Default().CurentState(), State::Start);
}

TEST_F(WatchTest, EachKindOfFileTheLevelUsesIsCheckedBeforeAnythingChanges) {
    struct Case {
        const char* file;
        const char* what;
        const char* with;
        const char* reported;  // where the message must point
    };
    // The faults are of different kinds: a negative speed, an unknown component type, an unknown
    // shader name and a missing semicolon in shader source. The first two must be reported down to
    // the place in the document, the others at least by file.
    const Case cases[] = {
        {"data/game_data.json", "\"playerSpeed\": 7.0", "\"playerSpeed\": -7.0",
         "content/data/game_data.json: /playerSpeed"},
        {"levels/pieces/finish.json", "\"MeshHolder\"", "\"MeshHolda\"",
         "content/levels/pieces/finish.json: /object/children/1/components/0/type"},
        {"materials/water_day.json", "\"lit\"", "\"no_such_shader\"", "content/materials/water_day.json"},
        {"shaders/lit.frag", "uniform vec4 _BaseColor;", "uniform vec4 _BaseColor",
         "content/shaders/lit.frag:"},
    };
    for (const Case& c : cases) {
        const std::string original = Read(c.file);
        Ref<SceneObject> before = &LevelRoot();
        Save(c.file, c.what, c.with);
        Frames(2);
        EXPECT_NE(_game->WatchMessage().find(c.reported), std::string::npos)
            << c.file << ": " << _game->WatchMessage();
        EXPECT_TRUE(before) << c.file << ": the level was thrown away";

        Save(c.file, c.with, c.what);
        // Undoing replaces the first match of `with`, which for the shader line is also the start
        // of the intact text. The comparison proves that the damaged spot was the one repaired.
        ASSERT_EQ(Read(c.file), original);
        Frames(2);
        EXPECT_EQ(_game->WatchMessage(), "") << c.file;
        EXPECT_FALSE(before) << c.file << ": the good save was not built";
    }
}

TEST_F(WatchTest, RemovingAFileMattersOnlyWhereSomethingNamesIt) {
    Ref<SceneObject> before = &LevelRoot();
    fs::remove(File("scenes/sandbox.json"));
    Frames(2);
    EXPECT_EQ(_game->WatchMessage(), "");

    // Taken again because the first removal is checked only for its message, not for whether the
    // level was rebuilt.
    before = &LevelRoot();
    fs::remove(File("materials/water_day.json"));
    Frames(2);
    EXPECT_NE(_game->WatchMessage().find("materials/water_day.json"), std::string::npos)
        << _game->WatchMessage();
    EXPECT_TRUE(before);
}

// Runs the real executable, unlike the fixture's in-process game. With no file changed, watching
// must not keep the run from ending after its 20 frames with exit code 0.
TEST(WatchOption, IsOnTheCommandLineAndARunWithItEndsAsAnyOther) {
    TempDir dir;
    const test::Run help = test::RunGame("--help", dir);
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("--watch"), std::string::npos) << help.out;

    const test::Run run = test::RunGame("--headless --watch --frames 20 --data-dir " + (dir / "data"), dir);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("\"frames\": 20"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace oob
