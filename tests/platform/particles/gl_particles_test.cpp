// Effects on screen: at most one draw call per effect however many particles it has (effects that draw
// alike, next to each other in depth, share one), the colours they are given, and a picture of each shipped effect at phone size (written beside the test for a person).
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "SceneFixture.h"
#include "TempContent.h"
#include "platform/content/Content.h"
#include "platform/particles/ParticleContent.h"

namespace oob {
namespace {

// Read as bytes, the red of 0.2 is 51 and the blue of 0.45 rounds from 114.75 to 115. The checks
// below build their limits from this constant, so a new sky colour moves them too, but it must
// stay well short of full red for the brightness checks to mean anything.
const glm::vec4 kSky{0.2f, 0.3f, 0.45f, 1};

// A test writes or picks an effect file, places it with Spawn, lets time pass with Run, then calls
// DrawAndRead. The renderer's Stats are read after that draw and describe it, so a count to
// compare against must be copied out before the next one.
class RenderGlParticles : public test::SceneFixture {
protected:
    // The particle types go into the registry before a test body builds its Content from it, so
    // that "ParticleEffect" in a file can be resolved.
    void SetUp() override {
        test::SceneFixture::SetUp();
        RegisterParticleContent(_registry);
    }
    void TearDown() override {
        test::SceneFixture::TearDown();
        // The switch is static and would outlast the fixture, so it is put back to off for
        // whatever test runs next in the process.
        ParticleEffect::SetSimulationEnabled(false);
    }

    // Loads the file, creates its object in the current scene and places it before
    // RunFirstEnabled, so whatever that call starts already finds the object at its final
    // position. The scene must exist by then, as the object belongs to it.
    SceneObject& Spawn(Content& content, const std::string& path, glm::vec3 at) {
        ContentErrors errors;
        auto templ = content.LoadTemplate(path, errors);
        EXPECT_TRUE(templ) << FormatErrors(errors);
        // EXPECT only records the failure, and ASSERT cannot be used in a function that returns a
        // value. Throwing ends the test here, after the load errors are printed, instead of
        // dereferencing an empty template.
        if (!templ) throw std::runtime_error("effect file refused");
        SceneObject& object = content.Instantiate(*templ, *scene);
        object.SetLocalPosition(at);
        scene->RunFirstEnabled();
        return object;
    }
    // Steps whole frames of 1/60 s. The added 0.5 rounds to the nearest frame, so a product that
    // falls just short of a whole number does not lose one: 0.05 s gives 3 frames, 0.35 s gives
    // 21.
    void Run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) scene->Frame(1.0 / 60);
    }
    // Pixels that differ from the plain sky by more than tolerance in a colour channel.
    static int Changed(const Bitmap& image, int tolerance = 12) {
        const glm::ivec3 sky(glm::round(glm::vec3(kSky) * 255.0f));
        int changed = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                // Widened to signed integers before subtracting, so a channel darker than the sky
                // gives a negative difference and not a wrapped one. Alpha is dropped. With the
                // default tolerance a difference of 12 does not count and 13 does.
                const glm::ivec3 pixel(glm::ivec4(image.At(x, y)));
                if (glm::any(glm::greaterThan(glm::abs(pixel - sky), glm::ivec3(tolerance)))) ++changed;
            }
        return changed;
    }

    TypeRegistry _registry;
};

