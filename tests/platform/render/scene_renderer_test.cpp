// The SceneRenderer's 3-D pass: what it draws from a scene's components, read back as pixels.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "SceneFixture.h"
#include "platform/render/DirectionalLight.h"
#include "platform/render/InterpolatedMotion.h"
#include "platform/render/Primitives.h"

namespace oob {
namespace {

const glm::vec4 kRed{1, 0, 0, 1};
const glm::vec4 kSkyBlue{0.2f, 0.4f, 0.8f, 1};

class RenderGlSceneRenderer : public test::SceneFixture {
protected:
    // The cameras here sit at z = 5 and look along -Z, so a box at the origin covers the centre
    // pixel and one moved aside uncovers it. Most checks read just this pixel.
    glm::u8vec4 Centre(const Bitmap& image) const { return image.At(image.width / 2, image.height / 2); }
};

TEST_F(RenderGlSceneRenderer, MainCameraSeesARedBoxOverTheSky) {
    struct Case {
        const char* name;
        bool levelSky;  // RenderSettings' sky, else the renderer's default
    };
    for (Case c : {Case{"level sky", true}, Case{"default sky", false}}) {
        SCOPED_TRACE(c.name);
        scene = std::make_unique<Scene>();
        // The same material is drawn and then asked for the expected colours, so the test holds no
        // sky colours of its own. In the second case nothing is set and the renderer has to fall
        // back to DaytimeSky() by itself.
        const Material sky = c.levelSky ? *GameMaterial("sky") : SceneRenderer::DaytimeSky();
        RenderSettings::SetSkybox(c.levelSky ? std::make_shared<Material>(sky) : nullptr);
        AddCamera({0, 0, 5});
        AddMesh("Box", "box", Colour({0.9f, 0.1f, 0.1f, 1}, "lit"), {0, 0, 0});
        Bitmap image = DrawAndRead();

        glm::u8vec4 centre = Centre(image);
        EXPECT_GT(centre.x, 120);
        // Lighting changes the box's exact colour, so the test asks only that red is bright and at
        // least three times the other channels.
        EXPECT_GT(centre.x, 3 * centre.y);
        EXPECT_GT(centre.x, 3 * centre.z);
        // The first row of the image is the top of the screen: the sky's top colour.
        EXPECT_TRUE(test::Near(image.At(image.width / 2, 0), sky.GetColor("_TopColor"), 4));
        EXPECT_TRUE(test::Near(image.At(5, image.height - 1), sky.GetColor("_BottomColor"), 4));
    }
}

// Whatever leaves the box out, the centre shows the sky.
TEST_F(RenderGlSceneRenderer, DrawsNothing3DForWhatIsOffOrMissing) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing. The control case
        // has none and leaves the scene as it was.
        void (*change)(SceneObject& box, SceneObject& camera);
    };
    // The changes cover each link the drawing depends on: the camera, the object and its parents,
    // the renderer, its material, and the mesh by name. Even with the camera gone the centre must
    // come out in the sky's colour.
    const Case cases[] = {
        {"box visible (control)", nullptr},
        {"no camera", [](SceneObject&, SceneObject& camera) { camera.DestroyImmediate(); }},
        {"camera object inactive", [](SceneObject&, SceneObject& camera) { camera.SetActive(false); }},
        {"box inactive", [](SceneObject& box, SceneObject&) { box.SetActive(false); }},
        {"box's parent inactive", [](SceneObject& box, SceneObject&) { box.Parent()->SetActive(false); }},
        {"renderer disabled",
         [](SceneObject& box, SceneObject&) { box.GetComponent<MeshRenderer>()->SetEnabled(false); }},
        {"no material", [](SceneObject& box,
                           SceneObject&) { box.GetComponent<MeshRenderer>()->SetSharedMaterial(nullptr); }},
        {"no mesh holder",
         [](SceneObject& box, SceneObject&) { box.RemoveComponent(*box.GetComponent<MeshHolder>()); }},
        {"unknown mesh",
         [](SceneObject& box, SceneObject&) { box.GetComponent<MeshHolder>()->mesh = "teapot"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene = std::make_unique<Scene>();
        PlainSky(kSkyBlue);
        SceneObject& camera = AddCamera({0, 0, 5}).Object();
        SceneObject& level = scene->CreateObject("Level");
        // The box gets a parent so that one case can switch off the parent and leave the box
        // itself active.
        SceneObject& box = AddMesh("Box", "box", Colour(kRed), {0, 0, 0}, glm::vec3(1), &level);
        // Drawn once as it was first, so that the change must reach a renderer that saw the box.
        EXPECT_TRUE(test::Near(Centre(DrawAndRead()), kRed, 1));
        if (c.change) c.change(box, camera);
        Bitmap image = DrawAndRead();
        // The control is drawn twice as well and must stay red, which shows that the blue in the
        // other cases comes from their change and not from drawing a second time.
        EXPECT_TRUE(test::Near(Centre(image), c.change ? kSkyBlue : kRed, 1));
    }
}

// The objects are walked again only after a change to what the walk finds; a moved object is not one.
TEST_F(RenderGlSceneRenderer, FramesLikeTheLastReuseTheWalkAndStillDrawWhatMoved) {
    scene = std::make_unique<Scene>();
    PlainSky(kSkyBlue);
    // From z = 5 this reaches to z = -15, so the box at z = -500 starts out culled. Bounds
    // remembered from that first frame would keep it hidden after it moves to the origin.
    AddCamera({0, 0, 5}).farClip = 20;
    // Far past the far plane first, so that what it is culled by must follow it when it comes near.
    SceneObject& box = AddMesh("Box", "box", Colour(kRed), {0, 0, -500});
    EXPECT_TRUE(test::Near(Centre(DrawAndRead()), kSkyBlue, 1));
    // Taken after the first frame, which had to walk the scene. The moves and draws that follow
    // must not raise it.
    const std::uint64_t walks = sceneRenderer->Walks();
    box.SetLocalPosition({0, 0, 0});
    EXPECT_TRUE(test::Near(Centre(DrawAndRead()), kRed, 1));
    box.SetLocalPosition({3, 0, 0});
    EXPECT_TRUE(test::Near(Centre(DrawAndRead()), kSkyBlue, 1));
    box.SetLocalPosition({0, 0, 0});
    EXPECT_EQ(sceneRenderer->Walks(), walks);
    // At half size its front face is at z = 1.25, ahead of the red box's face at 0.5, so the
    // centre turns green only if the new object was found.
    AddMesh("Other", "box", Colour({0.1f, 0.9f, 0.1f, 1}), {0, 0, 1}, glm::vec3(0.5f));
    const glm::u8vec4 front = Centre(DrawAndRead());
    EXPECT_GT(front.y, 2 * front.x) << "the new box, in front of the red one";
    EXPECT_EQ(sceneRenderer->Walks(), walks + 1);
}

TEST_F(RenderGlSceneRenderer, TheFirstActiveDirectionalLightLightsTheScene) {
    PlainSky({0, 0, 0, 1});
    AddCamera({0, 0, 5});
    AddMesh("Box", "box", Colour({1, 1, 1, 1}, "lit"), {0, 0, 0});
    // Each light carries its own ambient of 0.1. If a second light were added to the first, the
    // other channels would come out brighter than the 0.1 expected below.
    auto addSun = [&](const char* name, float yawDegrees, glm::vec4 colour) -> DirectionalLight& {
        SceneObject& object = scene->CreateObject(name);
        object.SetLocalRotation(glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0, 1, 0)));
        auto& light = object.AddComponent<DirectionalLight>();
        light.colour = colour;
        light.intensity = 1;
        light.ambient = {0.1f, 0.1f, 0.1f, 1};
        return light;
    };
    // Unturned, a light travels along -Z, straight onto the face the camera sees.
    DirectionalLight& front = addSun("Front", 0, {1, 0, 0, 1});
    DirectionalLight& back = addSun("Back", 180, {0, 1, 0, 1});
    // On the white box red is 1 from the light plus 0.1 ambient, held at 1, while green and blue
    // have just the ambient. The green light is active as well but adds nothing.
    EXPECT_TRUE(test::Near(Centre(DrawAndRead()), {1, 0.1f, 0.1f, 1}, 2)) << "the first light";
    front.Object().SetActive(false);
    // Turned by 180 degrees, the second light travels along +Z and strikes the box's far side.
    EXPECT_TRUE(test::Near(Centre(DrawAndRead()), {0.1f, 0.1f, 0.1f, 1}, 2)) << "from behind: ambient only";
    back.SetEnabled(false);
    const glm::u8vec4 byDefault = Centre(DrawAndRead());
    EXPECT_GT(byDefault.x, 100) << "the default light reaches the front face";
}

