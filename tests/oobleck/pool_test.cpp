/*
 * Drops, walks and sinks a player rig into oobleck pools and checks the solid time, the drowning
 * motion, the contact hand-over and the spawned effects. There are two ways in: AddTriggerPool
 * makes a pool with a trigger that the physics has to enter, while Drowning writes the record of
 * the character straight into pool and physics, which gives exact depths and speeds. A landing by
 * a fall raises the touch event first, then turns the pool solid and colours its surface. A body
 * in a liquid pool sinks until a tap lifts it, it leaves, or it reaches the bottom.
 * RunFirstEnabled comes after the pool is added and before the first frame.
 */
#include "../player/PlayerRig.h"

#include "app/GameTypes.h"
#include "platform/content/Content.h"
#include "platform/core/Trace.h"
#include "platform/physics/BoxCollider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace oob {
namespace {

using test::PlayerRig;
using test::RigOptions;

// A pool laid out as levels author it: the box scaled to its size, the surface as first child, and a
// trigger over the box that reaches a little above its top, so that a body standing on the top is
// inside it rather than touching its face. Its top sits at y = 0 so the road and the fluid meet.
OobleckSimulation& AddTriggerPool(PlayerRig& rig, float centreZ, glm::vec3 size, const char* name = "Pool") {
    Scene::Build build(rig.scene);
    auto& object = rig.scene.CreateObject(name, rig.level);
    // Half the height below zero, so the top lies at y = 0 whatever the size. With a height of 2
    // the centre is at -1.
    object.SetLocalPosition({0, -size.y / 2, centreZ});
    object.SetLocalScale(size);
    auto& trigger = object.AddComponent<BoxCollider>();
    trigger.isTrigger = true;
    // In the scaled box's own units the trigger spans -0.5 to 0.75, a quarter of the height above
    // the top. For a pool 2 deep that is 0.5 in the world.
    trigger.center = {0, 0.125f, 0};
    trigger.size = {1, 1.25f, 1};
    auto& pool = object.AddComponent<OobleckSimulation>();
    rig.scene.CreateObject("Fluid", &object).AddComponent<FluidSurface>();
    return pool;
}

// The shipped effect templates, for the tests that look at what a pool spawns.
struct ShippedEffects {
    TypeRegistry registry;
    std::unique_ptr<Content> content;
    std::shared_ptr<Template> crack, drownClick;
    ShippedEffects() {
        RegisterGameTypes(registry);
        content = std::make_unique<Content>(OOBLECK_SOURCE_CONTENT, registry);
        // Current is a global pointer that is read when templates are instantiated, so an instance
        // of this struct must outlive the frames in which a pool spawns its effects.
        Content::SetCurrent(content.get());
        ContentErrors errors;
        crack = content->LoadTemplate("effects/crack.json", errors);
        drownClick = content->LoadTemplate("effects/drown_click.json", errors);
        EXPECT_TRUE(errors.empty()) << FormatErrors(errors);
    }
    // The destructor's body runs before the members are destroyed, so Current is cleared while the
    // Content it points to still exists.
    ~ShippedEffects() { Content::SetCurrent(nullptr); }
};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Frames until the pool has turned solid and back, counting the solid frames.
int SolidFrames(PlayerRig& rig, OobleckSimulation& pool, int limit = 600) {
    int frames = 0;
    // Waits at most limit frames for the pool to turn solid. A pool that stays liquid gives 0, and
    // one that is solid already has its remaining frames counted.
    for (int i = 0; i < limit && !pool.IsSolid(); ++i) rig.Frames(1);
    while (pool.IsSolid() && frames < limit) {
        rig.Frames(1);
        ++frames;
    }
    return frames;
}

// Each case has a pool from z = 10 to 20 filling the gap in the road. A fall drops the body over
// the pool's middle, while the walk starts on the road one unit before the near edge.
TEST(OobleckPool, AFallTurnsItSolidForTheSimpleTimeASnatchForTheSnatchTimeAndAWalkInNot) {
    struct Case {
        const char* name;
        float dropHeight;  // above the pool's top; 0 walks in along the road
        bool snatch;
        bool solid;
    };
    const Case cases[] = {
        {"plain fall", 2, false, true},
        {"snatch dive", 2, true, true},
        {"walking in along the road", 0, false, false},
    };
    for (const auto& c : cases) {
        PlayerRig rig({.road = {{-5, 10}, {20, 40}}});
        // Two clearly different times, so a pool that used the wrong one would miss the expected
        // count by about 60 frames.
        rig.data.obleckSolidTimeSimple = 0.5f;
        rig.data.obleckSolidTimeSnatch = 1.5f;
        auto& pool = AddTriggerPool(rig, 15, {4, 2, 10});
        rig.scene.RunFirstEnabled();
        if (c.dropHeight > 0) {
            rig.body->SetLocalPosition({0, c.dropHeight, 15});
            if (c.snatch) rig.physics->ToggleSnatchState(true);
        } else {
            rig.Play();
            rig.body->SetLocalPosition({0, 0, 9});
            rig.root->SetLocalPosition({0, 0, 0});
        }
        int touches = 0;
        // This handler runs inside the touch event, before the pool changes state. That is why it
        // can check both that the body is already on the top and that the pool is still liquid.
        rig.physics->OnObleckTouch.Add([&] {
            ++touches;
            EXPECT_NEAR(rig.body->WorldPosition().y, 0, 1e-4f) << c.name << ": snapped onto the top first";
            EXPECT_FALSE(pool.IsSolid()) << c.name << ": subscribers see the pool as it was";
        });
        int drownStarts = 0;
        // Adds 1 for true and 0 for false, so starts are counted and ends are not.
        pool.OnPlayerDrownStateChange.Add([&](bool on) { drownStarts += on; });
        // Solid time in frames: 0.5 s at 1/60 s is 30 and 1.5 s is 90. Rounding first keeps a
        // quotient such as 29.999 from being cut to 29.
        const int expected = static_cast<int>(std::lround(
            (c.snatch ? rig.data.obleckSolidTimeSnatch : rig.data.obleckSolidTimeSimple) / PlayerRig::kDt));
        if (c.solid) {
            for (int i = 0; i < 600 && !pool.IsSolid(); ++i) rig.Frames(1);
            const glm::vec4 base = pool._fluid->Material()->GetColor("_BaseColor");
            const glm::vec4 crust = FluidSurface::SolidColour(pool._fluid->_defaultColor);
            // The tolerance leaves room for the fade back, which may have moved the colour a
            // little by the end of the landing frame.
            for (int channel = 0; channel < 4; ++channel)
                EXPECT_NEAR(base[channel], crust[channel], 0.01f) << c.name << ": the crust at the landing";
            const int frames = SolidFrames(rig, pool);
            EXPECT_EQ(touches, 1) << c.name;
            EXPECT_NEAR(frames, expected, 1) << c.name;
            EXPECT_EQ(drownStarts, 0) << c.name << ": the solid pool held the character";
            EXPECT_NEAR(pool._fluid->Material()->GetColor("_BaseColor").x, 1.0f, 0.02f)
                << c.name << ": its colour back when it turns liquid";
        } else {
            // Waits for the touch and not for solidity, since this pool must stay liquid. The
            // ASSERT then keeps the 40 frames below from starting before the body is in the pool.
            for (int i = 0; i < 120 && touches == 0; ++i) rig.Frames(1);
            ASSERT_EQ(touches, 1) << c.name;
            EXPECT_FALSE(pool.IsSolid()) << c.name;
            rig.Frames(40);  // into the drowning bounds, past the 0.5 end zone
            EXPECT_FALSE(pool.IsSolid()) << c.name;
            EXPECT_EQ(drownStarts, 1) << c.name;
            EXPECT_TRUE(rig.physics->IsInObleck()) << c.name;
        }
    }
}

// Solid time is 2 s. The second landing comes after more than 1.5 s of it, so a timer that was not
// restarted would end well before the 120 frames expected.
TEST(OobleckPool, ANewLandingRestartsTheSolidTimeFromItsOwnDelay) {
    PlayerRig rig({.road = {}});
    rig.data.obleckSolidTimeSimple = 2.0f;
    auto& pool = AddTriggerPool(rig, 15, {4, 2, 10});
    rig.scene.RunFirstEnabled();
    rig.body->SetLocalPosition({0, 1, 15});
    for (int i = 0; i < 60 && !pool.IsSolid(); ++i) rig.Frames(1);
    ASSERT_TRUE(pool.IsSolid());
    rig.Seconds(1.5);  // three quarters through
    // Out of the trigger and down again: a second landing while still solid.
    rig.body->SetLocalPosition({0, 4, 15});
    // The trigger's exit is noticed in a physics step, and a single frame may hold none, so a few
    // frames pass before the record is checked. At y = 4 the body is far above the trigger's top
    // at 0.5.
    rig.Frames(3);
    ASSERT_FALSE(rig.physics->_obleck);
    rig.body->SetLocalPosition({0, 1.2f, 15});
    for (int i = 0; i < 60 && !rig.physics->_obleck; ++i) rig.Frames(1);
    ASSERT_TRUE(rig.physics->_obleck);
    ASSERT_TRUE(pool.IsSolid()) << "landed again before the first solid time ran out";
    int frames = 0;
    // Capped at 300 frames, so a pool that stayed solid would fail the count instead of hanging
    // the test.
    for (; frames < 300 && pool.IsSolid(); ++frames) rig.Frames(1);
    EXPECT_NEAR(frames, 120, 2) << "the full delay again, neither the quarter left nor the sum";
}

TEST(OobleckPool, EnteringAndLeavingTheTriggerSetAndClearTheRecordAndHandOverTheContact) {
    PlayerRig rig({.road = {}});
    auto& pool = AddTriggerPool(rig, 15, {4, 2, 10});
    rig.scene.RunFirstEnabled();
    rig.Play();
    rig.body->SetLocalPosition({0, -0.5f, 15});  // inside, resting: not a fall
    rig.Frames(2);  // a frame of 1/60 s may hold no physics step
    ASSERT_EQ(pool._playerBody.Get(), rig.jump);
    ASSERT_TRUE(pool._curentContact);
    // A Ref, so the same contact can be followed after the pool lets go of it: from the body, over
    // to the surface, to its destruction.
    const Ref<SceneObject> contact = pool._curentContact;
    EXPECT_EQ(contact->Parent(), rig.body) << "the contact point follows the body";
    EXPECT_EQ(glm::distance(contact->WorldPosition(), rig.body->WorldPosition()), 0.0f);
    FluidSurface& fluid = *pool._fluid;
    EXPECT_EQ(fluid._contactPoint.Get(), contact.Get());
    // Subscribed after the drowning began in the frames above, so the list holds its end and no
    // start.
    std::vector<bool> changes;
    pool.OnPlayerDrownStateChange.Add([&](bool on) { changes.push_back(on); });
    rig.Frames(5);
    ASSERT_TRUE(pool._isPlayerDrown);
    // The pool ends at z = 20, so a body at 40 is outside the trigger and the next physics step
    // reports the exit.
    rig.body->SetLocalPosition({0, 3, 40});  // out, past the pool's end
    rig.Frames(2);
    EXPECT_FALSE(pool._playerBody);
    EXPECT_FALSE(pool._curentContact);
    EXPECT_FALSE(rig.physics->_obleck);
    EXPECT_EQ(changes, std::vector<bool>({false})) << "drowning stopped once, on leaving";
    ASSERT_TRUE(contact) << "the surface keeps it while the waves fade";
    EXPECT_EQ(contact->Parent(), &fluid.Object()) << "left where the body was, on the surface";
    // A little more than the three seconds the surface takes to fade its waves, after which it
    // destroys the contact point.
    rig.Seconds(3.2);
    EXPECT_FALSE(contact) << "gone after the fade";
    // Leaving twice must be harmless: with no body recorded there is no drowning to end, and the
    // list keeps its single entry.
    pool.PlayerObleckExit();  // nothing to end: no event
    EXPECT_EQ(changes.size(), 1u);
}

TEST(OobleckPool, ARagdollPartEndsTheRagdollWithoutTurningThePoolSolid) {
    PlayerRig rig({.road = {}});
    rig.data.obleckSolidTimeSimple = 1.0f;
    auto& pool = AddTriggerPool(rig, 15, {4, 2, 10});
    rig.scene.RunFirstEnabled();
    // High enough for the ragdoll's parts to fall in from above. The same fall by a character who
    // is not ragdolled would turn the pool solid.
    rig.body->SetLocalPosition({0, 6, 15});
    rig.ragdoll->EnableRagdoll();
    ASSERT_TRUE(rig.ragdoll->IsRagdolled());
    for (int i = 0; i < 120 && rig.ragdoll->IsRagdolled(); ++i) rig.Frames(1);
    EXPECT_FALSE(rig.ragdoll->IsRagdolled()) << "a part falling into the pool ends the ragdoll";
    EXPECT_FALSE(pool.IsSolid());
    EXPECT_FALSE(pool._curentContact) << "no contact for a ragdoll part";
}

// A character drowning in the middle of a liquid pool 2 deep whose top is at 0, recorded directly.
struct Drowning {
    // The event handlers capture this, so a Drowning has to stay where it was built. Copied or
    // moved, it would leave them writing to the old object.
    PlayerRig rig{RigOptions{.road = {}}};
    OobleckSimulation* pool = nullptr;
    std::vector<bool> changes;
    int drownJumps = 0, tutorialEnds = 0;
    explicit Drowning(float startDepth = 0.5f) {
        // Fixed numbers, so expected speeds can be worked out by hand: 1.2 a second faster each
        // second, at most 1.6, and 45 / 60 = 0.75 gained by a tap.
        rig.data.drownAcceleration = 1.2f;
        rig.data.maxDrownSpeed = 1.6f;
        rig.data.clickSpeedChange = 45;
        pool = &rig.AddPool({0, -1, 15}, {4, 2, 10});
        rig.scene.RunFirstEnabled();
        rig.Play();
        pool->OnPlayerDrownStateChange.Add([this](bool on) { changes.push_back(on); });
        pool->OnDrownJump.Add([this] { ++drownJumps; });
        pool->OnPlayerTutorialDrownEnd.Add([this] { ++tutorialEnds; });
        // Stands in for the trigger: the pool's body and the physics' pool are two halves of one
        // record, and both are set. No frame has run since, so drowning starts in the test's first
        // one.
        rig.body->SetLocalPosition({0, -startDepth, 15});
        pool->_playerBody = rig.jump;
        rig.physics->_obleck = pool;
    }
    float Y() const { return rig.body->WorldPosition().y; }
    // Holds the input for one frame of the given length and lets go after it, so the next Tap is a
    // new press and not a longer hold.
    void Tap(double dt) {
        rig.Hold(true);
        rig.scene.Frame(dt);
        rig.Hold(false);
    }
};

TEST(OobleckDrowning, SinkingSpeedGrowsFromRestToTheLimitAndMovesTheCharacter) {
    Drowning d(0.2f);
    d.rig.Frames(1);
    ASSERT_EQ(d.changes, std::vector<bool>({true})) << "drowning starts in the first frame in bounds";
    const float dt = PlayerRig::kDt;
    // One step from rest: -1.2 / 60 = -0.02. The same frame moves the body by that speed, 0.02 /
    // 60 = 0.00033 down, so the speed is updated before the position.
    EXPECT_FLOAT_EQ(d.pool->DrownSpeed(), -1.2f * dt) << "the first step runs in the frame drowning starts";
    EXPECT_NEAR(d.Y(), -0.2f - 1.2f * dt * dt, 1e-6f);
    d.rig.Seconds(1.45);  // the limit after 1.33 s, about 1.3 down: still above the bottom at -2
    EXPECT_FLOAT_EQ(d.pool->DrownSpeed(), -1.6f) << "held at the limit";
    // The height left above the bottom as a share of the depth 2: 1 at the top and 0 at the
    // bottom. At about y = -1.48 it is 0.26.
    EXPECT_NEAR(d.pool->SpeedFactor(), (d.Y() + 2) / 2, 1e-5f);
    EXPECT_TRUE(d.rig.physics->IsInObleck());
    EXPECT_EQ(d.rig.physics->DrownSpeed(), d.pool->DrownSpeed());
    // Solid pauses the drowning with its speed; liquid again resumes it.
    d.pool->_isSolid = true;
    const float held = d.Y();
    d.rig.Frames(10);
    EXPECT_EQ(d.Y(), held);
    EXPECT_FLOAT_EQ(d.pool->DrownSpeed(), -1.6f);
    EXPECT_FALSE(d.pool->ExitJump()) << "false in frames without the drowning step";
    d.pool->_isSolid = false;
    d.rig.Frames(1);
    EXPECT_LT(d.Y(), held);
}

TEST(OobleckDrowning, ATapAddsItsChangeForASixtiethWhateverTheFrameTime) {
    struct Case {
        const char* name;
        double dt;
    };
    // Scaled by this frame's time, a tap at 240 fps would lift a quarter as much and never get out.
    const Case cases[] = {{"60 fps", 1.0 / 60}, {"240 fps", 1.0 / 240}, {"800 fps", 1.0 / 800}, {"20 fps", 1.0 / 20}};
    for (const auto& c : cases) {
        Drowning d;
        // Lets the drowning start first, so the speed written next is not overwritten by that
        // start.
        d.rig.Frames(1);
        d.pool->_drownSpeed = -1.0f;
        d.Tap(c.dt);
        // The sinking scales with the frame and the tap does not. From -1, a 20 fps frame gives -1
        // - 0.06 + 0.75 = -0.31 and an 800 fps frame -1 - 0.0015 + 0.75 = -0.2515.
        const float expected = -1.0f - 1.2f * static_cast<float>(c.dt) + 45.0f / 60;
        EXPECT_NEAR(d.pool->DrownSpeed(), expected, 1e-5f) << c.name;
        EXPECT_EQ(d.drownJumps, 1) << c.name;
    }
    // Taps lift the character out: at 800 fps, tapping ten times a second reaches the exit jump.
    Drowning d(1.2f);
    // A tap on one frame in 80 is one in 0.1 s. The loop allows 3 s for the climb from 1.2 deep
    // and stops at the first frame with ExitJump, which holds for the latest drowning step alone.
    for (int i = 0; i < 800 * 3 && !d.pool->ExitJump(); ++i) {
        if (i % 80 == 0) d.Tap(1.0 / 800);
        else d.rig.scene.Frame(1.0 / 800);
    }
    EXPECT_TRUE(d.pool->ExitJump());
    EXPECT_TRUE(d.rig.physics->IsObleckExitJump());
}

TEST(OobleckDrowning, AnUncontrollablePoolIgnoresTapsAndTheTimeScaleZeroStillTaps) {
    Drowning d;
    d.rig.Frames(1);
    d.pool->controllable = false;
    const float before = d.pool->DrownSpeed();
    // The input is given as in other tests, but neither the event nor the gain in speed follows.
    // The sinking goes on as usual.
    d.Tap(PlayerRig::kDt);
    EXPECT_EQ(d.drownJumps, 0);
    EXPECT_FLOAT_EQ(d.pool->DrownSpeed(), before - 1.2f * PlayerRig::kDt) << "only the sinking";
    d.pool->controllable = true;
    // Scaled time gives a frame of zero length, so sinking and movement stop. The tap's gain uses
    // a fixed sixtieth and does not depend on that length.
    d.rig.scene.GetTime().timeScale = 0;
    const float y = d.Y();
    d.Tap(PlayerRig::kDt);
    EXPECT_EQ(d.drownJumps, 1) << "a tap with the game frozen still counts";
    EXPECT_EQ(d.Y(), y) << "but nothing moves";
    d.rig.scene.GetTime().timeScale = 1;
}

// The limit itself counts as near enough: 0.3 passes and 0.31 does not. A negative depth puts the
// character above the top, which passes too.
TEST(OobleckDrowning, ExitJumpIsWithinThreeTenthsOfTheTop) {
    struct Case {
        float depth;
        bool exit;
    };
    const Case cases[] = {{0.29f, true}, {0.3f, true}, {0.31f, false}, {-0.2f, true}};
    for (const auto& c : cases) {
        Drowning d;
        d.rig.Frames(1);
        // No speed, and below no time either, so the depth written next is the very depth the step
        // judges.
        d.pool->_drownSpeed = 0;
        d.rig.scene.GetTime().timeScale = 0;  // the step runs, the character stays put
        d.rig.body->SetLocalPosition({0, -c.depth, 15});
        d.rig.Frames(1);
        EXPECT_EQ(d.pool->ExitJump(), c.exit) << c.depth;
        d.rig.scene.GetTime().timeScale = 1;
    }
}

TEST(OobleckDrowning, TheBottomFailsOnlyAPlayedLevelAndTheTutorialHoldsAtTheCentre) {
    struct Case {
        const char* name;
        UIManager::State state;
        bool tutorialDeep;
        UIManager::State end;
    };
    const Case cases[] = {
        {"in play", UIManager::State::Process, false, UIManager::State::Fail},
        {"already won: the melt does not undo it", UIManager::State::Win, false, UIManager::State::Win},
        {"first tutorial", UIManager::State::Process, true, UIManager::State::Process},
    };
    for (const auto& c : cases) {
        const std::string tracePath = ::testing::TempDir() + "/drown_trace.jsonl";
        ASSERT_EQ(Trace::Open(tracePath), "");
        // Starts 0.1 above the bottom at -2. From rest at 1.2 a second squared that takes about
        // 0.4 s, well within the 3 s the test runs.
        Drowning d(1.9f);
        d.pool->tutorialDeep = c.tutorialDeep;
        d.rig.ui->SetCurentState(c.state);
        d.rig.Seconds(3);
        // Closed before it is read, so the lines written during the run are in the file.
        ASSERT_EQ(Trace::Close(), "");
        const std::string trace = ReadAll(tracePath);
        std::remove(tracePath.c_str());
        EXPECT_EQ(d.rig.ui->CurentState(), c.end) << c.name;
        const bool failed = c.end == UIManager::State::Fail;
        EXPECT_EQ(trace.find(R"("cause": "drown")") != std::string::npos, failed) << c.name << "\n" << trace;
        // The tutorial pool holds the character at its centre, y = -1. This one starts below that
        // at -1.9, so it is lifted to the centre, and the end event repeats while it rests there.
        if (c.tutorialDeep) {
            EXPECT_NEAR(d.Y(), -1, 1e-5f) << "held at the centre";
            EXPECT_GT(d.tutorialEnds, 100) << "told every frame it rests there";
            EXPECT_EQ(d.pool->_playerBody.Get(), d.rig.jump);
            // The tutorial keeps its record of the character, so the checks on letting go at the
            // bottom do not apply to it.
            continue;
        }
        EXPECT_FALSE(d.pool->_playerBody) << c.name << ": the pool forgets the character at the bottom";
        EXPECT_EQ(d.changes, std::vector<bool>({true, false})) << c.name;
        EXPECT_LE(d.Y(), -2 + 1e-5f);
    }
}

// The effect follows the character along the pool up to half the length less 1.5. A length of 10
// gives 3.5, so 4.5 becomes 3.5. A length of 3 gives 0, and a length of 2 would give -0.5, which
// has to count as 0.
TEST(OobleckPool, EffectsStayOneAndAHalfFromTheEndsAndAShortPoolPutsThemInTheMiddle) {
    struct Case {
        const char* name;
        float length, along;  // the character's distance from the pool's centre
        float expectedAlong;
    };
    const Case cases[] = {
        {"middle", 10, 1, 1},
        {"half a unit from the far end", 10, 4.5f, 3.5f},
        {"half a unit from the near end", 10, -4.5f, -3.5f},
        {"exactly three long: no range left", 3, 1, 0},
        {"two long: the raw limit would be negative", 2, 0.8f, 0},
    };
    ShippedEffects effects;
    for (const auto& c : cases) {
        PlayerRig rig({.road = {}});
        // Ten seconds, so the pool is still solid while the crack is looked up.
        rig.data.obleckSolidTimeSimple = 10;
        auto& pool = AddTriggerPool(rig, 15, {4, 2, c.length});
        pool._crackPartsTemplate = effects.crack;
        pool._drownClickPartsTemplate = effects.drownClick;
        rig.scene.RunFirstEnabled();
        rig.body->SetLocalPosition({0, 1, 15 + c.along});
        for (int i = 0; i < 60 && !pool.IsSolid(); ++i) rig.Frames(1);
        ASSERT_TRUE(pool.IsSolid()) << c.name;
        SceneObject& surface = pool._fluid->Object();
        SceneObject* crack = surface.FindChild("Crack");
        ASSERT_NE(crack, nullptr) << c.name;
        EXPECT_NEAR(crack->WorldPosition().z, 15 + c.expectedAlong, 1e-4f) << c.name;
        // In the surface's local units the top is at 0.5, so the crack lies just above it and is
        // not hidden in the surface.
        EXPECT_NEAR(crack->LocalPosition().y, 0.51f, 1e-6f) << c.name;
        EXPECT_EQ(crack->LocalPosition().x, 0.0f) << c.name;
    }
}

TEST(OobleckPool, APlainLandingShrinksTheCrackAndASnatchKeepsIt) {
    ShippedEffects effects;
    for (const bool snatch : {false, true}) {
        PlayerRig rig({.road = {}});
        auto& pool = AddTriggerPool(rig, 15, {4, 2, 10});
        pool._crackPartsTemplate = effects.crack;
        rig.scene.RunFirstEnabled();
        // An untouched instance of the same template, to compare against. It shows what the pool
        // changed without the test repeating the numbers in the shipped file.
        SceneObject& reference = Content::Current().Instantiate(*effects.crack, rig.scene);
        const auto* original = reference.GetComponent<ParticleEffect>();
        rig.body->SetLocalPosition({0, 1, 15});
        if (snatch) rig.physics->ToggleSnatchState(true);
        for (int i = 0; i < 60 && !pool.IsSolid(); ++i) rig.Frames(1);
        SceneObject* crack = pool._fluid->Object().FindChild("Crack");
        ASSERT_NE(crack, nullptr);
        const auto* effect = crack->GetComponent<ParticleEffect>();
        // The authored values reduced to plain numbers at time zero. A plain landing is expected
        // to replace them with constants: half the lifetime and three quarters of the size.
        const float lifetime = original->StartLifetime().AtTimeZero();
        const float size = original->StartSize().AtTimeZero();
        if (snatch) {
            EXPECT_EQ(effect->StartLifetime(), original->StartLifetime());
            EXPECT_EQ(effect->StartSize(), original->StartSize());
        } else {
            EXPECT_EQ(effect->StartLifetime(), ParticleValue::Constant(lifetime * 0.5f));
            EXPECT_EQ(effect->StartSize(), ParticleValue::Constant(size * 0.75f));
        }
        EXPECT_EQ(crack->LocalScale(), glm::vec3(1));
        // Taken while the crack exists. After its duration the raw pointer would dangle, but the
        // Ref can still be asked.
        const Ref<SceneObject> alive(crack);
        rig.Seconds(effect->Duration() + 0.1);
        EXPECT_FALSE(alive) << "destroyed after its duration";
    }
}

TEST(OobleckDrowning, ATapSplashesInTheFluidsColourAndFlashesTheRimFromFullBrightness) {
    ShippedEffects effects;
    Drowning d;
    d.pool->_drownClickPartsTemplate = effects.drownClick;
    // Set by hand because the rig's pool comes without a splash template. The rim settings below
    // are picked so that their effect is easy to tell from the authored colour.
    d.pool->_rimAnimIntensity = 2;
    d.pool->_rimAnimColor = {0.2f, 0.3f, 0.4f, 0.5f};
    Material& material = *d.pool->_fluid->Material();
    // Changed on the surface's own material before the tap, so the splash has to read the colour
    // of that moment and not the one the pool started with.
    material.SetColor("_BaseColor", {0.1f, 0.6f, 0.3f, 0.9f});
    d.rig.Frames(1);
    d.Tap(PlayerRig::kDt);
    ASSERT_EQ(d.pool->_fluid->Object().ChildCount(), 1u) << "the splash, on the surface";
    SceneObject* splash = &d.pool->_fluid->Object().Child(0);
    // Covers the splash's children too: an effect below its root that kept its authored colour
    // would fail here.
    for (const ParticleEffect* effect : ParticleEffect::InHierarchy(*splash)) {
        EXPECT_EQ(effect->StartColor(), ParticleColor::Constant({0.1f, 0.6f, 0.3f, 0.9f}));
    }
    EXPECT_NEAR(splash->LocalPosition().y, 0.51f, 1e-6f);
    d.rig.Frames(10);
    // The flash raises _RimMin from 0 to 1, and a low value means a bright rim. Ten frames in, it
    // must be past 0.3 for the restart below to show as a drop.
    const float midRim = material.GetFloat("_RimMin");
    EXPECT_GT(midRim, 0.3f);
    d.Tap(PlayerRig::kDt);
    // Restarted from 0: after one frame of the new flash the rim is brighter than the old one was.
    EXPECT_LT(material.GetFloat("_RimMin"), midRim);
    const glm::vec4 rim = material.GetColor("_RimColor");
    // Two stops are a factor of 4, so the flash starts at 0.2 * 4 = 0.8. One frame later it has
    // faded slightly, and 0.6 leaves room for that.
    EXPECT_GT(rim.x, 0.2f * 3.0f) << "near 2 stops above the authored colour";
    EXPECT_EQ(rim.w, 1.0f);
    // Longer than the flash lasts, so both values have reached their ends: _RimMin at 1 and the
    // colour at its authored 0.2.
    d.rig.Seconds(0.6);
    EXPECT_NEAR(material.GetFloat("_RimMin"), 1, 1e-5f);
    EXPECT_NEAR(material.GetColor("_RimColor").x, 0.2f, 1e-5f) << "back to the authored colour";
}

}  // namespace
}  // namespace oob
