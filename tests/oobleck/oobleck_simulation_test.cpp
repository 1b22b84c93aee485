/*
 * Checks the answers a pool gives about the character recorded in it, the surface's reference
 * points and the land marker's switch. A pool compares the character's place along its own z axis
 * with its two end zones. It is walkable when solid, when nobody is recorded, or when the
 * character is in an end zone; a character in the middle of a liquid pool has no footing. The pool
 * tests write the record and the solid state directly, without physics or frames, so the answers
 * depend on those fields and the transforms. The marker test runs one frame in a scene of its own.
 */
#include "game/GameData.h"
#include "oobleck/FluidSurface.h"
#include "oobleck/LandMarker.h"
#include "oobleck/OobleckSimulation.h"
#include "platform/core/Scene.h"
#include "platform/particles/ParticleEffect.h"
#include "platform/render/MeshHolder.h"
#include "platform/render/MeshRenderer.h"
#include "player/PlayerJumpControll.h"

#include <gtest/gtest.h>

namespace oob {
namespace {

// A pool 8 long centred at z = 20 on a moved (and, when asked, turned) parent, and a character body
// that enters it. Sizes are powers of two so that the bounds land exactly where the edge cases ask.
struct PoolFixture {
    Scene scene;
    GameData data;
    OobleckSimulation* pool = nullptr;
    SceneObject* body = nullptr;
    PlayerJumpControll* jump = nullptr;