TEST_F(RenderGlParticles, EachEffectIsOneDrawCallWhateverItsParticles) {
    test::TempContent files;
    // COUNT and BLEND are placeholders, so this is not valid JSON until both are replaced. Zero
    // speed and a 10 s lifetime keep the particles in place and alive throughout the test, and
    // maxParticles leaves room for the burst of 3,000.
    const std::string effect = R"({"object": {"name": "e", "components": [{"type": "ParticleEffect",
        "shape": "Sphere", "radius": 0.6, "startSpeed": 0, "startLifetime": 10, "startSize": 0.3,
        "startColor": [1, 0.1, 0.1, 1], "maxParticles": 5000, "bursts": [{"time": 0, "count": COUNT}]BLEND}]}})";
    auto write = [&](const std::string& name, int count, const std::string& blend) {
        std::string text = effect;
        text.replace(text.find("COUNT"), 5, std::to_string(count));
        text.replace(text.find("BLEND"), 5, blend);
        files.Write(name, text);
    };
    write("few.json", 3, "");
    // The blend text carries its own leading comma because it lands right after the bursts array.
    // The empty text above leaves the field out, so that effect takes the default blend.
    write("many.json", 3000, R"(, "blend": "Additive")");
    Content content(files.Root(), _registry);

    PlainSky(kSky);
    AddCamera({0, 0, 4});
    DrawAndRead();
    // Draw calls of the bare scene. Later counts are checked relative to it, so the test does not
    // depend on how many calls the sky takes.
    const int sky = sceneRenderer->Stats().drawCalls;

    SceneObject& few = Spawn(content, "few.json", {-0.8f, 0, 0});
    Run(0.05);
    Bitmap image = DrawAndRead();
    EXPECT_EQ(sceneRenderer->Stats().drawCalls, sky + 1);
    EXPECT_GT(Changed(image), 0);

    Spawn(content, "many.json", {0.8f, 0, 0});
    Run(0.05);
    image = DrawAndRead();
    EXPECT_EQ(sceneRenderer->Stats().drawCalls, sky + 2) << "3,003 particles in two effects, two draws";
    // Two triangles for each particle's quad and one for the sky: 1 + 2 × 3,003 = 6,007. This
    // shows that the low draw count was not reached by leaving particles out.
    EXPECT_EQ(sceneRenderer->Stats().triangles, 1 + 2u * 3003);
    // The additive red cloud at the right brightens red and never darkens the sky under it.
    const glm::u8vec4 right = image.At(image.width * 3 / 4, image.height / 2);
    EXPECT_GT(right.x, 200);
    // Additive blending can only add to the sky's blue of 115, so the limit is 113, with 2 left
    // for rounding. Ordinary blending with this red would pull the blue down.
    EXPECT_GE(right.z, std::lround(kSky.z * 255) - 2);

    // No frame is run between clearing and drawing, so the effect must vanish from the very next
    // draw. The one call left over the sky belongs to the 3,000 particles.
    few.GetComponent<ParticleEffect>()->StopAndClear();
    DrawAndRead();
    EXPECT_EQ(sceneRenderer->Stats().drawCalls, sky + 1) << "an effect without particles draws nothing";
}

TEST_F(RenderGlParticles, EffectsThatDrawAlikeNextInDepthShareOneCall) {
    test::TempContent files;
    const std::string effect = R"({"object": {"name": "e", "components": [{"type": "ParticleEffect",
        "shape": "Sphere", "radius": 0.3, "startSpeed": 0, "startLifetime": 10, "startSize": 0.3,
        "startColor": [1, 0.9, 0.1, 1], "bursts": [{"time": 0, "count": 40}]BLEND}]}})";
    // The replacement is made on a copy, so the text with its placeholder is still there for the
    // second file. The position found in the original holds for the copy, as both are the same.
    files.Write("alpha.json", std::string(effect).replace(effect.find("BLEND"), 5, ""));
    files.Write("additive.json", std::string(effect).replace(effect.find("BLEND"), 5, R"(, "blend": "Additive")"));
    Content content(files.Root(), _registry);
    PlainSky(kSky);
    AddCamera({0, 0, 4});
    DrawAndRead();
    const int sky = sceneRenderer->Stats().drawCalls;

    struct Case {
        const char* what;
        std::vector<std::pair<const char*, glm::vec3>> effects;  // drawn far to near
        int draws;
    };
    // In the last case the effects at z -1, 0 and 1 lie 5, 4 and 3 in depth from the camera.
    // Joining the two alpha ones would put the additive one before or after both, so three calls
    // are right there.
    const std::vector<Case> cases = {
        {"two alike", {{"alpha.json", {-0.8f, 0, 0}}, {"alpha.json", {0.8f, 0, -0.1f}}}, 1},
        {"another blend", {{"alpha.json", {-0.8f, 0, 0}}, {"additive.json", {0.8f, 0, -0.1f}}}, 2},
        // The far and the near one draw alike, but the one between must go between them.
        {"alike around another",
         {{"alpha.json", {-0.8f, 0.8f, -1}}, {"additive.json", {0.8f, 0, 0}}, {"alpha.json", {-0.8f, -0.8f, 1}}},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<SceneObject*> spawned;
        for (const auto& [file, at] : c.effects) spawned.push_back(&Spawn(content, file, at));
        Run(0.05);
        const Bitmap image = DrawAndRead();
        EXPECT_EQ(sceneRenderer->Stats().drawCalls, sky + c.draws);
        // 161 triangles for two effects and 241 for three. A shared call that lost one effect's
        // particles would pass the draw count but fail here.
        EXPECT_EQ(sceneRenderer->Stats().triangles, 1 + 2u * 40 * c.effects.size()) << "every particle drawn";
        for (SceneObject* object : spawned) {
            const glm::vec3 p = Camera::Main()->WorldToScreenPoint(object->WorldPosition());
            const glm::ivec3 pixel(glm::ivec4(PixelAt(image, int(p.x), int(p.y))));
            // Both blends raise the red above the sky's 51, so more than 91 at the projected
            // centre shows that this effect was drawn at its own place, not merely counted.
            EXPECT_GT(pixel.x, std::lround(kSky.x * 255) + 40) << "an effect at " << p.x << ", " << p.y;
            object->Destroy();
        }
        // The cases share one scene and one sky count, so the destroyed effects must be gone
        // before the next case spawns its own. This frame lets the scene pass once more after
        // Destroy.
        scene->Frame(1.0 / 60);
    }
}

