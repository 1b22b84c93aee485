// Data assets, custom loaders and the whole-content check, on the fixture content and on small
// temporary roots.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TempContent.h"
#include "TestTypes.h"
#include "platform/core/Scene.h"

namespace oob::test {
namespace {

using ::testing::ElementsAre;

// The last folder is named "content", which is also how the expected error messages begin.
const std::string kFixtures = std::string(OOBLECK_TEST_FIXTURES) + "/content";

class ContentAssets : public ::testing::Test {
protected:
    ContentAssets() { RegisterTestTypes(registry); }
    // Belongs to the fixture, so it outlives the Content objects that the tests create from it,
    // and a test can add loaders without affecting others.
    TypeRegistry registry;
};

TEST_F(ContentAssets, TheFixtureSceneLoadsWithItsAssetsAndLevels) {
    Content content(kFixtures, registry);
    Scene scene;
    const auto errors = content.LoadScene("scenes/main.json", scene);
    ASSERT_TRUE(errors.empty()) << FormatErrors(errors);

    const auto& data = scene.FindObject("Initializer")->GetComponent<Holder>()->_data;
    ASSERT_EQ(data.size(), 2u);
    // The list stores base pointers, so the casts prove that each file became the type it names
    // and that the order of the list was kept.
    const auto* tuning = dynamic_cast<const Tuning*>(data[0].get());
    const auto* sounds = dynamic_cast<const Sounds*>(data[1].get());
    ASSERT_TRUE(tuning && sounds);
    EXPECT_EQ(tuning->maxSpeed, 8.f);
    EXPECT_EQ(tuning->tint, glm::vec4(1, 0.5f, 0.25f, 1));
    EXPECT_EQ(tuning->startMode, Mode::Run);
    ASSERT_EQ(sounds->options.size(), 2u);
    // The number comes from the text of the clip file, so this also proves that the custom loader
    // ran for a nested reference.
    EXPECT_EQ(sounds->options[0].clip->samples, 4410);
    EXPECT_EQ(sounds->options[0].volume, 0.5f);
    EXPECT_EQ(sounds->options[1].clip->path, "sounds/splash.clip");
    EXPECT_EQ(sounds->options[1].volume, 1.f) << "unauthored fields keep their default";

    ContentErrors more;
    // Compares addresses: a second load must return the object that the scene already holds, not
    // an equal copy.
    EXPECT_EQ(content.LoadAsset<Tuning>("data/tuning.json", more).get(), tuning) << "one instance per file";
    EXPECT_EQ(content.LoadAsset<DataHolder>("./data//tuning.json", more).get(), tuning)
        << "paths are normalised";
    EXPECT_TRUE(more.empty()) << FormatErrors(more);
    // The file is already loaded as a Tuning. Asking for an unrelated type must give null and an
    // error, while asking for its base DataHolder above succeeds.
    EXPECT_EQ(content.LoadAsset<Palette>("data/tuning.json", more), nullptr);
    // Errors are appended to the list, which is why it was checked to be empty before the failing
    // call.
    ASSERT_EQ(more.size(), 1u);
    EXPECT_EQ(more[0].ToString(), "content/data/tuning.json: is a Tuning, not a Palette");

    SceneObject* manager = scene.FindObject("LevelManager");
    const auto& list = *manager->GetComponent<LevelList>();
    ASSERT_EQ(list.Levels.size(), 2u);
    ASSERT_EQ(list._palette->colors.size(), 2u);
    // Until here the level existed as a template; this call makes live objects from it.
    SceneObject& level = content.Instantiate(*list.Levels[0].LevelTemplate, manager);
    SceneObject* player = level.FindChild("Player");
    SceneObject* camera = level.FindChild("Camera");
    SceneObject* gate = level.FindChild("Gate");
    ASSERT_TRUE(player && camera && gate);
    EXPECT_EQ(player->Tag(), "Player");
    EXPECT_EQ(player->Layer(), "Characters");
    // The reference must lead to the player of this new copy. A link to another instance would
    // have a different address.
    EXPECT_EQ(camera->GetComponent<Mover>()->_follow.Get(), player->GetComponent<Mover>());
    EXPECT_EQ(gate->GetComponent<Mover>()->_target.Get(), gate->FindChild("Door"));
    EXPECT_THAT(gate->GetComponent<Mover>()->_weights, ElementsAre(0.25f, 0.75f));
    // The second level is counted without being instantiated.
    EXPECT_EQ(list.Levels[1].LevelTemplate->ObjectCount(), 5);
}

TEST_F(ContentAssets, CheckAllOfTheFixturesFindsNothing) {
    const auto errors = CheckAll(kFixtures, registry);
    EXPECT_TRUE(errors.empty()) << FormatErrors(errors);
}

// Two scenes lead to broken files, and further broken files are named by no scene. The check has
// to find both kinds, and report a file once even when it is reached by a reference as well as by
// the walk through the folders.
TEST_F(ContentAssets, CheckAllReportsEveryBadFileOnceWhereverItIs) {
    TempContent dir;
    dir.Write("scenes/main.json", R"({"objects": [{"name": "a", "components": [
        {"type": "Holder", "_data": ["data/bad.json", "data/good.json"]}]}]})");
    dir.Write("scenes/sandbox.json", R"({"objects": [{"name": "b", "template": "levels/broken.json"}]})");
    dir.Write("data/good.json", R"({"type": "Tuning", "maxSpeed": 1})");
    dir.Write("data/bad.json", R"({"type": "Tuning", "maxSpeed": "x"})");
    dir.Write("levels/broken.json",
              R"({"object": {"name": "l", "components": [{"type": "Mover", "_count": -5}]}})");
    // Has none of the keys that tell a scene, a template or a data asset apart, and no loader is
    // registered for this folder.
    dir.Write("materials/what.json", R"({"shader": "lit"})");
    dir.Write("sounds/ok.clip", "10");
    dir.Write("sounds/silent.clip", "0");
    // Neither JSON nor matched by a loader pattern, so it must produce no line.
    dir.Write("shaders/lit.vert", "void main() {}");
    dir.Write("notes/readme.json", "{\"type\": \"Tuning\",");

    const auto errors = CheckAll(dir.Root(), registry);
    std::vector<std::string> lines;
    for (const auto& error : errors) lines.push_back(error.ToString());
    // ElementsAre fixes both number and order: five errors sorted by path. The good data file, the
    // good clip and the shader add nothing.
    EXPECT_THAT(
        lines, ElementsAre(
                   "content/data/bad.json: /maxSpeed: expected a number, got \"x\"",
                   "content/levels/broken.json: /object/components/0/_count: -5 is out of range (at least 0)",
                   "content/materials/what.json: not a scene {\"objects\": [...]}, a template {\"object\": "
                   "{...}} or a data asset {\"type\": ...}",
                   "content/notes/readme.json:1:19: syntax error while parsing object key - unexpected end "
                   "of input; expected string literal",
                   "content/sounds/silent.clip: expected a positive sample count"));
}

