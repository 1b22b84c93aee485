/*
 * Checks how the project's physics settings are read from data/physics.json and how their ignore
 * list shapes the collision table. Root writes a temporary content directory, Content opens it,
 * and PhysicsSettings::LoadProject either installs the result as the current project settings or
 * reports errors and leaves the current ones alone. Those settings are shared by the whole
 * process, so the tests that change them end with SetProject(nullptr), which keeps them from
 * leaking into later tests.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "app/GameTypes.h"
#include "platform/content/Content.h"
#include "platform/physics/PhysicsSettings.h"

namespace oob {
namespace {

namespace fs = std::filesystem;

// A content root of its own with just data/physics.json (or nothing), removed afterwards.
struct Root {
    fs::path dir;
    explicit Root(const std::string& name, const char* physicsJson) {
        // The process id keeps test runs going on at the same time out of each other's
        // directories.
        dir = fs::temp_directory_path() / ("oob_physics_" + name + "_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // a Content reads it. A null pointer leaves the data directory without the file.
        if (physicsJson) std::ofstream(dir / "data/physics.json") << physicsJson;
    }
    ~Root() { fs::remove_all(dir); }
};

TEST(PhysicsSettings, BadProjectFilesAreRefusedWithTheirPlace) {
    struct Case {
        const char* name;
        const char* json;
        const char* pointer;
        const char* message;  // a part of it
    };
    // Faults inside a list are reported at the list, such as "/ignore", and not at the entry. The
    // "Surfase" case gives no layers of its own, so its names are checked against the built-in
    // ones.
    const Case cases[] = {
        {"missing layer", R"({"type": "PhysicsSettings", "layers": ["Default", "Surface"]})", "/layers",
         "lacks the layer \"Player\""},
        {"twice", R"({"type": "PhysicsSettings", "layers": ["Default", "Surface", "Player", "Surface"]})", "/layers",
         "names \"Surface\" twice"},
        {"unknown in ignore",
         R"({"type": "PhysicsSettings", "ignore": [{"a": "Player", "b": "Surfase"}]})", "/ignore",
         "\"Surfase\", which is not a layer (did you mean \"Surface\"?)"},
        {"wrong type", R"({"type": "PhysicsSettings", "queriesHitTriggers": "yes"})", "/queriesHitTriggers",
         "expected"},
        {"unknown field", R"({"type": "PhysicsSettings", "layerz": []})", "/layerz", ""},
    };
    // Numbers the directories bad0, bad1 and so on, one for each case.
    int index = 0;
    for (const Case& c : cases) {
        Root root("bad" + std::to_string(index++), c.json);
        TypeRegistry registry;
        RegisterGameTypes(registry);
        Content content(root.dir, registry);
        // The settings in force before stay in force.
        PhysicsSettings before;
        // None of the files names this layer, so finding it after the failed load shows that the
        // earlier settings were not replaced, even in part.
        before.layers.push_back("Marker");
        PhysicsSettings::SetProject(std::make_shared<PhysicsSettings>(before));
        ContentErrors errors;
        EXPECT_FALSE(PhysicsSettings::LoadProject(content, errors)) << c.name;
        EXPECT_GE(PhysicsSettings::Project().LayerIndex("Marker"), 0) << c.name;
        ASSERT_FALSE(errors.empty()) << c.name;
        EXPECT_NE(errors[0].file.find("data/physics.json"), std::string::npos) << c.name;
        EXPECT_EQ(errors[0].pointer, c.pointer) << c.name << ": " << FormatErrors(errors);
        EXPECT_NE(errors[0].message.find(c.message), std::string::npos) << c.name << ": " << FormatErrors(errors);
        // The content check finds the same.
        EXPECT_FALSE(CheckAll(root.dir, registry).empty()) << c.name;
        PhysicsSettings::SetProject(nullptr);
    }
}

TEST(PhysicsSettings, TheShippedFileLoadsAndARootWithoutOneUsesTheBuiltInLayers) {
    TypeRegistry registry;
    RegisterGameTypes(registry);
    {
        Content content(OOBLECK_SOURCE_CONTENT, registry);
        ContentErrors errors;
        EXPECT_TRUE(PhysicsSettings::LoadProject(content, errors)) << FormatErrors(errors);
        // This reference is used only inside the block, before the second LoadProject can replace
        // the settings it refers to.
        const PhysicsSettings& shipped = PhysicsSettings::Project();
        for (const char* layer : {"Default", "Surface", "Player"}) EXPECT_GE(shipped.LayerIndex(layer), 0) << layer;
    }
    Root root("none", nullptr);
    Content content(root.dir, registry);
    ContentErrors errors;
    EXPECT_TRUE(PhysicsSettings::LoadProject(content, errors));
    // A missing file is no error: the load succeeds and gives the layers of a default-constructed
    // PhysicsSettings.
    EXPECT_EQ(PhysicsSettings::Project().layers, PhysicsSettings().layers);
    PhysicsSettings::SetProject(nullptr);
}

TEST(PhysicsSettings, IgnoredPairsLeaveBothDirectionsOfTheTable) {
    PhysicsSettings settings;
    settings.layers = {"Default", "Surface", "Player", "Ragdoll"};
    // Each pair is written once, yet Player's mask must lose Ragdoll and Ragdoll's must lose
    // Player. The second pair stops ragdolls from colliding with each other.
    settings.ignore = {{"Player", "Ragdoll"}, {"Ragdoll", "Ragdoll"}};
    const LayerMask player = settings.Mask({"Player"});
    const LayerMask ragdoll = settings.Mask({"Ragdoll"});
    EXPECT_EQ(settings.CollidesWith(settings.LayerIndex("Player")) & ragdoll, 0u);
    EXPECT_EQ(settings.CollidesWith(settings.LayerIndex("Ragdoll")) & player, 0u);
    EXPECT_EQ(settings.CollidesWith(settings.LayerIndex("Ragdoll")) & ragdoll, 0u);
    // Pairs that are not listed keep colliding, including a layer with itself, as Player does
    // below.
    EXPECT_NE(settings.CollidesWith(settings.LayerIndex("Ragdoll")) & settings.Mask({"Surface"}), 0u);
    EXPECT_NE(settings.CollidesWith(settings.LayerIndex("Player")) & player, 0u);
    EXPECT_EQ(settings.AllExcept({"Player"}) & player, 0u);
}

}  // namespace
}  // namespace oob
