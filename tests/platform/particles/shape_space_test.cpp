// Where particles are born and how they move: each emission shape keeps its particles inside it,
// local particles follow their object and world ones stay, gravity pulls down in the world.
#include <gtest/gtest.h>

#include <functional>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "EffectFixture.h"

namespace oob::test {
namespace {

using ShapeSpaceTest = EffectFixture;

// Measures the angle between v and world up (+y) in degrees. The clamp matters because rounding
// can leave a normalized y slightly above 1, where acos gives NaN. v must not be zero, as
// normalize would then give NaN; that is why the cone cases need particles with some speed.
float DegreesFromUp(glm::vec3 v) { return glm::degrees(std::acos(glm::clamp(glm::normalize(v).y, -1.0f, 1.0f))); }

// Each case pairs a strict test, which all 400 particles must pass, with a measure whose largest
// value must reach a floor. The first catches particles outside the shape, the second catches an
// emitter that uses only part of it.
TEST_F(ShapeSpaceTest, ShapesKeepTheirParticlesInside) {
    struct Case {
        const char* name;
        std::string fields;
        std::function<bool(const Particle&)> inside;
        std::function<float(const Particle&)> spread;  // reaches near the shape's edge over many particles
        // The least that the largest spread may be; it sits just under the shape's true limit,
        // such as 0.45 for a radius of 0.5.
        float minSpread;
    };
    const std::vector<Case> cases = {
        {"point: at the origin, every way",
         R"("shape": "Point")",
         [](const Particle& p) { return glm::length(p.position) < 1e-6f; },
         [](const Particle& p) { return -glm::normalize(p.velocity).y; }, 0.9f},
        {"sphere: within the radius",
         R"("shape": "Sphere", "radius": 0.5)",
         [](const Particle& p) { return glm::length(p.position) <= 0.5f + 1e-5f; },
         [](const Particle& p) { return glm::length(p.position); }, 0.45f},
        {"sphere: flying outward",
         R"("shape": "Sphere", "radius": 0.5)",
         [](const Particle& p) {
             // The dot product of two unit vectors, so above 0.9999 means the velocity is within
             // about 0.8 degrees of the line from the centre. The spread beside it is the downward
             // part of the direction: 0.9 needs a particle within about 26 degrees of straight
             // down, which an upper half-sphere would never give.
             return glm::dot(glm::normalize(p.position), glm::normalize(p.velocity)) > 0.9999f;
         },
         [](const Particle& p) { return -glm::normalize(p.velocity).y; }, 0.9f},
        {"box: within its size",
         R"("shape": "Box", "boxSize": [2, 1, 0.5])",
         [](const Particle& p) {
             // boxSize holds full edge lengths centred on the origin, so [2, 1, 0.5] allows 1, 0.5
             // and 0.25 to either side.
             return std::abs(p.position.x) <= 1 && std::abs(p.position.y) <= 0.5f && std::abs(p.position.z) <= 0.25f;
         },
         [](const Particle& p) { return std::abs(p.position.x); }, 0.95f},
        {"cone: on its disc",
         R"("shape": "Cone", "radius": 0.3, "angle": 20)",
         [](const Particle& p) {
             // The exact comparison with 0 works because the burst is looked at in the frame of
             // its birth, before a particle has moved off the disc. The disc lies in the xz plane,
             // with the cone opening along +y.
             return p.position.y == 0 && glm::length(glm::vec2(p.position.x, p.position.z)) <= 0.3f + 1e-5f;
         },
         [](const Particle& p) { return glm::length(glm::vec2(p.position.x, p.position.z)); }, 0.28f},
        {"cone: within its angle",
         R"("shape": "Cone", "radius": 0.3, "angle": 20)",
         [](const Particle& p) { return DegreesFromUp(p.velocity) <= 20.01f; },
         [](const Particle& p) { return DegreesFromUp(p.velocity); }, 18},
        {"cone from a point: within its angle",
         R"("shape": "Cone", "radius": 0, "angle": 35)",
         [](const Particle& p) { return DegreesFromUp(p.velocity) <= 35.01f; },
         [](const Particle& p) { return DegreesFromUp(p.velocity); }, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene for each case keeps the particles of one shape out of the counts of the
        // next.
        Scene scene(9);
        // A tiny speed so the birth place is what is seen, and the velocity still gives the direction.
        ParticleEffect& effect =
            BuildEffect(scene, c.fields + R"(, "startSpeed": 1e-6, "startLifetime": 5,
                                               "bursts": [{"time": 0, "count": 400}], "maxParticles": 400)");
        Run(scene, 1.0 / 60);
        // The burst equals maxParticles, so all of it must fit. Without this check an effect that
        // emitted nothing would pass the loop below unnoticed.
        ASSERT_EQ(effect.ParticleCount(), 400u);
        // Starts below anything a spread can return, since the downward measure may be as low as
        // -1.
        float widest = -1e9f;
        for (const Particle& p : effect.Particles()) {
            ASSERT_TRUE(c.inside(p)) << p.position.x << " " << p.position.y << " " << p.position.z;
            widest = std::max(widest, c.spread(p));
        }
        EXPECT_GE(widest, c.minSpread) << "particles fill the shape, not one spot of it";
    }
}

// One motionless particle is born, then its object moves. With no speed of its own, a change in
// where the particle is seen can only come from the simulation space.
TEST_F(ShapeSpaceTest, LocalParticlesMoveWithTheObjectWorldOnesStayWhereTheyWereBorn) {
    for (const char* space : {"Local", "World"}) {
        SCOPED_TRACE(space);
        Scene scene(2);
        SceneObject& object =
            Build(scene, EffectFile(std::string(R"("simulationSpace": ")") + space +
                                    R"(", "startSpeed": 0, "startLifetime": 5, "bursts": [{"time": 0, "count": 1}])"));
        // Set before the first run, so the burst at time 0 is born with the object at x = 1.
        object.SetLocalPosition({1, 2, 3});
        ParticleEffect& effect = *object.GetComponent<ParticleEffect>();
        Run(scene, 1.0 / 60);
        ASSERT_EQ(effect.ParticleCount(), 1u);
        object.SetLocalPosition({10, 2, 3});
        Run(scene, 0.1);
        const glm::vec3 p = effect.Particles()[0].position;
        // A local particle's position is relative to the object and has to pass through its
        // current transform to be compared; a world particle's position is used as it is.
        const glm::vec3 world = effect.SimulationSpace() == ParticleEffect::Space::Local ? object.TransformPoint(p) : p;
        // The local particle arrives at x = 10 with its object, while the world one is still at
        // its birth place, x = 1.
        EXPECT_NEAR(world.x, std::string(space) == "Local" ? 10.0f : 1.0f, 1e-5f);
    }
}

TEST_F(ShapeSpaceTest, GravityPullsDownInTheWorldWhateverTheObjectsTurnAndScale) {
    for (const char* space : {"Local", "World"}) {
        SCOPED_TRACE(space);
        Scene scene(2);
        SceneObject& object = Build(
            scene, EffectFile(std::string(R"("simulationSpace": ")") + space +
                              R"(", "startSpeed": 0, "gravityModifier": 2, "startLifetime": 5,
                                    "bursts": [{"time": 0, "count": 1}])"));
        // Turns the object's own up to world -x. Gravity wrongly applied along the object's axes
        // would then show up in the x velocity, which must stay near 0.
        object.SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
        object.SetLocalScale({2, 2, 2});
        ParticleEffect& effect = *object.GetComponent<ParticleEffect>();
        // The first run only gives birth to the particle; the half second after it is the time
        // gravity acts, which is why 0.5 alone enters the expected speed.
        Run(scene, 1.0 / 60);
        Run(scene, 0.5);
        const Particle& p = effect.Particles()[0];
        const bool local = effect.SimulationSpace() == ParticleEffect::Space::Local;
        // Brings a local velocity into world units: the direction call undoes the turn and the
        // factor 2 puts back the object's uniform scale. If the scale above changes, this factor
        // must change with it.
        const glm::vec3 velocity = local ? object.TransformDirection(p.velocity) * 2.0f : p.velocity;
        // Acceleration 9.81 times the modifier 2 over 0.5 s gives -9.81.
        EXPECT_NEAR(velocity.y, -9.81f * 2 * 0.5f, 1e-3f);
        EXPECT_NEAR(velocity.x, 0, 1e-3f);
        EXPECT_NEAR(velocity.z, 0, 1e-3f);
    }
}

TEST_F(ShapeSpaceTest, DragSlowsParticlesDown) {
    Scene scene(2);
    ParticleEffect& effect =
        BuildEffect(scene, R"("startSpeed": 4, "drag": 2, "startLifetime": 5, "bursts": [{"time": 0, "count": 1}])");
    Run(scene, 1.0 / 60);
    Run(scene, 0.5);
    // Drag is an exponential decay: 4 × e^(-2 × 0.5) is about 1.47. A straight-line slowdown, 4 ×
    // (1 - 2 × 0.5), would have stopped the particle.
    EXPECT_NEAR(glm::length(effect.Particles()[0].velocity), 4 * std::exp(-2 * 0.5f), 1e-3f);
}

}  // namespace
}  // namespace oob::test

namespace oob::test {
namespace {

TEST_F(ShapeSpaceTest, AScaledParentDoesNotStretchAnEffectButItsOwnScaleDoes) {
    // A pool's box is its object's scale; the crack effect inside it must keep its own size.
    struct Case {
        glm::vec3 ownScale;
        float reach;  // the farthest a particle may be born from the effect's origin
    };
    // The reach is the radius 0.5 times the effect's own scale: 0.5 at scale 1 and 0.25 at scale
    // 0.5. The parent's scale has no part in it.
    for (const Case& c : {Case{{1, 1, 1}, 0.5f}, Case{{0.5f, 0.5f, 0.5f}, 0.25f}}) {
        SCOPED_TRACE(c.reach);
        Scene scene(4);
        SceneObject& pool = scene.CreateObject("pool");
        // Uneven on purpose of the check: if the sphere inherited this scale it would reach up to
        // 0.5 × 8 = 4 along z, far past either limit.
        pool.SetLocalScale({3, 1, 8});
        SceneObject& effectObject = Build(
            scene, EffectFile(R"("simulationSpace": "World", "shape": "Sphere", "radius": 0.5, "startSpeed": 0,
                                  "startLifetime": 5, "bursts": [{"time": 0, "count": 300}])"));
        effectObject.SetParent(&pool, false);
        // Position and scale are set after parenting, so both are relative to the pool.
        effectObject.SetLocalPosition({0, 0.51f, 0.2f});
        effectObject.SetLocalScale(c.ownScale);
        ParticleEffect& effect = *effectObject.GetComponent<ParticleEffect>();
        Run(scene, 1.0 / 60);
        ASSERT_EQ(effect.ParticleCount(), 300u);
        float farthest = 0;
        // World simulation space lets positions be compared directly with the object's world
        // position. Measuring from there leaves out how the pool's scale shifts the effect's
        // origin.
        for (const Particle& p : effect.Particles())
            farthest = std::max(farthest, glm::length(p.position - effectObject.WorldPosition()));
        EXPECT_LE(farthest, c.reach + 1e-4f);
        // The lower bound catches the opposite error, a sphere that came out too small; the
        // largest distance must pass 0.45 and 0.225 in the two cases.
        EXPECT_GT(farthest, c.reach * 0.9f);
    }
}

}  // namespace
}  // namespace oob::test