// A material-like asset whose JSON files have no "type" and are read by a custom loader.
struct Swatch {
    glm::vec4 color{0};
};

TEST_F(ContentAssets, ACustomLoaderOfJsonFilesGetsTheSameBoundsAndCheckAllFollowsItsPattern) {
    // Registered before the Content is created, and returning null with a filled error is how the
    // loader reports failure.
    registry.AddAssetLoader<Swatch>(
        [](const LoadContext& context, ContentError& error) -> std::shared_ptr<Swatch> {
            const auto file = ReadContentJson(context, error);
            // A syntax error has already been written to the error with its line and column, so it
            // is passed on unchanged.
            if (!file) return nullptr;
            const auto color = file->find("color");
            // The size is checked first because the loop below reads exactly four elements.
            if (color == file->end() || !color->is_array() || color->size() != 4) {
                // The pointer becomes the "/color: " part of the message, in the same form as
                // errors in described fields.
                error.pointer = "/color";
                error.message = "expected a colour [r, g, b, a]";
                return nullptr;
            }
            auto swatch = std::make_shared<Swatch>();
            for (int i = 0; i < 4; ++i) swatch->color[i] = (*color)[static_cast<std::size_t>(i)].get<float>();
            return swatch;
        },
        {"materials/*.json"});
    TempContent dir;
    dir.Write("materials/red.json", R"({"color": [1, 0, 0, 1]})");
    // The stray brace is the sixth character of the second line, which gives the position 2:6 in
    // the expected message.
    dir.Write("materials/broken.json", "{\"color\": [1, 0,\n 0, 1}");
    // The key is spelt differently, so the lookup for "color" fails although the file is valid
    // JSON.
    dir.Write("materials/dull.json", R"({"colour": [1, 0, 0, 1]})");
    dir.Write("materials/old/red.json", R"({"color": [1, 0, 0, 1]})");  // '*' stays within one folder

    Content content(dir.Root(), registry);
    ContentErrors errors;
    const auto red = content.LoadAsset<Swatch>("materials/red.json", errors);
    ASSERT_TRUE(red) << FormatErrors(errors);
    EXPECT_EQ(red->color, glm::vec4(1, 0, 0, 1));
    // Assets from a custom loader are cached like described ones: the same pointer comes back.
    EXPECT_EQ(content.LoadAsset<Swatch>("materials/red.json", errors), red);

    std::vector<std::string> lines;
    // Files that match the pattern go to the loader, so their lack of a "type" is no error. The
    // one in the subfolder falls outside the pattern and gets the general complaint, although its
    // content is the same as that of the good file.
    for (const auto& error : content.CheckAll()) lines.push_back(error.ToString());
    EXPECT_THAT(
        lines, ElementsAre("content/materials/broken.json:2:6: syntax error while parsing array - unexpected "
                           "'}'; expected ']'",
                           "content/materials/dull.json: /color: expected a colour [r, g, b, a]",
                           "content/materials/old/red.json: not a scene {\"objects\": [...]}, a template "
                           "{\"object\": {...}} or a data asset {\"type\": ...}"));
}

}  // namespace
}  // namespace oob::test
