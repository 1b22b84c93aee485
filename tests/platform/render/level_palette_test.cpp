// A level's palette: what its file may say, how it recolours the materials that name a role, how a
// LevelLook hands it to the renderer for as long as its level lives, and that the game's own palettes
// keep the surfaces a player must tell apart far apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "platform/content/ContentError.h"
#include "platform/core/Scene.h"
#include "platform/render/LevelLook.h"
#include "platform/render/LevelPalette.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"

namespace oob {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A complete document the reader accepts, which the tests use whole or change in one place. It
// covers both ways to give a role: `goo` is an object with several named colours, while the other
// roles are bare arrays of three or four numbers. The sun's direction has length 2 on purpose, so
// that a reader which merely copied it would be caught.
json Valid() {
    return json::parse(R"({
        "sky": {"top": [0.2, 0.5, 0.9], "horizon": [0.8, 0.9, 1.0]},
        "fog": 0.02,
        "sun": {"direction": [0, -2, 0], "colour": [1, 0.9, 0.8], "intensity": 1.2, "ambient": [0.3, 0.3, 0.4]},
        "colours": {"road": [0.7, 0.7, 0.7], "accent": [1, 0.4, 0.3],
                    "goo": {"_BaseColor": [0.9, 0.2, 0.6], "_RimColor": [1, 0.9, 0.95]},
                    "glass": [0.8, 0.9, 1, 0.3], "barrier": [1, 0.6, 0], "stripe": [0.1, 0.1, 0.1],
                    "coin": [1, 0.8, 0.1], "water": [0.1, 0.3, 0.6, 0.9], "finish": [1, 1, 1]}})");
}

std::shared_ptr<LevelPalette> Read(const json& doc, ContentError& error) { return ReadLevelPalette(doc, error); }

class LevelPaletteTest : public ::testing::Test {
protected:
    // The look is global state in RenderSettings, so it must be cleared after each test, even one
    // that stopped at a failed ASSERT. Otherwise a palette left by one test would go on colouring
    // renderers in the next.
    void TearDown() override { RenderSettings::SetLook(nullptr); }
};

TEST_F(LevelPaletteTest, ReadsSkyFogSunAndEveryRole) {
    ContentError error;
    auto palette = Read(Valid(), error);
    ASSERT_TRUE(palette) << error.pointer << ": " << error.message;
    EXPECT_EQ(palette->horizon, glm::vec3(0.8f, 0.9f, 1.0f));
    EXPECT_FLOAT_EQ(palette->fogDensity, 0.02f);
    // The file says (0, -2, 0); divided by its length of 2, that is (0, -1, 0).
    EXPECT_EQ(palette->sun.direction, glm::vec3(0, -1, 0)) << "normalised";
    const Lighting lighting = palette->ToLighting();
    EXPECT_EQ(lighting.fogColour, palette->horizon) << "the fog is the horizon's colour";
    EXPECT_FLOAT_EQ(lighting.intensity, 1.2f);
    const auto sky = palette->Sky();
    EXPECT_EQ(sky->Shader(), "sky");
    // The horizon has three numbers in the file, and the sky material receives it with an alpha of
    // 1.
    EXPECT_EQ(sky->GetColor("_BottomColor"), glm::vec4(0.8f, 0.9f, 1.0f, 1));
    EXPECT_FLOAT_EQ(sky->GetFloat("_FogDensity"), 0.02f);
    // Walking Roles() instead of a list written here means that a role added there is checked too,
    // and so must be added to Valid().
    for (const std::string& role : LevelPalette::Roles()) EXPECT_TRUE(palette->colours.contains(role)) << role;
}

