// The scene components' logic that needs no GL: material copies, light direction, interpolation, and
// building them from content files through the registry the app uses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/content/Content.h"
#include "platform/core/Scene.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderContent.h"

namespace oob {
namespace {

namespace fs = std::filesystem;

// Two renderers share one material so that a write through one can be checked against the other.
// MaterialForWrite copies on its first call and puts the copy in place of the shared pointer, so
// comparing pointers tells the copy from the original.
TEST(RenderMeshRenderer, WritingMakesOneOwnCopyAndLeavesTheSharedMaterialAlone) {
    Scene scene;
    auto shared = std::make_shared<Material>("lit", "ground");
    shared->SetColor("_BaseColor", {0.5f, 0.5f, 0.5f, 1});
    auto& first = scene.CreateObject("A").AddComponent<MeshRenderer>();
    auto& second = scene.CreateObject("B").AddComponent<MeshRenderer>();
    first.SetSharedMaterial(shared);
    second.SetSharedMaterial(shared);

    Material* own = first.MaterialForWrite();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, shared.get());
    own->SetColor("_BaseColor", {1, 0, 0, 1});
    EXPECT_EQ(first.MaterialForWrite(), own) << "one copy, made on the first write";
    EXPECT_EQ(first.SharedMaterial().get(), own) << "the renderer draws its copy from then on";
    EXPECT_TRUE(first.HasOwnMaterial());
    EXPECT_EQ(own->Name(), "ground");
    // The grey set before the copy was made is still there, so the copy holds its own property
    // values and not a link to the shared ones.
    EXPECT_EQ(shared->GetColor("_BaseColor"), glm::vec4(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(second.SharedMaterial(), shared);
    EXPECT_FALSE(second.HasOwnMaterial());

    // Gameplay handing it another material drops the copy; the next write copies that one.
    auto other = std::make_shared<Material>("fluid");
    first.SetSharedMaterial(other);
    EXPECT_FALSE(first.HasOwnMaterial());
    Material* fresh = first.MaterialForWrite();
    EXPECT_NE(fresh, own);
    EXPECT_EQ(fresh->Shader(), "fluid");

    // A renderer with no material has nothing to copy, so callers of MaterialForWrite have to be
    // ready for null.
    auto& empty = scene.CreateObject("C").AddComponent<MeshRenderer>();
    EXPECT_EQ(empty.MaterialForWrite(), nullptr);
}

// Direction turns the -Z axis by the object's world rotation. It is checked unturned, then with
// the object's own turn, then with the parent's on top.
TEST(RenderDirectionalLight, ShinesAlongItsObjectsForwardAxis) {
    Scene scene;
    SceneObject& parent = scene.CreateObject("Rig");
    SceneObject& sun = scene.CreateObject("Sun", &parent);
    auto& light = sun.AddComponent<DirectionalLight>();
    auto near = [](glm::vec3 a, glm::vec3 b) { return glm::length(a - b) < 1e-5f; };
    EXPECT_TRUE(near(light.Direction(), {0, 0, -1}));
    // Pitched down 90 degrees about X: straight down. The parent's turn counts too.
    sun.SetLocalRotation(glm::angleAxis(glm::radians(-90.0f), glm::vec3(1, 0, 0)));
    EXPECT_TRUE(near(light.Direction(), {0, -1, 0}));
    // Turning 90 degrees about Z carries the child's (0, -1, 0) to (1, 0, 0). A light that read
    // just its local rotation would still point down.
    parent.SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
    EXPECT_TRUE(near(light.Direction(), {1, 0, 0}));
    light.colour = {1, 0.5f, 0.25f, 1};
    light.intensity = 2;
    const Lighting lighting = light.ToLighting();
    EXPECT_EQ(lighting.colour, glm::vec3(1, 0.5f, 0.25f));
    EXPECT_EQ(lighting.intensity, 2);
}

// Position, scale and rotation have to be mixed separately. Averaging the matrices element by
// element would shorten the turned axes: here the X axis would come out about 1.977 long instead
// of 2.
TEST(RenderInterpolation, MixesPositionScaleAndRotationTheShortWay) {
    const glm::mat4 from = glm::translate(glm::mat4(1), {0, 0, 0}) *
                           glm::mat4_cast(glm::angleAxis(glm::radians(170.0f), glm::vec3(0, 1, 0)));
    const glm::mat4 to =
        glm::scale(glm::translate(glm::mat4(1), {2, 4, 0}) *
                       glm::mat4_cast(glm::angleAxis(glm::radians(-170.0f), glm::vec3(0, 1, 0))),
                   glm::vec3(3));
    const glm::mat4 half = InterpolateMatrix(from, to, 0.5f);
    EXPECT_NEAR(glm::distance(glm::vec3(half[3]), glm::vec3(1, 2, 0)), 0, 1e-5f);
    EXPECT_NEAR(glm::length(glm::vec3(half[0])), 2, 1e-5f);
    // 170 and -170 degrees are 20 apart through 180: half way faces exactly backwards (-Z to +Z).
    const glm::vec3 forward = glm::normalize(glm::vec3(half * glm::vec4(0, 0, -1, 0)));
    // Going the long way round would pass through 0 degrees and face -Z with the same position and
    // scale, so the two checks above would not notice it.
    EXPECT_NEAR(glm::distance(forward, glm::vec3(0, 0, 1)), 0, 1e-4f);
    // Compared without a tolerance: at a factor of 1 the end matrix has to come back exactly, with
    // no rounding from taking it apart and rebuilding it.
    EXPECT_EQ(InterpolateMatrix(from, to, 1), to);
}

// DrawMatrix mixes from the place noted at the last OnFixedStep to where the object is now. The
// test calls OnFixedStep by hand before the move, because the start of the step is what has to be
// noted: x = 1, then 3, gives 2 half way.
TEST(RenderInterpolation, MotionRemembersTheStartOfTheLastFixedStep) {
    Scene scene;
    SceneObject& body = scene.CreateObject("Body");
    auto& motion = body.AddComponent<InterpolatedMotion>();
    body.SetLocalPosition({1, 0, 0});
    EXPECT_EQ(glm::vec3(motion.DrawMatrix(0.5f)[3]), glm::vec3(1, 0, 0)) << "no step yet: drawn where it is";
    motion.OnFixedStep();
    body.SetLocalPosition({3, 0, 0});
    EXPECT_EQ(glm::vec3(motion.DrawMatrix(0.5f)[3]), glm::vec3(2, 0, 0));
    EXPECT_EQ(glm::vec3(motion.DrawMatrix(0)[3]), glm::vec3(1, 0, 0));
    // Dropping the noted start makes both ends of the mix the current place, so even a factor of 0
    // now draws at x = 3 and not at 1.
    motion.ResetHistory();
    EXPECT_EQ(glm::vec3(motion.DrawMatrix(0)[3]), glm::vec3(3, 0, 0));
}

TEST(RenderMeshHolder, NamesThePrimitivesAndCountsCustomMeshChanges) {
    for (const std::string& name : MeshHolder::PrimitiveNames()) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(MeshHolder::IsPrimitive(name));
        auto mesh = MeshHolder::MakePrimitive(name);
        ASSERT_TRUE(mesh);
        EXPECT_GT(mesh->TriangleCount(), 0u);
    }
    EXPECT_FALSE(MeshHolder::MakePrimitive("teapot"));
    Scene scene;
    auto& holder = scene.CreateObject("Pool").AddComponent<MeshHolder>();
    EXPECT_EQ(holder.CustomMesh(), nullptr);
    const auto before = holder.CustomRevision();
    holder.SetCustomMesh(PlaneMesh(4));
    ASSERT_NE(holder.CustomMesh(), nullptr);
    // A plane of 4 x 4 cells with two triangles each has 32 triangles.
    EXPECT_EQ(holder.CustomMesh()->TriangleCount(), 32u);
    holder.SetCustomMesh(PlaneMesh(2));
    // Each of the two SetCustomMesh calls raises the revision by one. The test compares with the
    // value read before them, so the number it starts from does not matter.
    EXPECT_EQ(holder.CustomRevision(), before + 2);
}

// A content root of the game's shaders and materials plus one scene file, loaded as the app loads it.
class RenderContentTest : public ::testing::Test {
protected:
    // The process id in the folder name keeps test processes running side by side apart. The
    // shaders are linked but the materials are copied into a real folder, so a test that writes
    // materials/bad.json does not write into the source content.
    void SetUp() override {
        root = fs::temp_directory_path() / ("oob_render_content_" + std::to_string(getpid()));
        fs::create_directories(root / "scenes");
        fs::create_directories(root / "materials");
        fs::create_directory_symlink(fs::path(OOBLECK_SOURCE_CONTENT) / "shaders", root / "shaders");
        for (const char* name : {"ground.json", "oobleck.json"})
            fs::copy_file(fs::path(OOBLECK_SOURCE_CONTENT) / "materials" / name, root / "materials" / name);
        RegisterRenderContent(registry);
    }
    // The overload taking an error code does not throw on a file system error, and remove_all
    // deletes the shaders link itself without following it into the source content.
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    // The folder must exist already, since a stream does not create one. The temporary stream
    // closes at the end of the statement, so the file is complete before anything loads it.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(root / rel) << text; }

