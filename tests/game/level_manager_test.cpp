/*
 * Tests which level LevelManager builds and what it writes to the store, using fixture scenes with
 * three levels, one level, a missing template or no levels. A Fixture fills an in-memory store,
 * makes the store and content current, and Load then creates the scene whose manager reads them.
 * The tests step with NextLevel, PrevLevel or RestartLevel and compare the index, the count and
 * the single level instance under the manager. The stored count is the number of levels passed;
 * the count the manager shows is one higher.
 */
#include "app/GameTypes.h"
#include "game/LevelManager.h"
#include "platform/content/Content.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/store/Store.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace oob {
namespace {

// A level manager loaded from a fixture scene over an in-memory store that a test may pre-fill.
struct Fixture {
    // Members are destroyed in reverse order, so the registry and the store outlive the content
    // and the scene that were set up with them.
    std::unique_ptr<Store> store = Store::OpenInMemory();
    TypeRegistry registry;
    std::unique_ptr<Content> content;
    std::unique_ptr<Scene> scene;
    std::vector<std::string> log;

    // Both values are stored before any scene loads, because the manager picks its first level
    // from them at start-up.
    explicit Fixture(std::int32_t passed = 0, std::int32_t lastIndex = 0) {
        Store::SetCurrent(store.get());
        store->SetInt("CurrentLevelCount", passed);
        store->SetInt("LastLevelIndex", lastIndex);
        RegisterGameTypes(registry);
        content = std::make_unique<Content>(OOBLECK_TEST_FIXTURES "/levels", registry);
        Content::SetCurrent(content.get());
        Log::SetEchoToStderr(false);
        Log::SetListener([this](std::string_view text) { log.emplace_back(text); });
    }
    ~Fixture() {
        // The scene must go first: destroying the manager stores the last index, which needs the
        // current store. The listener is cleared next because it captures this fixture.
        scene.reset();
        Log::SetListener(nullptr);
        Log::SetEchoToStderr(true);
        Content::SetCurrent(nullptr);
        Store::SetCurrent(nullptr);
    }
    // Replaces any scene loaded before. The returned manager belongs to the fixture's scene, so
    // the reference dies when that scene is reset.
    LevelManager& Load(const char* file, std::uint64_t seed = 1) {
        scene = std::make_unique<Scene>(seed);
        const ContentErrors errors = content->LoadScene(file, *scene);
        EXPECT_TRUE(errors.empty()) << FormatErrors(errors);
        return LevelManager::Default();
    }
    // The name of the one level instance under the manager.
    static std::string Built(LevelManager& manager) {
        // Exactly one child means both that a level was built and that the previous one is already
        // gone. With no child the name is empty, so Child(0) is not reached.
        EXPECT_EQ(manager.Object().ChildCount(), 1u);
        return manager.Object().ChildCount() ? manager.Object().Child(0).Name() : "";
    }
};

TEST(LevelManager, FirstStartBuildsByTheCountWhileItIsInsideTheList) {
    struct Case {
        int passed, lastIndex;
        const char* expected;
        int shown;
    };
    // The case {1, 2} shows that the stored last index is ignored while the count is inside the
    // list: one level passed builds Level 1, not Level 2.
    const Case cases[] = {
        {0, 0, "Level 0", 1}, {2, 0, "Level 2", 3}, {1, 2, "Level 1", 2},
        {-5, 0, "Level 0", 1},  // a damaged store counts as no level passed
    };
    for (const auto& c : cases) {
        Fixture f(c.passed, c.lastIndex);
        auto& manager = f.Load("scenes/three.json");
        EXPECT_EQ(Fixture::Built(manager), c.expected) << c.passed;
        EXPECT_EQ(manager.CurrentLevelCount(), c.shown);
        EXPECT_FALSE(manager.editorMode);
    }
}

// Starts on the last of three entries, so the first call already raises the count to 3 and goes
// past the list. After 60 calls the stored count is 2 + 60 = 62 and the shown one 63.
TEST(LevelManager, NextRaisesTheCountThenDrawsOtherLevelsPastTheList) {
    Fixture f(2);
    auto& manager = f.Load("scenes/three.json");
    ASSERT_EQ(manager.CurrentLevelIndex, 2);
    std::set<int> seen;
    for (int i = 0; i < 60; ++i) {
        const int before = manager.CurrentLevelIndex;
        manager.NextLevel();
        EXPECT_NE(manager.CurrentLevelIndex, before) << "never the same index twice in a row";
        seen.insert(manager.CurrentLevelIndex);
        // The returned name is not needed; the call is made for its check that one instance
        // remains.
        Fixture::Built(manager);
    }
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(f.store->GetInt("CurrentLevelCount"), 62);
    EXPECT_EQ(manager.CurrentLevelCount(), 63);
}

// With a single entry there is no other index to draw, so repeating index 0 is allowed here. Three
// calls take the stored count from 7 to 10, shown as 11.
TEST(LevelManager, ListOfOneAlwaysBuildsIndexZeroAndKeepsCounting) {
    Fixture f(7);
    auto& manager = f.Load("scenes/one.json");
    for (int i = 0; i < 3; ++i) {
        manager.NextLevel();
        EXPECT_EQ(manager.CurrentLevelIndex, 0);
    }
    EXPECT_EQ(manager.CurrentLevelCount(), 11);
}

TEST(LevelManager, RestartKeepsIndexAndCountAndReplacesTheInstance) {
    Fixture f(5);
    auto& manager = f.Load("scenes/three.json");
    // Five levels passed is beyond the three entries, so the index is read from the manager and
    // not assumed.
    const int index = manager.CurrentLevelIndex;
    Ref<SceneObject> old(&manager.Object().Child(0));
    manager.RestartLevel();
    EXPECT_FALSE(old) << "the old instance is destroyed at once";
    EXPECT_EQ(manager.CurrentLevelIndex, index);
    EXPECT_EQ(manager.CurrentLevelCount(), 6);
    EXPECT_EQ(Fixture::Built(manager), "Level " + std::to_string(index));
}

// The steps wrap at the end of the list, 0 to 1, 2, 0 and 1, and the stored count stays at 0
// throughout.
TEST(LevelManager, EditorModeStepsThroughTheListWithoutCounting) {
    Fixture f;
    auto& manager = f.Load("scenes/three.json");
    manager.editorMode = true;
    std::vector<int> indices;
    for (int i = 0; i < 4; ++i) {
        manager.NextLevel();
        indices.push_back(manager.CurrentLevelIndex);
    }
    EXPECT_EQ(indices, (std::vector<int>{1, 2, 0, 1}));
    EXPECT_EQ(f.store->GetInt("CurrentLevelCount"), 0);
    manager.PrevLevel();
    EXPECT_EQ(manager.CurrentLevelIndex, 0);
}

TEST(LevelManager, MissingTemplateLogsAndChangesNothing) {
    Fixture f;
    auto& manager = f.Load("scenes/hole.json");
    // Editor mode makes the next step go straight to entry 1, the one without a template; the
    // index must then be back at 0 with Level 0 still in place.
    manager.editorMode = true;
    manager.NextLevel();  // index 1 has no template
    EXPECT_EQ(manager.CurrentLevelIndex, 0);
    EXPECT_EQ(Fixture::Built(manager), "Level 0");
    ASSERT_FALSE(f.log.empty());
    EXPECT_EQ(f.log.back(), "<color=red>There is no template attached!</color>");
}

TEST(LevelManager, AnOutOfRangeIndexFromADamagedStoreBuildsTheFirstLevel) {
    Fixture f;
    auto& manager = f.Load("scenes/three.json");
    manager.CurrentLevelIndex = 99;
    manager.RestartLevel();
    EXPECT_EQ(manager.CurrentLevelIndex, 0);
    EXPECT_EQ(Fixture::Built(manager), "Level 0");
}

// Two separate writes are told apart by their values: quitting stores 1, then the index is moved
// to 2 and destroying the scene stores that.
TEST(LevelManager, QuitAndDestructionStoreTheLastIndex) {
    Fixture f(1);
    auto& manager = f.Load("scenes/three.json");
    EXPECT_EQ(manager.CurrentLevelIndex, 1);
    f.scene->Quit();
    EXPECT_EQ(f.store->GetInt("LastLevelIndex"), 1);
    manager.editorMode = true;
    manager.NextLevel();
    f.scene.reset();
    EXPECT_EQ(f.store->GetInt("LastLevelIndex"), 2);
}

TEST(LevelManager, AnEmptyLevelListIsRefusedWhenTheContentLoads) {
    Fixture f;
    // Uses its own scene because Load expects no errors. Being declared after the fixture, it is
    // destroyed while the store and content are still current.
    Scene scene;
    const ContentErrors errors = f.content->LoadScene("scenes/empty.json", scene);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].pointer.find("Levels"), std::string::npos) << errors[0].ToString();
}

}  // namespace
}  // namespace oob