TEST_F(LevelPaletteTest, RefusesWhatALookCannotBeDrawnWith) {
    struct Case {
        const char* pointer;  // where the edit goes
        json value;           // null removes the key
        const char* errorAt;
        const char* says;
    };
    // A missing key is reported at its parent, since the key itself has no place in the document:
    // dropping `/colours/coin` gives `/colours`, and dropping `/sky` gives the root's empty
    // pointer. A wrong value is reported at the value itself, down to the array element, as in
    // `/sky/top/1`.
    const Case cases[] = {
        {"/sky", nullptr, "", "missing \"sky\""},
        {"/sky/horizon", json::array({0.5, 0.5}), "/sky/horizon", "expected 3 numbers"},
        {"/sky/top/1", 1.5, "/sky/top/1", "out of range"},
        {"/fog", "thick", "/fog", "expected a number"},
        {"/sun/direction", json::array({0, 1, 0}), "/sun/direction", "downwards"},
        {"/sun/direction", json::array({0, 0, 0}), "/sun/direction", "downwards"},
        {"/sun/intensity", -1, "/sun/intensity", "out of range"},
        {"/sun/colur", json::array({1, 1, 1}), "/sun/colur", "did you mean \"colour\""},
        {"/colours/coin", nullptr, "/colours", "missing \"coin\""},
        {"/colours/lava", json::array({1, 0, 0}), "/colours/lava", "unknown key"},
        {"/colours/goo", json::object({{"_RimColor", json::array({1, 1, 1})}}), "/colours/goo", "missing \"_BaseColor\""},
        {"/colours/goo/RimColor", json::array({1, 1, 1}), "/colours/goo/RimColor", "start with '_'"},
        {"/colours/road", json::array({0.5, 0.5, 0.5, 0.5, 0.5}), "/colours/road", "3 or 4 numbers"},
        {"/shadow", 2, "/shadow", "out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pointer);
        json doc = Valid();
        const json::json_pointer at(c.pointer);
        if (c.value.is_null()) {
            // For `/colours/coin` the parent is `/colours` and back() is `coin`. For `/sky` the
            // parent pointer is the root, so the key is erased from the document itself.
            doc[at.parent_pointer()].erase(at.back());
        } else {
            // Indexing by pointer creates a key that is not there yet, which is how the unknown
            // keys `/sun/colur` and `/shadow` get in; an existing value is replaced.
            doc[at] = c.value;
        }
        // Made anew for each case, so that a pointer or message left by the case before cannot
        // pass for this one's.
        ContentError error;
        EXPECT_FALSE(Read(doc, error));
        EXPECT_EQ(error.pointer, c.errorAt);
        EXPECT_NE(error.message.find(c.says), std::string::npos) << error.message;
    }
}

TEST_F(LevelPaletteTest, RecoloursARoleMaterialOnceAndLeavesOthersAlone) {
    ContentError error;
    auto palette = Read(Valid(), error);
    ASSERT_TRUE(palette);
    auto coin = std::make_shared<Material>("lit");
    coin->SetPaletteRole("coin");
    coin->SetColor("_BaseColor", {0.5f, 0.5f, 0.5f, 1});
    // The brightest emission channel is 0.25 against a base of 0.5, a ratio of a half. Only that
    // ratio is carried over: the result has the new colour's proportions, 0.5 * (1, 0.8, 0.1) =
    // (0.5, 0.4, 0.05), not those of the old emission.
    coin->SetColor("_EmissionColor", {0.25f, 0.2f, 0.1f, 1});
    coin->SetFloat("_Smoothness", 0.8f);
    auto glass = std::make_shared<Material>("lit");
    glass->SetPaletteRole("glass");
    // An alpha of 0.5 differs from the palette's 0.3, so the check below can tell which of the two
    // was used. The road's 0.8 does the same for a colour of three numbers.
    glass->SetColor("_BaseColor", {1, 1, 1, 0.5f});
    auto road = std::make_shared<Material>("lit");
    road->SetPaletteRole("road");
    road->SetColor("_BaseColor", {1, 1, 1, 0.8f});
    auto plain = std::make_shared<Material>("lit");

    auto gold = palette->Recolour(coin);
    EXPECT_EQ(gold->GetColor("_BaseColor"), glm::vec4(1, 0.8f, 0.1f, 1));
    // Emission was half the brightest base channel: it stays half of the new colour.
    EXPECT_EQ(gold->GetColor("_EmissionColor"), glm::vec4(0.5f, 0.4f, 0.05f, 1));
    EXPECT_FLOAT_EQ(gold->GetFloat("_Smoothness"), 0.8f) << "everything else as authored";
    EXPECT_TRUE(gold->PaletteRole().empty()) << "a recoloured copy is not recoloured again";
    EXPECT_EQ(palette->Recolour(coin), gold) << "one copy per material";
    EXPECT_EQ(coin->GetColor("_BaseColor"), glm::vec4(0.5f, 0.5f, 0.5f, 1)) << "the asset keeps its colours";
    EXPECT_FLOAT_EQ(palette->Recolour(glass)->GetColor("_BaseColor").w, 0.3f) << "four numbers set the opacity";
    EXPECT_FLOAT_EQ(palette->Recolour(road)->GetColor("_BaseColor").w, 0.8f) << "three keep the material's";
    // Without a role the very same pointer comes back, not an equal copy.
    EXPECT_EQ(palette->Recolour(plain), plain);
}

TEST_F(LevelPaletteTest, ALevelLookColoursItsLevelUntilItIsDestroyedOrReplaced) {
    ContentError error;
    auto first = Read(Valid(), error);
    json otherDoc = Valid();
    otherDoc["colours"]["road"] = json::array({0.2, 0.3, 0.4});
    auto second = Read(otherDoc, error);
    ASSERT_TRUE(first && second);

    Scene scene;
    auto road = std::make_shared<Material>("lit");
    road->SetPaletteRole("road");
    road->SetColor("_BaseColor", {1, 1, 1, 1});
    // The renderer is created outside the level object, so it outlives each level built below and
    // shows how a look coming or going reaches a renderer that already exists.
    MeshRenderer& renderer = scene.CreateObject("Road").AddComponent<MeshRenderer>();
    renderer.SetSharedMaterial(road);
    auto build = [&](const std::shared_ptr<LevelPalette>& palette) -> SceneObject& {
        // The build stays open until the lambda returns, so the palette is assigned while it is
        // still open. The checks read the look only after that.
        Scene::Build open(scene);
        SceneObject& level = scene.CreateObject("Level");
        level.AddComponent<LevelLook>().palette = palette;
        return level;
    };
    EXPECT_EQ(renderer.SharedMaterial(), road) << "no look: the asset as it is";

    SceneObject& level1 = build(first);
    EXPECT_EQ(RenderSettings::Look(), first);
    EXPECT_EQ(RenderSettings::Skybox(), first->Sky());
    EXPECT_EQ(renderer.SharedMaterial()->GetColor("_BaseColor"), glm::vec4(0.7f, 0.7f, 0.7f, 1));
    // The renderer's own copy is taken from the recoloured material, not from the white asset.
    // Halving it also halves alpha, hence 0.35 and 0.5 below.
    Material* own = renderer.MaterialForWrite();
    ASSERT_TRUE(own);
    EXPECT_EQ(own->GetColor("_BaseColor"), glm::vec4(0.7f, 0.7f, 0.7f, 1)) << "a copy starts as drawn";
    own->SetColor("_BaseColor", own->GetColor("_BaseColor") / 2.0f);
    EXPECT_EQ(renderer.SharedMaterial()->GetColor("_BaseColor"), glm::vec4(0.35f, 0.35f, 0.35f, 0.5f))
        << "and gameplay's changes to it are not painted over";
    // Setting the shared material again gives up the renderer's own copy; with the halved copy
    // still in place, the last check could not see the second palette's road colour.
    renderer.SetSharedMaterial(road);

    level1.DestroyImmediate();
    EXPECT_FALSE(RenderSettings::Look());
    EXPECT_FALSE(RenderSettings::Skybox()) << "the look's sky went with it";

    SceneObject& level2 = build(first);
    build(second);  // built before the first is gone, as a rebuild may
    // By now the second level's look is the current one. The one being destroyed may clear the
    // settings only while they still hold its own palette.
    level2.DestroyImmediate();
    EXPECT_EQ(RenderSettings::Look(), second) << "a level going does not take the next one's look";
    EXPECT_EQ(renderer.SharedMaterial()->GetColor("_BaseColor"), glm::vec4(0.2f, 0.3f, 0.4f, 1));
}

// Luminance-weighted distance: how far apart two colours look.
float Apart(glm::vec3 a, glm::vec3 b) {
    // The weighted term favours green and nearly ignores blue; the unweighted half keeps a
    // difference in blue from vanishing. For Valid()'s goo (0.9, 0.2, 0.6) and road (0.7, 0.7,
    // 0.7) the terms are about 0.52 and 0.27, so 0.80 in all.
    const glm::vec3 d = (a - b) * glm::vec3(0.30f, 0.59f, 0.11f);
    return std::sqrt(3.0f) * glm::length(d) + 0.5f * glm::length(a - b);
}

float Saturation(glm::vec3 c) {
    const float high = std::max({c.x, c.y, c.z}), low = std::min({c.x, c.y, c.z});
    // Black has no brightest channel to divide by and counts as unsaturated. The goo of Valid()
    // gives (0.9 - 0.2) / 0.9, about 0.78.
    return high > 0 ? (high - low) / high : 0;
}

TEST_F(LevelPaletteTest, TheGamesPalettesKeepEverySurfaceReadable) {
    const fs::path folder = fs::path(OOBLECK_SOURCE_CONTENT) / "levels/palettes";
    // Counts the palettes that loaded, because a loop over an empty folder would check nothing and
    // still pass.
    int read = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path());
        ContentError error;
        // Every entry in the folder is parsed, whatever its extension, so only palette files may
        // be kept there.
        auto palette = Read(json::parse(in), error);
        ASSERT_TRUE(palette) << error.pointer << ": " << error.message;
        ++read;
        // A role given as a bare array is also found under `_BaseColor`, so both forms are read
        // alike. Alpha is dropped here; the glass check reads it separately.
        auto colour = [&](const char* role) { return glm::vec3(palette->colours.at(role).at("_BaseColor")); };
        const glm::vec3 goo = colour("goo"), road = colour("road"), coin = colour("coin");
        EXPECT_GT(Saturation(goo), 0.55f) << "saturated goo";
        EXPECT_GT(Apart(goo, road), 0.45f) << "goo stands out from the road";
        EXPECT_GT(Apart(goo, coin), 0.45f) << "a coin over a pool is seen";
        EXPECT_GT(Apart(colour("barrier"), colour("stripe")), 0.6f) << "barrier stripes show";
        EXPECT_GT(Saturation(colour("barrier")), 0.8f) << "barriers in a warning colour";
        EXPECT_GT(coin.x, 0.9f) << "gold";
        // With red at 1, blue must stay below 0.3, which rules out a white or pale coin that would
        // pass the check on red alone.
        EXPECT_GT(coin.x - coin.z, 0.7f) << "gold";
        EXPECT_LT(palette->colours.at("glass").at("_BaseColor").w, 0.5f) << "glass is see-through";
        EXPECT_GT(Apart(palette->skyTop, palette->horizon), 0.15f) << "the sky has a gradient";
    }
    EXPECT_GE(read, 1) << "no palette read from " << folder;
}

}  // namespace
}  // namespace oob