// Moves its object 2 units along x in every fixed step.
class Stepper : public Component {
public:
    using Component::Component;
    void OnFixedStep() override { Object().SetLocalPosition(Object().LocalPosition() + glm::vec3(2, 0, 0)); }
};

TEST_F(RenderGlSceneRenderer, InterpolatedMotionDrawsTheSubtreeBetweenFixedSteps) {
    for (bool onChild : {false, true}) {
        SCOPED_TRACE(onChild ? "mesh on a child of the mover" : "mesh on the mover");
        scene = std::make_unique<Scene>();
        PlainSky(kSkyBlue);
        AddCamera({0, 0, 5});
        SceneObject& body = scene->CreateObject("Body");
        body.AddComponent<InterpolatedMotion>();
        body.AddComponent<Stepper>();
        // Half a step after x = -1 is x = 0, right at the centre of the picture, and a full step
        // ends at x = 1, where the box spans 0.5 to 1.5 and leaves the centre free.
        body.SetLocalPosition({-1, 0, 0});
        if (onChild) {
            // The child carries no InterpolatedMotion and never moves within its parent, so it can
            // be drawn half way only by following the parent's interpolated position.
            AddMesh("Model", "box", Colour(kRed), {0, 0, 0}, glm::vec3(1), &body);
        } else {
            body.AddComponent<MeshHolder>();
            body.AddComponent<MeshRenderer>().SetSharedMaterial(Colour(kRed));
        }
        scene->Frame(Time::kFixedStep);  // one step: from x = -1 to x = 1
        ASSERT_FLOAT_EQ(body.LocalPosition().x, 1);
        // The argument is how far between the last two fixed steps to draw: -1 + 0.5 * 2 = 0. The
        // object's own position is already 1, as asserted above, so only the drawing lags behind.
        EXPECT_TRUE(test::Near(Centre(DrawAndRead(0.5f)), kRed, 1)) << "half way through the step";
        EXPECT_TRUE(test::Near(Centre(DrawAndRead(1)), kSkyBlue, 1)) << "where it is";
    }
}