    explicit PoolFixture(float nonDrownBounds, float yaw = 0) {
        data.nonDrownBounds = nonDrownBounds;
        data.Init();
        // Without a turn the pool's centre is at world (5, 0, 20), so code that mixed up local and
        // world coordinates would be off by the level's offset.
        auto& level = scene.CreateObject("Level");
        level.SetLocalPosition({5, 1, 0});
        level.SetLocalRotation(glm::angleAxis(yaw, glm::vec3(0, 1, 0)));
        auto& object = scene.CreateObject("Pool", &level);
        object.SetLocalPosition({0, -1, 20});
        object.SetLocalScale({3, 2, 8});
        pool = &object.AddComponent<OobleckSimulation>();
        auto& fluid = scene.CreateObject("Fluid", &object);
        fluid.AddComponent<MeshHolder>();
        fluid.AddComponent<MeshRenderer>();
        fluid.AddComponent<FluidSurface>();
        body = &scene.CreateObject("Body", &level);
        scene.RunFirstEnabled();
    }
    // Puts the body at this distance along the pool from its centre, and records it in the pool.
    void Enter(float along) {
        body->SetLocalPosition({0.4f, -0.5f, 20 + along});
        // The component is looked up at this moment, so it has to be on the body before Enter is
        // called.
        pool->_playerBody = body->GetComponent<PlayerJumpControll>();
    }
};

TEST(OobleckSimulation, TheCharacterIsInBoundsOnlyStrictlyInsideBothEndZones) {
    struct Case {
        const char* name;
        float nonDrownBounds, along;
        bool inBounds;
    };
    // bound = 0.5 - nonDrownBounds / 8, in the pool's unit length: 3 world units from the centre for 1.
    const Case cases[] = {
        {"centre", 1, 0, true},
        {"just inside the far bound", 1, 2.99f, true},
        {"exactly at the far bound", 1, 3, false},
        {"exactly at the near bound", 1, -3, false},
        {"in the end zone", 1, -3.5f, false},
        {"no end zones", 0, 3.99f, true},
        {"bounds of half the length leave no middle", 4, 0, false},
        {"longer bounds than the pool", 7, 0, false},
    };
    // An end zone of 1 gives a bound of 0.5 - 1/8 = 0.375: 2.99 / 8 = 0.37375 lies inside it,
    // while 3 / 8 equals it and is out. With 4 the bound is 0 and with 7 it is -0.375, so even the
    // centre, at distance 0, fails the strict comparison.
    for (const auto& c : cases) {
        PoolFixture f(c.nonDrownBounds);
        f.jump = &f.body->AddComponent<PlayerJumpControll>();
        f.Enter(c.along);
        EXPECT_EQ(f.pool->IsPlayerInBounds(), c.inBounds) << c.name;
        EXPECT_EQ(f.pool->IsWalkable(), !c.inBounds) << c.name << ", liquid";
        f.pool->_isSolid = true;
        EXPECT_TRUE(f.pool->IsWalkable()) << c.name << ", solid";
        EXPECT_TRUE(f.pool->IsSolid());
    }
    // Along the pool means in its own frame, wherever the level turns it.
    PoolFixture turned(1, 1.2f);
    turned.body->AddComponent<PlayerJumpControll>();
    turned.Enter(2.5f);
    EXPECT_TRUE(turned.pool->IsPlayerInBounds());
    turned.Enter(3.5f);
    // At a yaw of 1.2 the 3.5 units cover just about 1.3 along world z, which a check on world
    // axes would take as inside.
    EXPECT_FALSE(turned.pool->IsPlayerInBounds());
}

TEST(OobleckSimulation, AnEmptyRecordIsOutOfBoundsAndWalkableAndTheValuesReadTheRecord) {
    PoolFixture f(0);
    EXPECT_FALSE(f.pool->IsPlayerInBounds());
    EXPECT_TRUE(f.pool->IsWalkable());
    EXPECT_FALSE(f.pool->IsSolid());
    EXPECT_FALSE(f.pool->ExitJump());
    EXPECT_EQ(f.pool->SpeedFactor(), 0.0f) << "initially 0";
    EXPECT_TRUE(f.pool->controllable);
    f.pool->_drownSpeed = -1.25f;
    f.pool->_exitJump = true;
    f.pool->_speedFactor = 0.3f;
    EXPECT_EQ(f.pool->DrownSpeed(), -1.25f);
    EXPECT_TRUE(f.pool->ExitJump());
    EXPECT_EQ(f.pool->SpeedFactor(), 0.3f);
    // A character that has gone (its level rebuilt) counts as no character.
    auto& jump = f.body->AddComponent<PlayerJumpControll>();
    // The pool's reference does not keep the component alive; after the body is destroyed the pool
    // must answer as if nobody were recorded.
    f.pool->_playerBody = &jump;
    f.body->DestroyImmediate();
    EXPECT_FALSE(f.pool->IsPlayerInBounds());
}

TEST(FluidSurface, TopCentreAndBottomAreItsLocalPointsInTheWorld) {
    PoolFixture f(0);
    const auto& fluid = *f.pool->Object().Child(0).GetComponent<FluidSurface>();
    const SceneObject& poolObject = f.pool->Object();
    EXPECT_NEAR(glm::distance(fluid.Top(), poolObject.TransformPoint({0, 0.5f, 0})), 0, 1e-5f);
    EXPECT_NEAR(fluid.Top().y, 1, 1e-5f) << "the level at 1, the pool 1 below it, 2 deep";
    EXPECT_NEAR(fluid.Bottom().y, -1, 1e-5f);
    EXPECT_NEAR(glm::distance(fluid.Centre(), poolObject.WorldPosition()), 0, 1e-5f);
}

TEST(LandMarker, OffSwitchesTheMarkerOffElseEveryEffectBelowTakesTheColour) {
    for (const bool use : {false, true}) {
        Scene scene;
        GameData data;
        data.useLandMarker = use;
        data.landMarkerColor = {0.2f, 0.4f, 0.6f, 0.3f};
        data.Init();
        auto& marker = scene.CreateObject("Marker");
        auto& own = marker.AddComponent<ParticleEffect>();
        auto& ring = scene.CreateObject("Ring", &marker);
        // Holder has no effect of its own, so the search has to go on through it to reach Sparks,
        // two levels below Ring.
        auto& nested = scene.CreateObject("Sparks", &scene.CreateObject("Holder", &ring));
        auto& deep = nested.AddComponent<ParticleEffect>();
        auto& second = ring.AddComponent<ParticleEffect>();
        marker.AddComponent<LandMarker>();
        scene.Frame(1.0 / 60);
        EXPECT_EQ(marker.ActiveSelf(), use);
        for (const ParticleEffect* effect : {&own, &second, &deep}) {
            if (use) {
                EXPECT_EQ(effect->StartColor(), ParticleColor::Constant(data.landMarkerColor));
            } else {
                // With the marker off the effects keep their start colour, so this also shows that
                // the colour compared against is not the one they begin with.
                EXPECT_NE(effect->StartColor(), ParticleColor::Constant(data.landMarkerColor));
            }
        }
    }
}

}  // namespace
}  // namespace oob
