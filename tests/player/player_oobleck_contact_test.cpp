/*
 * Checks what the player's physics does when a pool reports contact through ToggleObleckState. The
 * call answers through two output flags whether the entry is a fall and whether it is a snatch,
 * and it also records the pool, moves the body to the pool's top, raises the touch event and
 * forwards the pool's taps. At most one pool is recorded at a time, and forwarding lasts as long
 * as that record.
 */
#include "PlayerRig.h"

#include <gtest/gtest.h>

namespace oob {
namespace {

using test::PlayerRig;
using test::RigOptions;

void Steps(PlayerRig& rig, int count) {
    for (int i = 0; i < count; ++i) rig.scene.Frame(PlayerRig::kStep);
}

TEST(PlayerOobleckContact, AFallIsOffTheSurfaceAndFasterDownThanOneASnatchIsADive) {
    struct Case {
        const char* name;
        bool onRoad;
        float dashSpeed;  // > 0: a dive at that speed is under way
        int fallSteps;    // steps of free fall before the entry
        bool isFall, isSnatch;
    };
    // A fall needs both no surface and a downward speed strictly above 1; a snatch is reported
    // independently. One step of gravity gives 0.196, too slow, while the free fall row runs 11
    // steps and reaches about 2.16.
    const Case cases[] = {
        {"one step into a fall: still slower than 1", false, 0, 0, false, false},
        {"diving at exactly 1 is not a fall", false, 1, 0, false, true},
        {"diving just faster than 1", false, 1.01f, 0, true, true},
        {"a free fall", false, 0, 10, true, false},
        {"on the road, whatever the speed", true, 20, 0, false, true},
    };
    for (const auto& c : cases) {
        PlayerRig rig(c.onRoad ? RigOptions{} : RigOptions{.road = {}});
        auto& pool = rig.AddPool({0, -1, 10}, {4, 2, 10});
        rig.scene.RunFirstEnabled();
        // -0.05 is the height at which a body rests on the road; 30 leaves it in free air for all
        // the steps.
        rig.body->SetLocalPosition({0, c.onRoad ? -0.05f : 30.0f, 10});
        Steps(rig, 1 + c.fallSteps);
        ASSERT_EQ(rig.physics->IsOnSurface(), c.onRoad) << c.name;
        if (c.dashSpeed > 0) {
            // The speed has to be in the data before the snatch starts, since no frame runs
            // between here and the entry to bring it up to date.
            rig.data.dashSpeed = c.dashSpeed;
            rig.physics->ToggleSnatchState(true);
        }
        // Both start as the opposite of what is expected, so a call that left them unwritten would
        // fail.
        bool isFall = !c.isFall, isSnatch = !c.isSnatch;
        rig.physics->ToggleObleckState(true, pool, isFall, isSnatch);
        EXPECT_EQ(isFall, c.isFall) << c.name;
        EXPECT_EQ(isSnatch, c.isSnatch) << c.name;
        // A leave reports the same way; the pool ignores it.
        rig.physics->ToggleObleckState(false, pool, isFall, isSnatch);
        EXPECT_EQ(isSnatch, c.isSnatch) << c.name;
        EXPECT_FALSE(rig.physics->_obleck) << c.name;
    }
}

TEST(PlayerOobleckContact, EnteringSnapsOntoTheTopBeforeTheTouchIsAnnounced) {
    PlayerRig rig({.road = {}});
    auto& pool = rig.AddPool({0, -1.5f, 10}, {4, 3, 10});  // top at 0
    rig.scene.RunFirstEnabled();
    rig.body->SetLocalPosition({0.3f, -0.4f, 9});
    // A value other than the expected 0, so the check also fails if the event is never raised.
    float seen = 1;
    rig.physics->OnObleckTouch.Add([&] {
        seen = rig.body->WorldPosition().y;
        EXPECT_EQ(rig.physics->_obleck.Get(), &pool) << "recorded before the event";
    });
    bool isFall = false, isSnatch = false;
    rig.physics->ToggleObleckState(true, pool, isFall, isSnatch);
    // The top is the centre plus half the height, -1.5 + 1.5 = 0, so the body was lifted by 0.4
    // before the handler read it.
    EXPECT_NEAR(seen, 0, 1e-5f);
    EXPECT_NEAR(rig.body->WorldPosition().x, 0.3f, 1e-6f) << "only the height changes";
    EXPECT_NEAR(rig.body->WorldPosition().z, 9, 1e-6f);
}

TEST(PlayerOobleckContact, OnePoolIsRecordedAndOnlyItsTapsAreForwardedOnce) {
    PlayerRig rig({.road = {}});
    auto& a = rig.AddPool({0, -1, 5}, {4, 2, 10});
    auto& b = rig.AddPool({0, -1, 15}, {4, 2, 10});
    rig.scene.RunFirstEnabled();
    int forwarded = 0;
    rig.physics->OnObleckDrowJump.Add([&] { ++forwarded; });
    bool isFall = false, isSnatch = false;
    auto enter = [&](OobleckSimulation& pool) { rig.physics->ToggleObleckState(true, pool, isFall, isSnatch); };
    auto leave = [&](OobleckSimulation& pool) { rig.physics->ToggleObleckState(false, pool, isFall, isSnatch); };
    // Raises the pool's own tap event once and returns how many times the physics passed it on;
    // the count is reset first, so the calls don't add up.
    auto taps = [&](OobleckSimulation& pool) {
        forwarded = 0;
        pool.OnDrownJump.Raise();
        return forwarded;
    };
    enter(a);
    EXPECT_EQ(taps(a), 1);
    enter(a);
    EXPECT_EQ(taps(a), 1) << "a second entry of the same pool does not subscribe twice";
    // No leave from the first pool comes before this, so the entry itself must drop the old
    // subscription along with the old record.
    enter(b);
    EXPECT_EQ(rig.physics->_obleck.Get(), &b);
    EXPECT_EQ(taps(a), 0) << "the earlier pool's forwarding went with it";
    EXPECT_EQ(taps(b), 1);
    // With neighbouring pools, the leave of the first can arrive after the entry of the second.
    // Clearing the record without comparing pools would lose the one the body is in.
    leave(a);
    EXPECT_EQ(rig.physics->_obleck.Get(), &b) << "a leave from a pool no longer recorded changes nothing";
    EXPECT_EQ(taps(b), 1);
    leave(b);
    EXPECT_FALSE(rig.physics->_obleck);
    EXPECT_EQ(taps(b), 0);
    leave(b);  // nothing recorded: nothing happens
    EXPECT_FALSE(rig.physics->_obleck);
    enter(b);
    EXPECT_EQ(taps(b), 1) << "re-entering forwards each tap exactly once";
}

}  // namespace
}  // namespace oob