namespace oob {
namespace {

// "Next" into an entry without a template cannot play it: the won level is played again from its start,
// under its own number, and the count is not raised. An entry that can be built is reached as before.
TEST(LevelManager, NextIntoAnEntryWithoutATemplateReplaysTheWonLevelUnderItsNumber) {
    struct Case {
        int passed;
        const char* builtAtStart;  // "" when the first entry cannot be built
        const char* builtAfterNext;
        int storedAfterNext;
        bool logged;  // the line about the missing template, written by next
    };
    const Case cases[] = {
        {0, "Level 0", "Level 0", 0, true},  // next points at entry 1, which has no template
        {1, "", "Level 2", 2, false},        // start-up cannot build entry 1; next goes on to entry 2
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.passed);
        Fixture f(c.passed);
        auto& manager = f.Load("scenes/hole.json");
        EXPECT_EQ(manager.Object().ChildCount() ? manager.Object().Child(0).Name() : "", c.builtAtStart);
        // Stays null when start-up built nothing, so the later check that the old instance is gone
        // has an effect only in the first case.
        Ref<SceneObject> old(manager.Object().ChildCount() ? &manager.Object().Child(0) : nullptr);
        // Start-up may already have logged the same line, so only a log that grew during NextLevel
        // counts as written by it.
        const std::size_t logged = f.log.size();

        manager.NextLevel();
        EXPECT_EQ(Fixture::Built(manager), c.builtAfterNext);
        EXPECT_FALSE(old) << "the won level is rebuilt, not left as it was won";
        EXPECT_EQ(f.store->GetInt("CurrentLevelCount"), c.storedAfterNext);
        EXPECT_EQ(manager.CurrentLevelCount(), c.storedAfterNext + 1);
        EXPECT_EQ(f.log.size() > logged && f.log.back() == "<color=red>There is no template attached!</color>",
                  c.logged);
    }
}

}  // namespace
}  // namespace oob
