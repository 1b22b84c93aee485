// A pane authored in content: the fields as level files write them, the glass material reaching
// the shards, and the values the cut cannot work with refused where they stand.
#include <gtest/gtest.h>

#include <fstream>

#include "../../app/TempDir.h"
#include "app/GameTypes.h"
#include "platform/content/Content.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Scene.h"
#include "platform/fracture/Fracture.h"
#include "platform/render/MeshRenderer.h"

namespace oob {
namespace {

namespace fs = std::filesystem;

// The given fields are spliced in right after the component's type, so they must begin with a
// comma or be empty. The material path resolves inside the copied content folder.
std::string PaneScene(const std::string& fractureFields) {
    return R"({"objects": [{"name": "Level", "children": [{"name": "Pane", "scale": [2, 3, 0.05],
        "components": [{"type": "MeshHolder"}, {"type": "MeshRenderer", "material": "materials/glass.json"},
                       {"type": "Fracture")" + fractureFields + R"(}]}]}]})";
}

class FractureContent : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGameTypes(registry);
        fs::create_directories(dir.Path() / "content" / "scenes");
        // Materials and shaders are copied from the source content, so the glass the scene names
        // is the game's own. The scene itself is written by each test.
        for (const char* folder : {"materials", "shaders"})
            fs::copy(fs::path(OOBLECK_SOURCE_CONTENT) / folder, dir.Path() / "content" / folder,
                     fs::copy_options::recursive);
    }
    void Write(const std::string& text) {
        // The temporary stream closes at the end of the statement, so the text is written out
        // before the content is read, and a second call replaces the first.
        std::ofstream(dir.Path() / "content" / "scenes" / "pane.json", std::ios::binary) << text;
    }

    TempDir dir;
    TypeRegistry registry;
};

TEST_F(FractureContent, AnAuthoredPaneBreaksIntoGlassShards) {
    Write(PaneScene(R"(, "shardCount": 12, "seed": 4, "mass": 6)"));
    Content content(dir.Path() / "content", registry);
    Scene scene;
    const auto errors = content.LoadScene("scenes/pane.json", scene);
    ASSERT_TRUE(errors.empty()) << FormatErrors(errors);
    auto* fracture = scene.FindObject("Pane")->GetComponent<Fracture>();
    ASSERT_NE(fracture, nullptr);
    // No frame has been run: loading alone cuts the shards, 12 as authored.
    ASSERT_EQ(fracture->Fragments().size(), 12u);
    for (const auto& shard : fracture->Fragments()) {
        const auto& material = shard->GetComponent<MeshRenderer>()->SharedMaterial();
        ASSERT_TRUE(material);
        EXPECT_TRUE(material->Transparent()) << "the pane's glass";
    }
}

TEST_F(FractureContent, ValuesTheCutCannotUseAreRefusedWithTheirPlace) {
    struct Case {
        const char* fields;
        const char* pointer;
    };
    const Case cases[] = {
        {R"(, "shardCount": 7)", "/shardCount"},
        {R"(, "shardCount": 25)", "/shardCount"},
        {R"(, "seed": -1)", "/seed"},
        {R"(, "size": [1, 0, 1])", "/size/1"},
        {R"(, "mass": 0)", "/mass"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        Write(PaneScene(c.fields));
        // A new Content for each case reads the file just rewritten, and the check needs no scene.
        const auto errors = Content(dir.Path() / "content", registry).CheckScene("scenes/pane.json");
        // One bad field must give exactly one error, with no others following from it.
        ASSERT_EQ(errors.size(), 1u) << FormatErrors(errors);
        const std::string& pointer = errors[0].pointer;
        // Only the end is compared, since the pointer starts with the path to the component. The
        // length test comes first because a start position past the end makes compare throw
        // std::out_of_range; for /size/1 the last 7 characters are compared.
        EXPECT_TRUE(pointer.size() >= std::string(c.pointer).size() &&
                    pointer.compare(pointer.size() - std::string(c.pointer).size(), std::string::npos, c.pointer) == 0)
            << pointer;
    }
}

}  // namespace
}  // namespace oob
