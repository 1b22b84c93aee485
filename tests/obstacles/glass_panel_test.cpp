/*
 * Checks when a glass panel splits, how its shards are released and how they vanish. Each test
 * builds a PlayerRig, adds a pane, calls the panel's enter and exit hooks by hand and steps the
 * scene at a fixed rate, reading the shards from Fragments(). An airborne contact bursts the pane
 * at once; on the ground a far entry waits for the exit, while a near one splits the pane and
 * leaves the shards hanging until then. Where a TraceLog is used, it is opened before the hook
 * under test and read last, since reading closes it.
 */
#include "../player/PlayerRig.h"
#include "TraceLog.h"

#include "obstacles/GlassPanel.h"
#include "platform/fracture/Fracture.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/MeshHolder.h"
#include "platform/render/MeshRenderer.h"

#include <gtest/gtest.h>

namespace oob {
namespace {

using test::PlayerRig;
using test::TraceLog;

// A step is 0.02 s of game time, so 5 steps make 0.1 s and 50 make 1 s.
void Steps(PlayerRig& rig, int count) {
    for (int i = 0; i < count; ++i) rig.scene.Frame(PlayerRig::kStep);
}

// A panel across the path at z, laid out as a level authors it: the pane with its fracture as the
// first child, the burst marker as the second. The tests call the trigger hooks themselves, so the
// panel has no trigger volume that the physics could report on top.
struct Pane {
    // Plain pointers: a burst destroys the panel, and GlassPanel with it, at the end of the frame.
    // Tests that look later hold a Ref or a copy of the fragment list.
    SceneObject* panel = nullptr;
    GlassPanel* glass = nullptr;
    Fracture* fracture = nullptr;
    SceneObject* marker = nullptr;
};

Pane AddPane(PlayerRig& rig, float z, float height = 1.5f) {
    Pane p;
    {
        // The scope ends the build before RunFirstEnabled, so the children and the fracture's
        // settings are in place by then.
        Scene::Build build(rig.scene);
        p.panel = &rig.scene.CreateObject("Glass", rig.level);
        p.panel->SetLocalPosition({0, height, z});
        auto& pane = rig.scene.CreateObject("Pane", p.panel);
        pane.SetLocalScale({3, 3, 0.05f});
        pane.AddComponent<MeshHolder>();
        pane.AddComponent<MeshRenderer>().SetSharedMaterial(std::make_shared<Material>("lit", "glass"));
        p.fracture = &pane.AddComponent<Fracture>();
        // The burst and crumble tests expect exactly 12 shards, and the step counts below rest on
        // that number.
        p.fracture->shardCount = 12;
        p.fracture->seed = 3;
        p.marker = &rig.scene.CreateObject("Burst", p.panel);
        p.marker->SetLocalPosition({0, 1, -1});
        p.glass = &p.panel->AddComponent<GlassPanel>();
    }
    rig.scene.RunFirstEnabled();
    return p;
}

// Keeps z, so the distance to the pane along the path is unchanged. The step lets the physics
// notice that the ground is gone.
void Airborne(PlayerRig& rig) {
    rig.body->SetLocalPosition({0, 4, rig.body->LocalPosition().z});
    Steps(rig, 1);
    ASSERT_FALSE(rig.physics->IsOnSurface());
}

TEST(GlassPanel, JumpedIntoItBurstsAtOnceEveryShardAtFiveUnitsASecondAwayFromTheCentre) {
    PlayerRig rig;
    Steps(rig, 1);
    Pane p = AddPane(rig, 10);
    Airborne(rig);
    TraceLog trace("glass_burst");
    Ref<SceneObject> panel = p.panel;
    // In the level's space the panel is at (0, 1.5, 10) and the marker at (0, 2.5, 9), so the
    // burst centre is (0, 1, 9), one unit in front of the pane.
    const glm::vec3 centre = p.marker->WorldPosition() + glm::vec3(0, -1.5f, 0);
    p.glass->OnTriggerEnter(*rig.mainCollider);
    ASSERT_EQ(p.glass->Fragments().size(), 12u);
    // Read before any step runs, while speeds and positions are still those the burst gave.
    for (const auto& body : p.glass->Fragments()) {
        const glm::vec3 d = glm::normalize(body->Object().WorldPosition() - centre);
        EXPECT_NEAR(glm::length(body->Velocity()), 5.0f, 1e-3f);
        EXPECT_GT(glm::dot(glm::normalize(body->Velocity()), d), 0.999f) << "straight away from the centre";
        EXPECT_GT(glm::length(body->AngularVelocity()), 0.0f) << "spun";
        EXPECT_EQ(body->Object().Layer(), "Debris") << "shards stop colliding";
        EXPECT_EQ(body->mass, 50);
    }
    EXPECT_TRUE(static_cast<bool>(panel)) << "removed at the end of the frame, not at once";
    Steps(rig, 1);
    EXPECT_FALSE(static_cast<bool>(panel));
    const std::string text = trace.Text();
    EXPECT_EQ(TraceLog::Count(text, "\"GlassBroke\""), 1) << text;
    EXPECT_EQ(TraceLog::Count(text, "\"burst\""), 1) << text;
}

TEST(GlassPanel, ShardsShrinkForTwoSecondsAfterTheirReleaseAndAreThenGone) {
    PlayerRig rig;
    Steps(rig, 1);
    Pane p = AddPane(rig, 10);
    Airborne(rig);
    p.glass->OnTriggerEnter(*rig.mainCollider);
    // A copy, because the component that owns the list is gone after the first step.
    std::vector<Ref<RigidBody>> shards = p.glass->Fragments();
    const glm::vec3 scale = shards[0]->Object().LocalScale();
    Steps(rig, 50);  // 1 s
    ASSERT_TRUE(static_cast<bool>(shards[0]));
    // Halfway through the two seconds the scale must lie strictly between almost nothing and full
    // size.
    EXPECT_LT(shards[0]->Object().LocalScale().x, scale.x);
    EXPECT_GT(shards[0]->Object().LocalScale().x, 0.01f * scale.x);
    // 102 steps in all, 2.04 s: just past the end of the shrink.
    Steps(rig, 52);
    for (const auto& shard : shards) EXPECT_FALSE(static_cast<bool>(shard));
}

TEST(GlassPanel, RunThroughOnTheGroundCrumblesFromTheSmallestZOneEveryTenthOfASecondWithoutSound) {
    PlayerRig rig;
    Steps(rig, 1);
    Pane p = AddPane(rig, 10);
    rig.body->SetLocalPosition({0, 0, 8.5f});  // 1.5 from the panel's position: far enough to wait
    TraceLog trace("glass_crumble");
    p.glass->OnTriggerEnter(*rig.mainCollider);
    EXPECT_FALSE(p.glass->IsDemolished()) << "nothing on a far entry on the ground";
    ASSERT_TRUE(rig.physics->IsOnSurface());
    p.glass->OnTriggerExit(*rig.mainCollider);
    ASSERT_TRUE(p.glass->IsDemolished());
    // A reference is enough here, since a crumble leaves the panel and its list alive.
    const auto& shards = p.glass->Fragments();
    // The list is in release order, sorted by z in the panel's own space; equal values are
    // allowed.
    for (std::size_t k = 1; k < shards.size(); ++k) {
        EXPECT_LE(p.panel->InverseTransformPoint(shards[k - 1]->Object().WorldPosition()).z,
                  p.panel->InverseTransformPoint(shards[k]->Object().WorldPosition()).z);
    }
    // Release shows as the move to the Debris layer. A shard that is already gone counts as 0, so
    // the total is only meaningful until the first one vanishes.
    auto released = [&] {
        int n = 0;
        for (const auto& s : shards) n += s && s->Object().Layer() == "Debris";
        return n;
    };
    EXPECT_EQ(released(), 1) << "the first at once";
    Steps(rig, 5);  // 0.1 s
    EXPECT_EQ(released(), 2);
    // Shard k, counted from 0, is released at k x 0.1 s; at 0.6 s those are shards 0 to 6, seven
    // in all.
    Steps(rig, 25);  // 0.6 s
    EXPECT_EQ(released(), 7);
    rig.scene.GetTime().timeScale = 0;
    const glm::vec3 held = shards[0]->Object().LocalScale();
    // Unfrozen, these 0.6 s would release the remaining five shards.
    Steps(rig, 30);
    EXPECT_EQ(released(), 7) << "a frozen game holds the crumble";
    EXPECT_EQ(shards[0]->Object().LocalScale(), held) << "and the shrink";
    rig.scene.GetTime().timeScale = 1;
    // 70 unfrozen steps, 1.4 s: after the last release at 1.1 s, but before the first shard
    // vanishes at 2 s, so all 12 can be counted.
    Steps(rig, 40);
    EXPECT_EQ(released(), 12);
    EXPECT_TRUE(p.panel && !p.panel->IsDestroyed()) << "a crumble leaves the panel";
    const std::string text = trace.Text();
    EXPECT_EQ(TraceLog::Count(text, "\"GlassBroke\""), 0) << text;
    EXPECT_EQ(TraceLog::Count(text, "\"crumble\""), 1) << text;
}

TEST(GlassPanel, AnEntryNearTheCentreSplitsAtOnceAndTheExitReleasesWithoutASecondSplit) {
    struct Case {
        const char* name;
        bool exitInTheAir;
        const char* mode;
    };
    const Case cases[] = {{"exit on the ground", false, "\"crumble\""}, {"exit in the air", true, "\"burst\""}};
    for (const Case& c : cases) {
        PlayerRig rig;
        Steps(rig, 1);
        Pane p = AddPane(rig, 10, 0.5f);
        // The panel is only 0.5 up here, so the two positions are about 0.54 apart (0.5 in height,
        // 0.2 in z). At the default height of 1.5 they would be more than 1 apart even with the
        // same z.
        rig.body->SetLocalPosition({0, 0, 10.2f});  // within 1 of the panel's position
        Steps(rig, 1);
        ASSERT_TRUE(rig.physics->IsOnSurface()) << c.name;
        p.glass->OnTriggerEnter(*rig.mainCollider);
        ASSERT_TRUE(p.glass->IsDemolished()) << c.name;
        const std::vector<Ref<RigidBody>> shards = p.glass->Fragments();
        const glm::vec3 at = shards[0]->Object().WorldPosition();
        Steps(rig, 10);
        EXPECT_LT(glm::distance(shards[0]->Object().WorldPosition(), at), 1e-4f) << c.name << ": hangs frozen";
        // The entry was on the ground in both cases; whether the character is airborne at the exit
        // picks the mode.
        if (c.exitInTheAir) Airborne(rig);
        TraceLog trace(std::string("glass_near_") + (c.exitInTheAir ? "air" : "ground"));
        p.glass->OnTriggerExit(*rig.mainCollider);
        EXPECT_EQ(p.glass->Fragments().size(), shards.size()) << c.name;
        // Compares identities because a second split would also give 12 shards, which the size
        // check could not tell apart.
        for (std::size_t k = 0; k < shards.size(); ++k) {
            EXPECT_EQ(p.glass->Fragments()[k].Get(), shards[k].Get()) << c.name << ": the same list, no second split";
        }
        Steps(rig, 10);
        // Shard 0 is the first that a crumble releases, so it has moved by now in either mode.
        EXPECT_GT(glm::distance(shards[0]->Object().WorldPosition(), at), 1e-3f) << c.name << ": released";
        const std::string text = trace.Text();
        EXPECT_EQ(TraceLog::Count(text, c.mode), 1) << c.name << text;
    }
}

TEST(GlassPanel, TheRagdollsOwnCollidersCountAsTheCharacterAndOthersDoNot) {
    PlayerRig rig;
    Steps(rig, 1);
    Pane p = AddPane(rig, 10);
    Collider* stranger = nullptr;
    {
        Scene::Build build(rig.scene);
        auto& rock = rig.scene.CreateObject("Rock", rig.level);
        rock.AddComponent<RigidBody>();
        stranger = &rock.AddComponent<BoxCollider>();
    }
    rig.scene.RunFirstEnabled();
    // In the air an accepted contact bursts at once, so an intact pane after the stranger's entry
    // means it was refused, not left waiting for an exit.
    Airborne(rig);
    p.glass->OnTriggerEnter(*stranger);
    EXPECT_FALSE(p.glass->IsDemolished()) << "a body without PlayerPhysics above it";
    rig.ragdoll->EnableRagdoll();
    auto* part = rig.ragdollBones[1]->GetComponent<CapsuleCollider>();
    TraceLog trace("glass_ragdoll");
    p.glass->OnTriggerEnter(*part);
    EXPECT_TRUE(p.glass->IsDemolished());
    // A second part in the same step is the same character: no second burst.
    p.glass->OnTriggerEnter(*rig.ragdollBones[2]->GetComponent<CapsuleCollider>());
    const std::vector<Ref<RigidBody>> shards = p.glass->Fragments();  // the panel goes with the frame
    // 2.4 s, longer than the two-second shrink.
    Steps(rig, 120);
    const std::string text = trace.Text();
    EXPECT_EQ(TraceLog::Count(text, "\"GlassBroke\""), 1) << text;
    for (const auto& shard : shards) EXPECT_FALSE(static_cast<bool>(shard)) << "all gone";
}

// The character passes with its capsule and every ragdoll bone, each a counted collider with its own
// entry and exit: the pane breaks once, a crumble only when the last of them has left.
TEST(GlassPanel, OnePassOfTheCharacterBreaksThePaneOnceWhateverItsColliderCount) {
    struct Case {
        const char* name;
        bool airborne;
        const char* mode;
        // Expected GlassBroke entries: a burst is heard, a crumble is silent.
        int sounds;
    };
    const Case cases[] = {{"run through", false, "\"crumble\"", 0}, {"jumped through", true, "\"burst\"", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerRig rig;
        Steps(rig, 1);
        Pane p = AddPane(rig, 10);
        rig.body->SetLocalPosition({0, 0, 8.5f});  // far enough from the centre to wait for the exit
        if (c.airborne) Airborne(rig);
        std::vector<Component*> colliders{rig.mainCollider};
        for (SceneObject* bone : rig.ragdollBones) colliders.push_back(bone->GetComponent<CapsuleCollider>());
        TraceLog trace(std::string("glass_once_") + (c.airborne ? "air" : "ground"));
        for (Component* collider : colliders) p.glass->OnTriggerEnter(*collider);
        Ref<SceneObject> panel = p.panel;
        // A burst removes the panel in the first step, after which p.glass must not be touched;
        // the Ref ends the loop there.
        for (std::size_t k = 0; k < colliders.size() && panel; ++k) {
            const bool last = k + 1 == colliders.size();
            p.glass->OnTriggerExit(*colliders[k]);
            Steps(rig, 1);
            // The last exit is left out because it releases the first shard at once.
            if (!c.airborne && !last) {
                for (const auto& shard : p.glass->Fragments()) {
                    EXPECT_NE(shard->Object().Layer(), "Debris") << "released while part of the character is inside";
                }
            }
        }
        // 1.2 s covers a whole crumble, whose last shard goes at 1.1 s, so a late second break
        // would still reach the trace.
        Steps(rig, 60);
        const std::string text = trace.Text();
        // Counts breaks of either mode; the next check alone would miss an extra one of the other
        // kind.
        EXPECT_EQ(TraceLog::Count(text, "\"glass\""), 1) << text;
        EXPECT_EQ(TraceLog::Count(text, c.mode), 1) << text;
        EXPECT_EQ(TraceLog::Count(text, "\"GlassBroke\""), c.sounds) << text;
    }
}

}  // namespace
}  // namespace oob