TEST_F(RenderGlSceneRenderer, CustomMeshesAreDrawnAndUploadedAgainWhenChanged) {
    PlainSky(kSkyBlue);
    AddCamera({0, 0, 5});
    SceneObject& pool = AddMesh("Pool", "box", Colour(kRed), {0, 0, 0});
    auto& holder = *pool.GetComponent<MeshHolder>();
    MeshData aside = BoxMesh();
    // Shifting the vertices by 3 leaves the object where it is, so an empty centre proves that the
    // custom mesh was drawn and not the named box.
    for (glm::vec3& p : aside.positions) p.x += 3;
    holder.SetCustomMesh(aside);
    EXPECT_TRUE(test::Near(Centre(DrawAndRead()), kSkyBlue, 1)) << "the custom mesh replaces the primitive";
    holder.SetCustomMesh(BoxMesh());
    EXPECT_TRUE(test::Near(Centre(DrawAndRead()), kRed, 1));
    // An empty custom mesh still counts as one and hides the primitive. It takes ClearCustomMesh()
    // to bring the named mesh back.
    holder.SetCustomMesh(MeshData{});
    EXPECT_TRUE(test::Near(Centre(DrawAndRead()), kSkyBlue, 1)) << "an empty mesh draws nothing";
    holder.ClearCustomMesh();
    EXPECT_TRUE(test::Near(Centre(DrawAndRead()), kRed, 1)) << "back to the primitive";
}