    fs::path root;
    TypeRegistry registry;
};

TEST_F(RenderContentTest, BuildsMeshesLightsAndSharedMaterialsFromAScene) {
    Write("scenes/pool.json", R"({"objects": [
        {"name": "Sun", "rotation": [-90, 0, 0],
         "components": [{"type": "DirectionalLight", "colour": [1, 0.9, 0.8, 1], "intensity": 1.5}]},
        {"name": "Pool", "components": [{"type": "MeshHolder", "mesh": "box"},
                                        {"type": "MeshRenderer", "material": "materials/oobleck.json"}]},
        {"name": "Pool2", "components": [{"type": "MeshHolder", "mesh": "box"},
                                         {"type": "MeshRenderer", "material": "materials/oobleck.json",
                                          "castShadows": true}]}]})");
    Content content(root, registry);
    Scene scene;
    const ContentErrors errors = content.LoadScene("scenes/pool.json", scene);
    ASSERT_TRUE(errors.empty()) << FormatErrors(errors);
    auto* pool = scene.FindObject("Pool")->GetComponent<MeshRenderer>();
    auto* pool2 = scene.FindObject("Pool2")->GetComponent<MeshRenderer>();
    ASSERT_TRUE(pool && pool->SharedMaterial());
    EXPECT_EQ(pool->SharedMaterial()->Shader(), "fluid");
    EXPECT_EQ(pool->SharedMaterial(), pool2->SharedMaterial()) << "one asset per file";
    EXPECT_TRUE(pool2->castShadows);
    auto* sun = scene.FindObject("Sun")->GetComponent<DirectionalLight>();
    ASSERT_TRUE(sun);
    EXPECT_FLOAT_EQ(sun->intensity, 1.5f);
    EXPECT_NEAR(glm::distance(sun->Direction(), glm::vec3(0, -1, 0)), 0, 1e-4f);
    EXPECT_TRUE(content.CheckAll().empty()) << FormatErrors(content.CheckAll());
}

// The scene file itself is well formed, so the error has to name the material it refers to. The
// pointer counts from zero: /2 is the third channel, the "x".
TEST_F(RenderContentTest, ABadMaterialIsReportedAtItsFileAndPointer) {
    Write("materials/bad.json", R"({"shader": "lit", "colors": {"_BaseColor": [1, 0, "x", 1]}})");
    Write("scenes/bad.json", R"({"objects": [{"name": "Box", "components": [
        {"type": "MeshRenderer", "material": "materials/bad.json"}]}]})");
    Content content(root, registry);
    Scene scene;
    const ContentErrors errors = content.LoadScene("scenes/bad.json", scene);
    ASSERT_FALSE(errors.empty());
    const std::string text = FormatErrors(errors);
    EXPECT_NE(text.find("materials/bad.json: /colors/_BaseColor/2: expected a number"), std::string::npos)
        << text;
    EXPECT_EQ(scene.RootCount(), 0u) << "nothing is built from a file with errors";
}

}  // namespace
}  // namespace oob