TEST_F(RenderGlParticles, ShippedEffectsShowAtPhoneSize) {
    struct Shot {
        const char* file;
        double at;          // seconds after play
        glm::vec3 camera;   // looking at the effect's origin from here
        // Used twice: the effect is spawned here and the camera looks here.
        glm::vec3 place;
    };
    const std::vector<Shot> shots = {
        {"water_splash", 0.35, {0, 3, -7}, {0, 0, 0}},
        {"pointer_marker", 0.8, {0, 4.5, -7}, {0, 0.01f, 0}},
        {"crack", 0.2, {0, 4, -7}, {0, 0, 0}},
        {"drown_click", 0.2, {0, 2.5, -4}, {0, 0, 0}},
        {"finish_confetti", 1.9, {0, 4, -14}, {0, 0, 0}},  // it bursts 1 s after play
        {"coin_glint", 0.2, {0, 0.5, -2.5}, {0, 0.5f, -0.3f}},
    };
    Content content(OOBLECK_SOURCE_CONTENT, _registry);
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.file);
        // Each shot gets a new scene, so nothing of the last effect is left in the picture. Sky,
        // camera and meshes have to be set up again after this.
        scene = std::make_unique<Scene>(3);
        PlainSky(kSky);
        AddCamera(s.camera, s.place);
        // The ground lies 0.02 below zero, which keeps it out of the plane of effects that lie
        // flat at height 0.
        AddMesh("Ground", "plane", GameMaterial("ground"), {0, -0.02f, 0}, {6, 1, 6});
        // The glint needs its coin. The thin cylinder is turned 90 degrees about x so that its
        // face looks along z towards the camera, and the glint at z -0.3 sits in front of it.
        if (std::string(s.file) == "coin_glint")
            AddMesh("Coin", "cylinder", GameMaterial("finish"), glm::vec3(0, 0.5f, 0),
                    {0.5f, 0.06f, 0.5f}).SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0)));
        // Taken with the ground and coin already in place, so that the comparison further down
        // counts the effect's pixels alone.
        const Bitmap before = DrawAndRead();
        const int drawsBefore = sceneRenderer->Stats().drawCalls;

        SceneObject& effect = Spawn(content, std::string("effects/") + s.file + ".json", s.place);
        effect.GetComponent<ParticleEffect>()->Play();
        Run(s.at);
        const Bitmap image = DrawAndRead();
        std::string error;
        // The picture is written before the checks, so it is there to look at when they fail. A
        // failed write ends the whole test, and the remaining shots are not taken.
        ASSERT_TRUE(WritePng(std::string(OOBLECK_RENDER_OUTPUT "/particles_") + s.file + ".png", image, &error))
            << error;

        int live = 0;
        // Counts the effects in the hierarchy that have particles at this moment, not the
        // particles: each adds 0 or 1. With three live parts, one to three extra draw calls are
        // accepted.
        for (const ParticleEffect* e : ParticleEffect::InHierarchy(effect)) live += e->ParticleCount() > 0;
        // Parts of one effect that draw alike may share a call.
        EXPECT_LE(sceneRenderer->Stats().drawCalls, drawsBefore + live);
        EXPECT_GE(sceneRenderer->Stats().drawCalls, drawsBefore + (live > 0 ? 1 : 0));
        int differs = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                if (glm::any(glm::greaterThan(glm::abs(glm::ivec4(image.At(x, y)) - glm::ivec4(before.At(x, y))),
                                              glm::ivec4(10))))
                    ++differs;
        // Big enough to read on a phone: at least a few hundred pixels of a 540 x 960 frame.
        EXPECT_GT(differs, 400);
    }
}

}  // namespace
}  // namespace oob

