/*
 * Builds small levels as JSON text, writes them into a temporary content folder, loads them
 * through Content with the game's types registered, and checks what is reported about them. The
 * first test passes each loaded template to LevelTemplateProblems and matches the messages by
 * position against expected fragments. The second goes through a scene's level list with
 * CheckScene, where a problem must be tied to the list entry that names the level. A level's
 * children are numbered by their place in the list given to the level builder, so the order of
 * pieces in a case decides the JSON pointers in the messages.
 */
#include "app/LevelCheck.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "app/GameTypes.h"
#include "platform/content/Content.h"

namespace oob {
namespace {

// Parent folders are made first because an ofstream does not create them. The stream is a
// temporary, closed at the end of its statement, so the text is on disk before Content reads it.
void Write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// The pieces of a playable level, each one object of its children list; a case leaves some out or
// doubles them.
const char* kWater = R"({"name": "Water", "components": [{"type": "Water"}]})";
const char* kPath = R"({"name": "Path", "components": [{"type": "Path", "points": [[0, 0, 0], [0, 0, 9]]}]})";
const char* kPlayer = R"({"name": "Player", "components": [{"type": "PathFollower"}, {"type": "PlayerLifecycle"}]})";
// All three camera references name the id of the one child, so a single VirtualCamera satisfies
// them and the piece loads without help from the other pieces.
const char* kCameras = R"({"name": "Cameras", "components": [{"type": "CameraSystem",
    "_startCam": {"ref": "cam", "component": "VirtualCamera"}, "_processCam": {"ref": "cam", "component": "VirtualCamera"},
    "_winCam": {"ref": "cam", "component": "VirtualCamera"}}],
    "children": [{"name": "Cam", "id": "cam", "components": [{"type": "VirtualCamera"}]}]})";

// The scale is pasted in as raw JSON, so it must be a whole array such as "[3, 1, 6]". The fluid
// object is the first child and carries the FluidSurface, which leaves the scale as the only thing
// a case can get wrong here.
std::string Pool(const char* scale) {
    return std::string(R"({"name": "Pool", "scale": )") + scale +
           R"(, "components": [{"type": "OobleckSimulation"}], "children": [{"name": "Fluid",
        "components": [{"type": "MeshHolder"}, {"type": "MeshRenderer"}, {"type": "FluidSurface"}]}]})";
}

// Laid along the path `count` times by a row, as coins are.
std::string Row(const char* piece, int count) {
    // The piece goes between quotes as a content path such as characters/runner.json, while the
    // count is written as a bare number.
    return std::string(R"({"name": "Row", "components": [{"type": "PathRow", "piece": ")") + piece +
           R"(", "count": )" + std::to_string(count) + "}]}";
}

// The separator goes before every child but the first, so the array stays valid JSON for one child
// or none. The child at position i is the one a message calls /object/children/i.
std::string Level(const std::vector<std::string>& children) {
    std::string text = R"({"object": {"name": "Level", "children": [)";
    for (std::size_t i = 0; i < children.size(); ++i) text += (i ? ", " : "") + children[i];
    return text + "]}}";
}

