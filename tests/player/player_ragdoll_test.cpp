/*
 * Takes the ragdoll through its cycle: enabling moves the skin to the ragdoll skeleton and frees
 * its kinematic parts, a landing makes them kinematic again, and a one-second fade leads back to
 * the animated pose before the skin returns. Index k means the same bone in animBones,
 * ragdollBones and parts. Speeds are set after EnableRagdoll, since enabling starts the parts from
 * rest. Tests that measure the effect on single parts switch the joints off, so that no part drags
 * another.
 */
#include "PlayerRig.h"

#include "platform/core/Trace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace oob {
namespace {

using test::PlayerRig;
using test::RigOptions;

void Steps(PlayerRig& rig, int count) {
    for (int i = 0; i < count; ++i) rig.scene.Frame(PlayerRig::kStep);
}

// The tolerance is a radius, not a limit for each axis: an offset of (0.03, 0.04, 0) counts as
// 0.05.
void ExpectNear(glm::vec3 a, glm::vec3 b, float tolerance, const std::string& what) {
    EXPECT_NEAR(glm::distance(a, b), 0.0f, tolerance) << what;
}

// Bends the animated skeleton away from the rest pose so a copy of it can be told from the rest pose.
void BendAnimated(PlayerRig& rig) {
    // The two bones turn by different angles, so a copy that swapped them would fail the rotation
    // check.
    rig.animBones[1]->SetLocalRotation(glm::angleAxis(0.6f, glm::vec3(1, 0, 0)));
    rig.animBones[2]->SetLocalRotation(glm::angleAxis(-0.4f, glm::vec3(1, 0, 0)));
}

TEST(PlayerRagdoll, EnablingBindsTheSkinToTheRagdollWhichTakesTheAnimatedPoseAtRest) {
    PlayerRig rig;
    Steps(rig, 1);
    ASSERT_EQ(rig.skin->RootBone(), rig.animBones[0]) << "bound to the animated skeleton first";
    for (auto* part : rig.parts) EXPECT_TRUE(part->IsKinematic()) << "parts ride along until needed";
    BendAnimated(rig);
    // No frame runs between the bend and this call, so the pose has to be copied here and cannot
    // come from the last step.
    rig.ragdoll->EnableRagdoll();
    EXPECT_TRUE(rig.ragdoll->IsRagdolled());
    EXPECT_EQ(rig.skin->RootBone(), rig.ragdollBones[0]);
    ASSERT_EQ(rig.skin->Bones().size(), 3u);
    EXPECT_EQ(rig.skin->Bones()[2].Get(), rig.ragdollBones[2]);
    EXPECT_FALSE(rig.mainCollider->IsEnabled());
    for (std::size_t k = 0; k < rig.animBones.size(); ++k) {
        ExpectNear(rig.ragdollBones[k]->WorldPosition(), rig.animBones[k]->WorldPosition(), 1e-5f, "bone position");
        // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1;
        // the absolute value accepts both.
        EXPECT_NEAR(std::abs(glm::dot(rig.ragdollBones[k]->WorldRotation(), rig.animBones[k]->WorldRotation())), 1.0f,
                    1e-5f);
        EXPECT_FALSE(rig.parts[k]->IsKinematic());
        EXPECT_EQ(rig.parts[k]->Velocity(), glm::vec3(0));
    }
    EXPECT_TRUE(rig.body->GetComponent<RigidBody>()->IsKinematic()) << "the body's own rigid body is no part";
    // The physics starts the parts from that pose, not from where they rode along in the last step.
    Steps(rig, 1);
    for (std::size_t k = 0; k < rig.animBones.size(); ++k) {
        // Falling from rest for one step moves a part only about 9.81 * 0.02 * 0.02 = 0.004, so
        // 0.05 leaves room for the joints but not for a start from some other pose.
        ExpectNear(rig.ragdollBones[k]->WorldPosition(), rig.animBones[k]->WorldPosition(), 0.05f, "one step later");
    }
}

TEST(PlayerRagdoll, APunchThrowsThePartsAwayFromTheHitAndUpward) {
    PlayerRig rig({.joints = false});
    Steps(rig, 1);
    rig.ragdoll->EnableRagdoll();
    // Level with bone 2 and half a unit behind it: the line from the hit to the bone is (0, 0,
    // 0.5), with no height in it.
    const glm::vec3 hit = rig.ragdollBones[2]->WorldPosition() + glm::vec3(0, 0, -0.5f);
    rig.ragdoll->AddForce(hit);
    float headSpeed = 0;
    for (std::size_t k = 0; k < rig.parts.size(); ++k) {
        const glm::vec3 v = rig.parts[k]->Velocity();
        EXPECT_GT(v.z, 0.0f) << k << ": away from the hit behind it";
        EXPECT_GT(v.y, 0.0f) << k << ": lifted";
        if (k == 2) headSpeed = glm::length(v);
    }
    EXPECT_GT(headSpeed, glm::length(rig.parts[0]->Velocity())) << "the nearest part flies fastest";
}

TEST(PlayerRagdoll, StoppingThePartsKeepsTheirHorizontalSpeed) {
    PlayerRig rig({.joints = false});
    Steps(rig, 1);
    rig.ragdoll->StopPartsVelocity();  // not ragdolled: nothing
    rig.ragdoll->EnableRagdoll();
    // Each axis has its own value, so a mixed-up or wrongly cleared axis shows: (1.5, -4, -2) must
    // become (1.5, 0, -2).
    for (auto* part : rig.parts) part->SetVelocity({1.5f, -4, -2});
    rig.ragdoll->StopPartsVelocity();
    for (auto* part : rig.parts) EXPECT_EQ(part->Velocity(), glm::vec3(1.5f, 0, -2));
}

TEST(PlayerRagdoll, PartsStrictlyBelowTheWaterGainUpwardSpeedAndNoWaterMeansNone) {
    for (const bool withWater : {true, false}) {
        // The road is left out so that nothing can catch the parts and end the ragdoll.
        PlayerRig rig({.road = {}, .water = withWater, .joints = false});
        Steps(rig, 1);
        rig.ragdoll->EnableRagdoll();
        const float heights[] = {-4, -2.5f, 5};  // below, at (set below), above
        for (std::size_t k = 0; k < rig.parts.size(); ++k) {
            // Spread 3 units apart in x, so the parts do not touch and each speed comes from
            // gravity and water alone.
            rig.parts[k]->Teleport({static_cast<float>(k) * 3, heights[k], 0}, glm::quat(1, 0, 0, 0));
        }
        // Uses the position read back from the bone rather than the number -2.5, so that part 1
        // lies exactly at the level and tests the strict comparison.
        if (withWater) rig.water->Object().SetLocalPosition({0, rig.ragdollBones[1]->WorldPosition().y, 0});
        Steps(rig, 1);
        const float below = rig.parts[0]->Velocity().y;
        const float at = rig.parts[1]->Velocity().y;
        const float above = rig.parts[2]->Velocity().y;
        EXPECT_NEAR(above, -9.81f * 0.02f, 1e-3f) << "gravity alone above the water";
        EXPECT_NEAR(at, above, 1e-5f) << "at the level it gains nothing";
        // Subtracting the part above cancels gravity. With water the gain is 10.791 * 0.02 =
        // 0.2158 against the 0.1962 that gravity takes, so the sunken part ends the step rising at
        // about 0.02.
        EXPECT_NEAR(below - above, withWater ? 10.791f * 0.02f : 0.0f, 1e-4f) << withWater;
    }
}

// A file that cannot be opened gives an empty string, which Count then reports as zero matches.
// The trace has to be closed first, so that all of it is on disk.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The search moves on by one character after a match, so overlapping matches count too: "aa" is
// found twice in "aaa".
int Count(const std::string& text, const std::string& what) {
    int count = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

// Drops the ragdoll from 2 units above the road, drifting along the path, until a part lands.
void DropOntoTheRoad(PlayerRig& rig) {
    Steps(rig, 1);
    // Moves the body, not the root, so an offset of 6 along the path exists that the landing has
    // to hand over to the follower.
    rig.body->SetLocalPosition({0, 2, 6});
    Steps(rig, 1);
    rig.ragdoll->EnableRagdoll();
    // Has to follow EnableRagdoll, which sets the parts' speeds to zero.
    for (auto* part : rig.parts) part->SetVelocity({0, 0, 2});
    for (int i = 0; i < 200 && rig.ragdoll->IsRagdolled(); ++i) Steps(rig, 1);
    // A fatal assertion leaves only this helper; the calling test still runs its own checks.
    ASSERT_FALSE(rig.ragdoll->IsRagdolled()) << "a part landing on Surface ends the ragdoll";
}

TEST(PlayerRagdoll, LandingEndsTheRagdollOnceAndBlendsBackOverOneSecond) {
    PlayerRig rig;
    const std::string tracePath = ::testing::TempDir() + "/ragdoll_trace.jsonl";
    ASSERT_EQ(Trace::Open(tracePath), "");
    DropOntoTheRoad(rig);
    // Taken right after the landing, before the blend moves anything, as the place where the run
    // must resume.
    const glm::vec3 rest = rig.body->WorldPosition();
    EXPECT_TRUE(rig.ragdoll->IsBlending());
    EXPECT_TRUE(rig.mainCollider->IsEnabled());
    for (auto* part : rig.parts) EXPECT_TRUE(part->IsKinematic());
    rig.Seconds(0.5);  // the OutBack overshoot passed 1 at about 0.37 s
    EXPECT_EQ(rig.skin->RootBone(), rig.ragdollBones[0]) << "still on the ragdoll skeleton while blending";
    // At half time the standard OutBack curve gives about 1.09. The bones must still sit on the
    // animated pose, so the mix may not carry them past it.
    EXPECT_GT(rig.ragdoll->FadeValue(), 1.0f);
    for (std::size_t k = 0; k < rig.animBones.size(); ++k) {
        ExpectNear(rig.ragdollBones[k]->WorldPosition(), rig.animBones[k]->WorldPosition(), 1e-4f, "on the animated pose");
    }
    // Together with the 0.5 s above this makes 1.1 s, just past the end of the blend.
    rig.Seconds(0.6);
    ASSERT_EQ(Trace::Close(), "");
    EXPECT_FALSE(rig.ragdoll->IsBlending());
    EXPECT_EQ(rig.skin->RootBone(), rig.animBones[0]) << "the skin goes back at the end of the second";
    EXPECT_EQ(rig.body->LocalPosition().z, 0.0f) << "no offset along the path is left";
    EXPECT_NEAR(rig.root->WorldPosition().z, rest.z, 1e-3f) << "the follower resumes where the ragdoll lay";
    EXPECT_NEAR(rig.follower->Progress(), rest.z / rig.options.pathLength, 1e-4);
    const std::string trace = ReadAll(tracePath);
    std::remove(tracePath.c_str());
    EXPECT_EQ(Count(trace, "\"on\": false"), 1) << "later contacts find the ragdoll inactive\n" << trace;
}

TEST(PlayerRagdoll, ANewRagdollDuringTheBlendKillsItSoTheSkinStaysOnTheFlyingParts) {
    PlayerRig rig;
    DropOntoTheRoad(rig);
    rig.Seconds(0.3);
    // Compared exactly at the end: a blend that was killed may not move the follower at all.
    const double progress = rig.follower->Progress();
    rig.ragdoll->EnableRagdoll();
    EXPECT_FALSE(rig.ragdoll->IsBlending()) << "the fade lists are dropped";
    for (auto* part : rig.parts) part->SetVelocity({0, 8, 0});  // off the road, so no landing ends it
    rig.Seconds(0.5);
    EXPECT_TRUE(rig.ragdoll->IsRagdolled());
    EXPECT_EQ(rig.skin->RootBone(), rig.ragdollBones[0]) << "the killed blend never completes";
    EXPECT_EQ(rig.follower->Progress(), progress) << "nor projects the follower";
}

TEST(PlayerRagdoll, TheCameraTargetFollowsTheRagdollRootInEveryStateWithoutATurn) {
    PlayerRig rig;
    // Target and body start out turned, so the identity rotation expected later must have been
    // written and is not just the initial value.
    rig.cameraTarget->SetLocalRotation(glm::angleAxis(1.0f, glm::vec3(0, 1, 0)));
    rig.body->SetLocalRotation(glm::angleAxis(0.5f, glm::vec3(0, 1, 0)));
    Steps(rig, 1);
    rig.Play();  // the body's facing holds still once it looks down the path
    rig.body->SetLocalRotation(glm::quat(1, 0, 0, 0));
    ExpectNear(rig.cameraTarget->WorldPosition(), rig.ragdollBones[0]->WorldPosition(), 1e-5f, "animated");
    EXPECT_EQ(rig.cameraTarget->LocalRotation(), glm::quat(1, 0, 0, 0));
    rig.ragdoll->EnableRagdoll();
    for (auto* part : rig.parts) part->SetVelocity({3, 4, 0});
    for (int i = 0; i < 10; ++i) {
        // Placed in the components' step, before the physics moves the parts on.
        const glm::vec3 root = rig.ragdollBones[0]->WorldPosition();
        // The root was read before this frame because the target is placed before the physics step
        // and so trails the parts by one.
        Steps(rig, 1);
        ExpectNear(rig.cameraTarget->WorldPosition(), root, 1e-5f, "ragdolled");
        EXPECT_EQ(rig.cameraTarget->LocalRotation(), glm::quat(1, 0, 0, 0));
    }
    // Ten frames show only nine moves of the parts, because of that lag: 9 * 0.02 * 3 = 0.54, just
    // over the limit.
    EXPECT_GT(rig.cameraTarget->WorldPosition().x, 0.5f) << "it went along with the flying parts";
}

TEST(PlayerRagdoll, SkeletonsOfDifferentLengthsPairOnlyTheBonesBothHave) {
    PlayerRig rig({.extraRagdollBone = true});
    Steps(rig, 1);
    rig.ragdoll->EnableRagdoll();
    Steps(rig, 5);
    // Ends the ragdoll by a direct call, so the blend back over the unequal skeletons is tested
    // without needing a landing.
    rig.ragdoll->DisableRagdoll();
    rig.Seconds(1.2);
    EXPECT_FALSE(rig.ragdoll->IsBlending());
    EXPECT_EQ(rig.skin->RootBone(), rig.animBones[0]);
}

}  // namespace
}  // namespace oob
