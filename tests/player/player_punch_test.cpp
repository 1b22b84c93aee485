/*
 * Drives a character rig frame by frame to check what a punch does, first by calling Punch
 * directly and then by collisions with a SimpleBarrier. A punch needs a hit point, placed relative
 * to a bone, because the parts are pushed away from it. The results are read from the ragdoll, the
 * physics flags, the trace and a counter hooked to OnPunch. The barrier tests create their objects
 * inside a Scene::Build scope, close it, and call RunFirstEnabled before any collision happens.
 */
#include "PlayerRig.h"

#include "../obstacles/TraceLog.h"
#include "obstacles/SimpleBarrier.h"
#include "platform/physics/BoxCollider.h"

#include <gtest/gtest.h>

namespace oob {
namespace {

using test::PlayerRig;
using test::TraceLog;

void Steps(PlayerRig& rig, int count) {
    for (int i = 0; i < count; ++i) rig.scene.Frame(PlayerRig::kStep);
}

TEST(PlayerPunch, RagdollsPushesAwayStopsTheJumpAndHoldsIsPunchedUntilTheLanding) {
    PlayerRig rig({.road = {{-40, 40}}});
    rig.Play();
    Steps(rig, 2);
    rig.Hold(true);
    Steps(rig, 6);  // rising in a jump
    // The later checks need a body in the air: on the ground the landing could clear the punched
    // state before it is read.
    ASSERT_FALSE(rig.physics->IsOnSurface());
    int punches = 0;
    rig.physics->OnPunch.Add([&] { ++punches; });
    // Half a unit in front of the bone, so bone minus hit is -0.5 in z and the push must give
    // negative z speeds.
    const glm::vec3 hit = rig.ragdollBones[1]->WorldPosition() + glm::vec3(0, 0, 0.5f);
    rig.physics->Punch(hit);
    EXPECT_EQ(punches, 1);
    EXPECT_TRUE(rig.ragdoll->IsRagdolled());
    EXPECT_TRUE(rig.physics->IsPunched());
    // Read before another frame runs, so gravity has added nothing and exact zero is the right
    // comparison.
    EXPECT_EQ(rig.physics->VerticalSpeed(), 0);
    for (auto* part : rig.parts) EXPECT_LT(part->Velocity().z, 0.0f) << "pushed away from the hit in front";
    // The rig's light parts would fly far: let them drop from where they are instead.
    for (auto* part : rig.parts) part->SetVelocity({0, 0, 0});
    Steps(rig, 3);
    EXPECT_TRUE(rig.physics->IsPunched()) << "still in the air";
    rig.Hold(false);
    // Back on the ground the landing clears it.
    for (int i = 0; i < 200 && rig.physics->IsPunched(); ++i) Steps(rig, 1);
    // The loop gives up after 200 steps, so a state that never clears fails here instead of
    // hanging the test.
    EXPECT_FALSE(rig.physics->IsPunched());
    EXPECT_TRUE(rig.physics->IsOnSurface());
}

TEST(PlayerPunch, TwoPunchesPlayTwoSoundsAndRagdollAndPushTwiceAndForgetAnyPool) {
    PlayerRig rig;
    rig.Play();
    Steps(rig, 2);
    // Too far ahead to be reached in two frames; the contact is set by hand on the next line.
    OobleckSimulation& pool = rig.AddPool({0, -0.5f, 20}, {4, 1, 6});
    rig.physics->_obleck = &pool;
    // Opened after the setup, so the counts at the end cover the two punches alone.
    TraceLog trace("punch_twice");
    const glm::vec3 hit = rig.ragdollBones[1]->WorldPosition() + glm::vec3(0, 0, 0.5f);
    rig.physics->Punch(hit);
    EXPECT_FALSE(static_cast<bool>(rig.physics->_obleck)) << "the pool contact ends at once";
    Steps(rig, 5);
    // Removes what is left of the first push, so the speed checked below belongs to the second.
    for (auto* part : rig.parts) part->SetVelocity({0, 0, 0});
    // The ragdoll starts again from the animated pose, so the hit is placed by that.
    rig.physics->Punch(rig.animBones[1]->WorldPosition() + glm::vec3(0, 0, 0.5f));
    EXPECT_TRUE(rig.ragdoll->IsRagdolled());
    EXPECT_LT(rig.parts[1]->Velocity().z, -0.1f) << "a second push";
    Steps(rig, 5);
    const std::string text = trace.Text();
    EXPECT_EQ(TraceLog::Count(text, "\"BarrierHit\""), 2) << text;
    // The quotes are part of the searched text, so a longer name containing punch does not count.
    EXPECT_EQ(TraceLog::Count(text, "\"punch\""), 2) << text;
    EXPECT_EQ(TraceLog::Count(text, "\"ragdoll\", \"on\": true"), 2) << text;
}

TEST(SimpleBarrier, EveryCollisionOfTheCharactersBodyPunchesAndNothingElseDoes) {
    PlayerRig rig;
    rig.Play();
    Steps(rig, 1);
    SimpleBarrier* barrier = nullptr;
    RigidBody* rockBody = nullptr;
    BoxCollider* rock = nullptr;
    {
        Scene::Build build(rig.scene);
        auto& wall = rig.scene.CreateObject("Barrier", rig.level);
        wall.SetLocalPosition({0, 1, 10});
        wall.AddComponent<BoxCollider>();
        barrier = &wall.AddComponent<SimpleBarrier>();
        auto& r = rig.scene.CreateObject("Rock", rig.level);
        rockBody = &r.AddComponent<RigidBody>();
        rock = &r.AddComponent<BoxCollider>();
    }
    rig.scene.RunFirstEnabled();
    int punches = 0;
    rig.physics->OnPunch.Add([&] { ++punches; });
    struct Case {
        const char* name;
        Component* other;
        Component* otherBody;
        // The running total after the case, not the punches it adds: the last two cases expect 1
        // and then 2, so their order matters.
        int punches;
    };
    const Case cases[] = {
        {"static collider", rock, nullptr, 0},
        {"another body", rock, rockBody, 0},
        {"a ragdoll part: PlayerPhysics is above it, not on it", rig.ragdollBones[0]->GetComponent<CapsuleCollider>(),
         rig.parts[0], 0},
        {"the character's body", rig.mainCollider, rig.body->GetComponent<RigidBody>(), 1},
        {"the character's body again", rig.mainCollider, rig.body->GetComponent<RigidBody>(), 2},
    };
    for (const Case& c : cases) {
        Contact contact;
        contact.other = c.other;
        contact.otherBody = c.otherBody;
        contact.point = {0, 1, 9.5f};
        // Kept to tell whether this case added a punch: the last one goes from 1 to 2, so the
        // barrier must hear it.
        const int before = punches;
        const bool hears = barrier->HearsCollisionWith(*c.other, c.otherBody);
        barrier->OnCollisionBegin(contact);
        EXPECT_EQ(punches, c.punches) << c.name;
        // The physics leaves out what it does not hear, so it must hear every contact that punches.
        EXPECT_EQ(hears, punches > before) << c.name;
    }
}

TEST(SimpleBarrier, RunningIntoAWallPunchesThroughThePhysicsContact) {
    PlayerRig rig;
    rig.Play();
    {
        Scene::Build build(rig.scene);
        auto& wall = rig.scene.CreateObject("Barrier", rig.level);
        wall.SetLocalPosition({0, 1, 4});
        wall.SetLocalScale({4, 2, 0.3f});
        wall.AddComponent<BoxCollider>();
        wall.AddComponent<SimpleBarrier>();
    }
    rig.scene.RunFirstEnabled();
    int punches = 0;
    rig.physics->OnPunch.Add([&] { ++punches; });
    for (int i = 0; i < 150 && punches == 0; ++i) Steps(rig, 1);
    // The loop stops in the frame of the first punch, so a second one raised in that same frame
    // would show as 2.
    EXPECT_EQ(punches, 1);
    EXPECT_TRUE(rig.ragdoll->IsRagdolled());
}

}  // namespace
}  // namespace oob