TEST_F(RenderGlSceneRenderer, ARenderersOwnMaterialChangesOnlyThatObject) {
    PlainSky({0, 0, 0, 1});
    AddCamera({0, 0, 5});
    auto shared = Colour({0, 0, 1, 1});
    SceneObject& left = AddMesh("Left", "box", shared, {-1, 0, 0});
    AddMesh("Right", "box", shared, {1, 0, 0});
    // MaterialForWrite() gives the left renderer a copy of its own. Writing to `shared` instead
    // would turn both boxes red.
    left.GetComponent<MeshRenderer>()->MaterialForWrite()->SetColor("_BaseColor", kRed);
    Bitmap image = DrawAndRead();
    const Camera& camera = *Camera::Main();
    // Goes through the camera's own projection, so the test need not know where on the screen each
    // box lands. The points used have z = 0.5, the middle of each front face.
    auto at = [&](glm::vec3 world) {
        const glm::vec3 p = camera.WorldToScreenPoint(world);
        return PixelAt(image, int(p.x), int(p.y));
    };
    EXPECT_TRUE(test::Near(at({-1, 0, 0.5f}), kRed, 1));
    EXPECT_TRUE(test::Near(at({1, 0, 0.5f}), {0, 0, 1, 1}, 1));
}

TEST_F(RenderGlSceneRenderer, MaterialFileTexturesAreUploadedWhenFirstDrawn) {
    namespace fs = std::filesystem;
    // A destructor does the cleaning up, so the folder also goes when a failed ASSERT returns
    // early. It must last until the end of the test, because the image is first needed when the
    // box is drawn.
    struct Scratch {
        fs::path path = fs::temp_directory_path() / ("oob_render_texture_" + std::to_string(getpid()));
        ~Scratch() {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    } scratch;
    const fs::path& root = scratch.path;
    fs::create_directories(root / "materials");
    fs::create_directories(root / "textures");
    fs::create_directory_symlink(fs::path(OOBLECK_SOURCE_CONTENT) / "shaders", root / "shaders");
    Bitmap green(2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) green.Set(x, y, {0, 255, 0, 255});
    std::string error;
    ASSERT_TRUE(WritePng((root / "textures/green.png").string(), green, &error)) << error;
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is loaded. Placing it under `materials` beside `textures` and `shaders` gives the loader the
    // layout of a content root.
    std::ofstream(root / "materials/tex.json")
        << R"({"shader": "unlit", "textures": {"_BaseMap": "textures/green.png"}})";
    auto material = LoadMaterialFile(root / "materials/tex.json", error);
    ASSERT_TRUE(material) << error;
    EXPECT_EQ(material->FindTexture("_BaseMap"), nullptr) << "no GL needed to read the file";

    PlainSky(kSkyBlue);
    AddCamera({0, 0, 5});
    AddMesh("Box", "box", material, {0, 0, 0});
    // The material sets no base colour, so pure green also shows that a missing one does not tint
    // the texture.
    EXPECT_TRUE(test::Near(Centre(DrawAndRead()), {0, 1, 0, 1}, 1));
    // Drawing has stored the uploaded texture in the material itself, where it was null before the
    // first frame.
    EXPECT_NE(material->FindTexture("_BaseMap"), nullptr);
}

}  // namespace
}  // namespace oob