// The table varies one thing at a time from a complete level, so a wrong message points at one
// rule. The valid variations expect an empty list, which also catches a check that complains too
// much.
TEST(LevelCheck, AGameLevelNeedsWaterOnePlayerOnePathACameraSystemAndPoolsWithASize) {
    struct Case {
        const char* name;
        std::vector<std::string> children;
        std::vector<std::string> problems;  // each a part of one expected message, in order
    };
    const std::string player = kPlayer, path = kPath, water = kWater, cameras = kCameras;
    // Water, path, player and cameras take positions 0 to 3, so a pool added after them is
    // /object/children/4. For the grid cases, width 16 gives a spacing of 16 / 16 = 1: length 0.5
    // rounds to 0, plus one is 1 point and is refused, while 0.6 rounds to 1, plus one is 2 and
    // passes. A row of three runners beside the level's own player gives 1 + 3 = 4 players.
    const Case cases[] = {
        {"complete", {water, path, player, cameras, Pool("[3, 1, 6]")}, {}},
        {"two waters are fine", {water, water, path, player, cameras}, {}},
        {"no water", {path, player, cameras}, {"needs a Water"}},
        {"no player", {water, path, cameras}, {"exactly one player (PlayerLifecycle), found 0"}},
        {"two players", {water, path, player, player, cameras}, {"exactly one player (PlayerLifecycle), found 2"}},
        {"two paths", {water, path, path, player, cameras}, {"exactly one Path, found 2"}},
        {"no camera system", {water, path, player}, {"needs a CameraSystem"}},
        {"a flat pool", {water, path, player, cameras, Pool("[3, 0, 6]")},
         {"levels/level.json: /object/children/4/scale: a pool's scale must be greater than 0"}},
        {"a mirrored pool", {water, path, player, cameras, Pool("[3, 1, -6]")}, {"/object/children/4/scale"}},
        {"a pool without its surface",
         {water, path, player, cameras, R"({"name": "Pool", "components": [{"type": "OobleckSimulation"}]})"},
         {"/object/children/4/children/0: a pool's first child must carry its FluidSurface"}},
        {"a pool whose surface is not its first child",
         {water, path, player, cameras,
          R"({"name": "Pool", "components": [{"type": "OobleckSimulation"}], "children": [{"name": "Crack"},
              {"name": "Fluid", "components": [{"type": "MeshHolder"}, {"type": "MeshRenderer"},
                                                {"type": "FluidSurface"}]}]})"},
         {"first child must carry its FluidSurface"}},
        // Along the pool its grid has length / (width / 16) points, rounded half to even, plus one.
        {"a pool too short for two grid points along it", {water, path, player, cameras, Pool("[16, 1, 0.5]")},
         {"/object/children/4/scale: a pool's fluid grid would have 1 point along it; it needs at least 2"}},
        {"a pool just long enough for two", {water, path, player, cameras, Pool("[16, 1, 0.6]")}, {}},
        {"a water alone", {water}, {"player", "Path", "CameraSystem"}},
        {"a blank stand-in", {R"({"name": "Marker"})"}, {}},
        // A piece's copies count as often as they are laid.
        {"the one player laid by a row", {water, path, cameras, Row("characters/runner.json", 1)}, {}},
        {"a row of three players", {water, path, player, cameras, Row("characters/runner.json", 3)},
         {"exactly one player (PlayerLifecycle), found 4"}},
        {"a whole level laid as a piece", {water, path, player, cameras, Row("levels/other.json", 1)},
         {"exactly one player (PlayerLifecycle), found 2", "exactly one Path, found 2"}},
    };
    TypeRegistry registry;
    RegisterGameTypes(registry);
    for (const auto& c : cases) {
        // Each case gets its own folder, so no file of an earlier case can be loaded by a later
        // one.
        TempDir dir;
        Write(dir.Path() / "levels/level.json", Level(c.children));
        // Both pieces are written for every case, though only the row cases refer to them. The
        // other level is complete in itself, so laying it once adds one player and one path to the
        // counts.
        Write(dir.Path() / "characters/runner.json", std::string(R"({"object": )") + kPlayer + "}");
        Write(dir.Path() / "levels/other.json", Level({water, path, player, cameras}));
        Content content(dir.Path(), registry);
        ContentErrors errors;
        // Loading must succeed even for the faulty cases: their faults are for the level check to
        // find, not the loader. A failure here means the JSON pieces themselves are wrong.
        const auto level = content.LoadTemplate("levels/level.json", errors);
        ASSERT_TRUE(level) << c.name << "\n" << FormatErrors(errors);
        const auto problems = LevelTemplateProblems(*level);
        // Equal sizes are required before the loop below indexes both lists, and they make an
        // unexpected extra problem fail the case too.
        ASSERT_EQ(problems.size(), c.problems.size()) << c.name;
        for (std::size_t i = 0; i < problems.size(); ++i) {
            EXPECT_NE(problems[i].find(c.problems[i]), std::string::npos) << c.name << ": " << problems[i];
        }
    }
}

// Here the player comes in through a template reference instead of being written inline, so the
// good level passes only if the check sees the expanded object.
TEST(LevelCheck, ThePlayerInsideATemplateCountsAndTheLevelListRefusesAnIncompleteLevel) {
    TypeRegistry registry;
    RegisterGameTypes(registry);
    TempDir dir;
    Write(dir.Path() / "characters/runner.json", std::string(R"({"object": )") + kPlayer + "}");
    Write(dir.Path() / "levels/good.json", Level({kWater, kPath, kCameras, R"({"template": "characters/runner.json"})"}));
    Write(dir.Path() / "levels/dry.json", Level({kPath, kCameras, R"({"template": "characters/runner.json"})"}));
    // The empty middle entry keeps the dry level at index 2, so the pointer expected below also
    // shows that entries are numbered by their place in the list.
    Write(dir.Path() / "scenes/main.json", R"({"objects": [{"name": "Levels", "components": [{"type": "LevelManager",
        "Levels": [{"LevelTemplate": "levels/good.json"}, {}, {"LevelTemplate": "levels/dry.json"}]}]}]})");
    Content content(dir.Path(), registry);
    ContentErrors loadErrors;
    const auto good = content.LoadTemplate("levels/good.json", loadErrors);
    ASSERT_TRUE(good) << FormatErrors(loadErrors);
    EXPECT_TRUE(LevelTemplateProblems(*good).empty());
    const ContentErrors errors = content.CheckScene("scenes/main.json");
    // Set only when the expected message turns up. Without it the loop would pass on an empty
    // error list, having checked nothing.
    bool named = false;
    for (const auto& error : errors) {
        if (error.message.find("levels/dry.json: a level needs a Water") != std::string::npos) {
            named = true;
            EXPECT_NE(error.pointer.find("/Levels/2/LevelTemplate"), std::string::npos) << error.ToString();
        }
        // Any message that mentions the complete level fails the test, whatever the message says
        // about it.
        EXPECT_EQ(error.message.find("good.json"), std::string::npos) << error.ToString();
    }
    EXPECT_TRUE(named) << FormatErrors(errors);
}

}  // namespace
}  // namespace oob
