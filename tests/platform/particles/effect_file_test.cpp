// Effect files: bad values are refused at load with the place and the reason; the shipped effects
// load, play, and (the looping marker aside) end within their duration plus a lifetime.
#include <gtest/gtest.h>

#include "EffectFixture.h"

namespace oob::test {
namespace {

using EffectFileTest = EffectFixture;

// Each case puts one bad field into an otherwise valid effect file, so the error that comes back
// can be tied to that field.
TEST_F(EffectFileTest, BadValuesAreRefusedWithTheirPlace) {
    struct Case {
        std::string fields;
        // Goes down to the element at fault: for "startSize": [0.2, -1] the full pointer is
        // /object/components/0/startSize/1.
        std::string pointer;  // below /object/components/0
        // Only has to occur somewhere in the message, so the wording around it may change without
        // breaking the case.
        std::string phrase;
    };
    const std::vector<Case> cases = {
        {R"("startLifetime": "long")", "/startLifetime", "expected a number or an array of two numbers, got \"long\""},
        {R"("startLifetime": [1, 2, 3])", "/startLifetime", "expected a number or an array of two numbers"},
        {R"("startLifetime": 0)", "/startLifetime", "out of range"},
        {R"("startSize": [0.2, -1])", "/startSize/1", "out of range"},
        {R"("startSpeed": [1, "x"])", "/startSpeed/1", "expected a number"},
        {R"("startColor": [1, 1])", "/startColor", "expected a colour [r, g, b, a] or two of them"},
        {R"("startColor": [[1, 1, 1, 1], [1, 1, 1]])", "/startColor/1", "expected an array of 4 numbers"},
        {R"("startColor": [1, 1, -0.5, 1])", "/startColor/2", "out of range"},
        {R"("duration": 0)", "/duration", "out of range"},
        {R"("angle": 120)", "/angle", "out of range"},
        {R"("shape": "Cylinder")", "/shape", "Cylinder"},
        {R"("sprite": "Star")", "/sprite", "Star"},
        {R"("bursts": [{"time": -1, "count": 3}])", "/bursts/0/time", "out of range"},
        {R"("bursts": [{"time": 0, "count": 2.5}])", "/bursts/0/count", "expected an integer"},
        {R"("colorOverLifetime": [{"time": 1.5, "color": [1, 1, 1, 1]}])", "/colorOverLifetime/0/time",
         "out of range"},
        {R"("sizeOverLifetime": [{"time": 0, "scale": 1}])", "/sizeOverLifetime/0/scale", "unknown field"},
        {R"("lifetime": 1)", "/lifetime", "unknown field \"lifetime\" in ParticleEffect"},
        {R"("maxParticles": 0)", "/maxParticles", "out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        const ContentErrors errors = LoadErrors(EffectFile(c.fields));
        // Exactly one error: a bad value must not set off follow-up errors. This is an ASSERT
        // because the lines below read errors[0].
        ASSERT_EQ(errors.size(), 1u) << FormatErrors(errors);
        EXPECT_EQ(errors[0].pointer, "/object/components/0" + c.pointer);
        EXPECT_NE(errors[0].message.find(c.phrase), std::string::npos) << errors[0].message;
        EXPECT_NE(errors[0].file.find("effects/e"), std::string::npos) << errors[0].file;
    }
}

TEST_F(EffectFileTest, ShippedEffectsLoadPlayAndEnd) {
    struct Shipped {
        const char* file;
        bool looping;
        // Zero unless given, for effects that show particles straight away. An effect with a
        // delayed first burst needs it, or the count below would be taken too early.
        double firstBurst = 0;  // seconds after Play
    };
    const std::vector<Shipped> shipped = {
        {"effects/water_splash.json", false}, {"effects/pointer_marker.json", true},
        {"effects/crack.json", false},        {"effects/drown_click.json", false},
        {"effects/finish_confetti.json", false, 1.0}, {"effects/coin_glint.json", true},
    };
    // Reads the shipped content folder instead of the fixture's temporary one, but uses the same
    // registry, where the particle types are registered.
    Content content(OOBLECK_SOURCE_CONTENT, _registry);
    for (const Shipped& s : shipped) {
        SCOPED_TRACE(s.file);
        ContentErrors errors;
        auto templ = content.LoadTemplate(s.file, errors);
        ASSERT_TRUE(templ) << FormatErrors(errors);
        // A new scene for each file, so particles of one effect do not carry over into the next.
        Scene scene(1);
        SceneObject& object = content.Instantiate(*templ, scene);
        scene.RunFirstEnabled();
        ParticleEffect* root = object.GetComponent<ParticleEffect>();
        ASSERT_NE(root, nullptr) << "the effect sits on the file's root object, where gameplay looks";
        // Starts effects that do not play on their own. One that is already emitting simply goes
        // on.
        root->Play();
        // For the confetti this is 1.0 + 0.3 = 1.3 s, just past its first burst; for the others
        // 0.3 s.
        Run(scene, s.firstBurst + 0.3);
        std::size_t live = 0;
        // Summed over the root and its children, because the root may emit nothing itself.
        for (const ParticleEffect* effect : ParticleEffect::InHierarchy(object)) live += effect->ParticleCount();
        EXPECT_GT(live, 0u);
        EXPECT_EQ(root->IsLooping(), s.looping);
        if (!s.looping) {
            // The extra 5 s let the last particles live out their time after emission ends.
            // Looping effects are left out, as they do not end by themselves.
            Run(scene, root->Duration() + 5);
            EXPECT_FALSE(root->IsPlaying()) << "ends on its own";
            live = 0;
            for (const ParticleEffect* effect : ParticleEffect::InHierarchy(object)) live += effect->ParticleCount();
            EXPECT_EQ(live, 0u);
        }
    }
}

}  // namespace
}  // namespace oob::test