namespace oob {
namespace {

// One big still particle at the origin, seen from above and from the side.
TEST_F(RenderGlParticles, FlatQuadsLieOnTheGroundAndCameraQuadsFaceTheViewer) {
    struct Case {
        const char* facing;
        glm::vec3 camera;
        bool wide;  // covers a good part of the frame
    };
    // The views from above stand 0.01 off the vertical, since looking straight down the y axis
    // would leave a camera with y as its up direction no defined roll.
    const std::vector<Case> cases = {
        {"Flat", {0, 4, 0.01f}, true},  {"Flat", {0, 0, 4}, false},
        {"Camera", {0, 4, 0.01f}, true}, {"Camera", {0, 0, 4}, true},
        {"Stretched", {0, 0, 4}, true},  // no motion: drawn as it would face the camera
    };
    test::TempContent files;
    // The file names are the facing names, which is how the cases below find them.
    for (const char* facing : {"Flat", "Camera", "Stretched"})
        files.Write(std::string(facing) + ".json",
                    std::string(R"({"object": {"name": "e", "components": [{"type": "ParticleEffect", "facing": ")") +
                        facing + R"(", "sprite": "Square", "startSpeed": 0, "startSize": 2, "startLifetime": 10,
                        "startColor": [1, 0, 0, 1], "bursts": [{"time": 0, "count": 1}]}]}})");
    Content content(files.Root(), _registry);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.facing) + (c.camera.y > 0 ? " from above" : " from the side"));
        scene = std::make_unique<Scene>(1);
        PlainSky(kSky);
        AddCamera(c.camera);
        Spawn(content, std::string(c.facing) + ".json", glm::vec3(0));
        Run(0.05);
        const int changed = Changed(DrawAndRead());
        // For a frame of 540 x 960 the wide cases must change more than 25,920 pixels, a twentieth
        // of it, and the edge-on one fewer than 2,160, which is four full rows. The gap leaves no
        // doubt which way the quad faces.
        if (c.wide)
            EXPECT_GT(changed, viewport.width * viewport.height / 20);
        else
            EXPECT_LT(changed, viewport.width * 4) << "edge-on: a line at most";
    }
}

TEST_F(RenderGlParticles, TheNearerEffectIsDrawnOverTheFartherWhicheverCameFirst) {
    test::TempContent files;
    auto write = [&](const std::string& name, const char* colour) {
        files.Write(name, std::string(R"({"object": {"name": "e", "components": [{"type": "ParticleEffect",
            "sprite": "Square", "startSpeed": 0, "startSize": 1, "startLifetime": 10, "startColor": )") +
                              colour + R"(, "bursts": [{"time": 0, "count": 1}]}]}})");
    };
    write("red.json", "[1, 0, 0, 1]");
    write("green.json", "[0, 1, 0, 1]");
    Content content(files.Root(), _registry);
    // Green at z 1 is 3 from the camera and red at z -1 is 5. Drawing in spawn order could give
    // the right picture in one of the two rounds, but not in both.
    for (const bool nearFirst : {false, true}) {
        SCOPED_TRACE(nearFirst ? "near one spawned first" : "far one spawned first");
        scene = std::make_unique<Scene>(1);
        PlainSky(kSky);
        AddCamera({0, 0, 4});
        if (nearFirst) Spawn(content, "green.json", {0, 0, 1});
        Spawn(content, "red.json", {0, 0, -1});
        if (!nearFirst) Spawn(content, "green.json", {0, 0, 1});
        Run(0.05);
        const Bitmap image = DrawAndRead();
        // Both squares are opaque and cover the centre, so this pixel shows whichever was drawn
        // last.
        EXPECT_TRUE(test::Near(image.At(image.width / 2, image.height / 2), {0, 1, 0, 1}, 2));
    }
}

}  // namespace
}  // namespace oob

namespace oob {
namespace {

// A pale pane between the camera and an effect tints it; an effect before the pane is not tinted.
TEST_F(RenderGlParticles, EffectsTakeTheirPlaceAmongTransparentMeshes) {
    test::TempContent files;
    files.Write("red.json", R"({"object": {"name": "e", "components": [{"type": "ParticleEffect",
        "sprite": "Square", "startSpeed": 0, "startSize": 1, "startLifetime": 10, "startColor": [1, 0, 0, 1],
        "bursts": [{"time": 0, "count": 1}]}]}})");
    Content content(files.Root(), _registry);
    for (const float z : {-1.0f, 1.0f}) {
        const bool behind = z < 0;
        SCOPED_TRACE(behind ? "behind the pane" : "before the pane");
        scene = std::make_unique<Scene>(1);
        PlainSky(kSky);
        AddCamera({0, 0, 4});
        auto pane = Colour({0, 0, 1, 0.5f});
        // The pane is set as transparent as well as given half alpha, so that it has to be ordered
        // by depth together with the effect.
        pane->SetTransparent(true);
        AddMesh("Pane", "box", pane, {0, 0, 0}, {3, 3, 0.05f});
        Spawn(content, "red.json", {0, 0, z});
        Run(0.05);
        const Bitmap image = DrawAndRead();
        const glm::u8vec4 centre = image.At(image.width / 2, image.height / 2);
        if (behind) {
            // Half of the red shows through and half of the blue lies over it: 0.5 × 255 is about
            // 128 in both channels. If the effect were drawn after the pane, the centre would be
            // plain red.
            EXPECT_NEAR(centre.x, 128, 8);
            EXPECT_NEAR(centre.z, 128, 8);
        } else {
            // Here the opaque red must come last. A pane drawn over it would halve the red to
            // about 128.
            EXPECT_TRUE(test::Near(centre, {1, 0, 0, 1}, 2));
        }
    }
}

}  // namespace
}  // namespace oob
