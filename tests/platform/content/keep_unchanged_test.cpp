// A fresh loader that takes over a previous one's results: what a save makes it read again, and
// what it may keep (the files that neither changed nor name a changed one).
#include <gtest/gtest.h>

#include <set>

#include "TempContent.h"
#include "TestTypes.h"

namespace oob::test {
namespace {

// What a loader makes of a JSON file of its own folder (as materials are read).
struct Swatch {
    std::string path;
};

// Two of the files name another: levels/a.json names pieces/p.json, and data/sounds.json names
// sounds/splash.clip. A change has to travel from the named file to the one that names it; the
// other files stand alone.
class KeepUnchanged : public ::testing::Test {
protected:
    KeepUnchanged() {
        RegisterTestTypes(registry);
        registry.AddAssetLoader<Swatch>(
            [](const LoadContext& context, ContentError&) {
                // Each call makes a new object, so a swatch at a new address means this loader ran
                // again. The file's text is not looked at.
                return std::make_shared<Swatch>(Swatch{context.path});
            },
            {"swatches/*.json"});
        dir.Write("swatches/red.json", "{}");
        dir.Write("swatches/blue.json", "{}");
        dir.Write("levels/a.json",
                  R"({"object": {"name": "a", "children": [{"name": "p", "template": "pieces/p.json"}]}})");
        dir.Write("levels/b.json", R"({"object": {"name": "b"}})");
        dir.Write("pieces/p.json", R"({"object": {"name": "piece"}})");
        dir.Write("data/tuning.json", R"({"type": "Tuning", "maxSpeed": 3})");
        dir.Write("data/sounds.json", R"({"type": "Sounds", "options": [{"clip": "sounds/splash.clip"}]})");
        dir.Write("sounds/splash.clip", "100");
    }
    // Each file as the loader hands it out, by address.
    std::map<std::string, const void*> LoadAll(Content& content) {
        ContentErrors errors;
        // The shared pointers are temporaries and only bare addresses stay in the map, so
        // comparing two maps makes sense only while the loaders behind them keep their objects
        // alive.
        std::map<std::string, const void*> loaded{
            {"levels/a.json", content.LoadTemplate("levels/a.json", errors).get()},
            {"levels/b.json", content.LoadTemplate("levels/b.json", errors).get()},
            {"pieces/p.json", content.LoadTemplate("pieces/p.json", errors).get()},
            {"data/tuning.json", content.LoadAsset<Tuning>("data/tuning.json", errors).get()},
            {"data/sounds.json", content.LoadAsset<Sounds>("data/sounds.json", errors).get()},
            {"sounds/splash.clip", content.LoadAsset<Clip>("sounds/splash.clip", errors).get()},
            {"swatches/red.json", content.LoadAsset<Swatch>("swatches/red.json", errors).get()},
            {"swatches/blue.json", content.LoadAsset<Swatch>("swatches/blue.json", errors).get()},
        };
        EXPECT_TRUE(errors.empty()) << FormatErrors(errors);
        return loaded;
    }

    TypeRegistry registry;
    TempContent dir;
};

TEST_F(KeepUnchanged, ReadsAgainWhatChangedAndWhatNamesItAndKeepsTheRest) {
    struct Case {
        std::vector<std::string> changed;
        std::set<std::string> readAgain;
        const char* why;
    };
    // Side files reach further than names do: a saved sounds/notes.json makes splash.clip stale as
    // its neighbour, then data/sounds.json as the asset naming that clip, but not the swatches,
    // which are in another folder.
    const Case cases[] = {
        {{}, {}, "nothing saved"},
        {{"pieces/p.json"}, {"pieces/p.json", "levels/a.json"}, "a level is built from the piece it names"},
        {{"levels/b.json"}, {"levels/b.json"}, "a level alone"},
        {{"data/tuning.json"}, {"data/tuning.json"}, "a data asset alone"},
        {{"sounds/splash.clip"},
         {"sounds/splash.clip", "data/sounds.json", "swatches/red.json", "swatches/blue.json"},
         "a file that is not JSON, which any loader may read, and the asset naming it"},
        {{"sounds/notes.json"},
         {"sounds/splash.clip", "data/sounds.json"},
         "a loader may read the files beside its own"},
        {{"pieces/other.json"}, {}, "a file nothing names"},
        {{"swatches/red.json"},
         {"swatches/red.json"},
         "a loader's own JSON file is no side file of the others"},
        {{"swatches/notes.json"}, {"swatches/red.json", "swatches/blue.json"}, "unclaimed JSON beside them"},
    };
    for (const Case& c : cases) {
        // This loader must outlive the comparison below: if its objects were freed, a newly read
        // file could land on an old address and pass for kept.
        Content previous(dir.Root(), registry);
        const auto before = LoadAll(previous);
        Content fresh(dir.Root(), registry);
        // No file is rewritten, so the list is the only sign of change the loader gets. The
        // take-over comes before the first load, so that LoadAll can be answered with kept
        // objects.
        fresh.KeepUnchanged(previous, c.changed);
        std::set<std::string> readAgain;
        for (const auto& [file, address] : LoadAll(fresh))
            if (address != before.at(file)) readAgain.insert(file);
        EXPECT_EQ(readAgain, c.readAgain) << c.why;
    }
}

TEST_F(KeepUnchanged, WhatIsKeptStillReportsTheFilesItCameFrom) {
    Content previous(dir.Root(), registry);
    LoadAll(previous);
    Content fresh(dir.Root(), registry);
    // Only the tuning file is stale, so the level comes from the previous loader and this one has
    // not read levels/a.json itself.
    fresh.KeepUnchanged(previous, {"data/tuning.json"});
    ContentErrors errors;
    const auto level = fresh.LoadTemplate("levels/a.json", errors);
    EXPECT_EQ(fresh.PathOf(level.get()), "levels/a.json");
    // A piece changed after the take-over is read again when its level is: the names it asked for were kept
    // too.
    Content later(dir.Root(), registry);
    later.KeepUnchanged(fresh, {"pieces/p.json"});
    // The level variable still owns the old template, so the new one cannot be given the same
    // address.
    EXPECT_NE(later.LoadTemplate("levels/a.json", errors).get(), level.get());
    EXPECT_TRUE(errors.empty()) << FormatErrors(errors);
}

}  // namespace
}  // namespace oob::test
