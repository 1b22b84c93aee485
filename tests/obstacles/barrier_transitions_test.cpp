/*
 * Runs the barrier activator and the move, rotate and swing transitions in small scenes and checks
 * their motion against hand-worked timelines. The activator raises onTriggered once for a
 * qualifying body; transitions told to wait subscribe to that event, the others begin by
 * themselves. Tests build the scene, adjust fields, call RunFirstEnabled and then advance frames,
 * and that order matters because the transitions start from the fields as they stand at that call.
 * Positions and rotations are read back from the scene objects between frames.
 */
#include "obstacles/BarrierActivator.h"
#include "obstacles/BarrierAxis.h"
#include "obstacles/BarrierMoveTransition.h"
#include "obstacles/BarrierRotateTransition.h"
#include "obstacles/BarrierSwingTransition.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace oob {
namespace {

using namespace Quillfen::BarrierTransitions;

constexpr double kStep = Time::kFixedStep;  // one fixed step a frame

void Frames(Scene& scene, int count, double dt = kStep) {
    for (int i = 0; i < count; ++i) scene.Frame(dt);
}

// The angle between two rotations, degrees, whatever their sign.
float AngleBetween(glm::quat a, glm::quat b) {
    // The dot product of two unit quaternions is the cosine of half the angle between them, so a
    // 60 degree turn gives cos 30 = 0.866 and comes back as 60. The absolute value makes q and -q
    // count as the same rotation. The clamp keeps a rounding result just above 1 away from acos,
    // which would return NaN.
    const float d = std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))));
    return glm::degrees(2 * std::acos(d));
}

struct Visitor {
    SceneObject* object;
    Collider* collider;
};

// A collider entering the activator: with a rigid body tagged as given, or with none.
Visitor MakeVisitor(Scene& scene, const std::string& tag, bool withBody) {
    Scene::Build build(scene);
    auto& object = scene.CreateObject("visitor");
    object.SetTag(tag);
    if (withBody) object.AddComponent<RigidBody>().bodyType = BodyType::Kinematic;
    auto& collider = object.AddComponent<BoxCollider>();
    return {&object, &collider};
}

TEST(BarrierActivator, FiresOnceForTheFirstBodyTaggedPlayer) {
    struct Case {
        const char* name;
        const char* tag;
        bool withBody;
        bool fires;
    };
    const Case cases[] = {
        {"player body", "Player", true, true},
        {"other tag", "Untagged", true, false},
        {"tagged but no rigid body", "Player", false, false},
    };
    for (const Case& c : cases) {
        Scene scene;
        BarrierActivator* activator = nullptr;
        {
            Scene::Build build(scene);
            activator = &scene.CreateObject("activator").AddComponent<BarrierActivator>();
        }
        int fired = 0;
        activator->onTriggered.Add([&] { ++fired; });
        const Visitor visitor = MakeVisitor(scene, c.tag, c.withBody);
        activator->OnTriggerEnter(*visitor.collider);
        EXPECT_EQ(fired, c.fires ? 1 : 0) << c.name;
        EXPECT_EQ(activator->IsActive(), !c.fires) << c.name << ": armed unless it fired";
        // The same body again and a second player body: a spent activator stays quiet.
        activator->OnTriggerEnter(*visitor.collider);
        // In the two cases that did not fire above, this is the first qualifying body, so the
        // count reaches 1 in all three.
        activator->OnTriggerEnter(*MakeVisitor(scene, "Player", true).collider);
        EXPECT_EQ(fired, 1) << c.name << ": at most once, for the first qualifying body";
    }
}

// One scene holding a move, a rotate and a swing that share one activator. The activator is wired
// in either way and useActivator alone decides whether they wait for it. The scene owns the
// objects and the pointers only refer to them, so they are good for as long as this struct lives.
struct Barriers {
    Scene scene;
    BarrierActivator* activator = nullptr;
    BarrierMoveTransition* move = nullptr;
    BarrierRotateTransition* rotate = nullptr;
    BarrierSwingTransition* swing = nullptr;
    SceneObject* left = nullptr;
    SceneObject* right = nullptr;

    explicit Barriers(bool useActivator) {
        Scene::Build build(scene);
        activator = &scene.CreateObject("activator").AddComponent<BarrierActivator>();
        left = &scene.CreateObject("left");
        left->SetLocalPosition({-3, 0, 10});
        right = &scene.CreateObject("right");
        right->SetLocalPosition({3, 0, 10});
        auto& moved = scene.CreateObject("moved");
        // Midway between the ends at x = -3 and x = 3, so a move in either direction shows at
        // once.
        moved.SetLocalPosition({0, 0, 10});
        move = &moved.AddComponent<BarrierMoveTransition>();
        move->_transitionObject = &moved;
        move->_leftPoint = left;
        move->_rightPoint = right;
        move->_startOnLeftSide = true;
        move->_transitDuration = 0.5f;
        move->_pauseDuration = 0.3f;
        rotate = &scene.CreateObject("spinner").AddComponent<BarrierRotateTransition>();
        rotate->_speed = 2;
        swing = &scene.CreateObject("swing").AddComponent<BarrierSwingTransition>();
        swing->_axis = BarrierSwingTransition::RotationAxis::z;
        swing->_angle = 60;
        swing->_durationTo = 0.4f;
        swing->_durationFrom = 0.4f;
        move->_useActivator = rotate->_useActivator = swing->_useActivator = useActivator;
        move->_activator = rotate->_activator = swing->_activator = activator;
    }
    glm::vec3 MovedPosition() const { return move->Object().WorldPosition(); }
};

TEST(BarrierTransitions, WaitingForTheActivatorNothingMovesThenOneActivatorStartsAllThreeInOneStep) {
    Barriers b(true);
    b.scene.RunFirstEnabled();
    // At 0.02 s a step this is 0.6 s, longer than the whole 0.5 s move or a 0.4 s swing, so a
    // transition that did not wait would have left its place.
    Frames(b.scene, 30);
    EXPECT_EQ(b.MovedPosition(), glm::vec3(0, 0, 10));
    EXPECT_EQ(b.rotate->Object().LocalRotation(), glm::quat(1, 0, 0, 0));
    EXPECT_EQ(b.swing->Object().LocalRotation(), glm::quat(1, 0, 0, 0));
    EXPECT_EQ(b.rotate->CurentSpeed(), 0);
    EXPECT_EQ(b.activator->onTriggered.HandlerCount(), 3u);

    // Raised directly, without a collider, so this test does not depend on which bodies the
    // activator accepts.
    b.activator->onTriggered.Raise();
    Frames(b.scene, 1);
    EXPECT_NE(b.MovedPosition(), glm::vec3(0, 0, 10)) << "the move started";
    EXPECT_NEAR(AngleBetween(b.rotate->Object().LocalRotation(), glm::quat(1, 0, 0, 0)), 2, 1e-3) << "one step's spin";
    EXPECT_GT(AngleBetween(b.swing->Object().LocalRotation(), glm::quat(1, 0, 0, 0)), 0.1f) << "the swing started";
}

TEST(BarrierTransitions, WithoutAnActivatorTheMotionBeginsAtOnceAndDestroyedTransitionsUnsubscribe) {
    struct Case {
        const char* name;
        bool useActivator;
        bool setActivator;
    };
    // Either half missing is enough to start at once: the flag is off though an activator is set,
    // or the flag is on with nothing to wait for.
    const Case cases[] = {{"not asked to wait", false, true}, {"asked to wait, none set", true, false}};
    for (const Case& c : cases) {
        Barriers b(c.useActivator);
        if (!c.setActivator) b.move->_activator = b.rotate->_activator = b.swing->_activator = nullptr;
        b.scene.RunFirstEnabled();
        Frames(b.scene, 1);
        EXPECT_EQ(b.rotate->CurentSpeed(), 2) << c.name;
        EXPECT_NE(b.MovedPosition(), glm::vec3(0, 0, 10)) << c.name;
    }
    Barriers waiting(true);
    waiting.scene.RunFirstEnabled();
    // Two of the three subscribers go away before the event is raised. Their handlers must go with
    // them, or the raise below would call into destroyed components.
    waiting.move->Object().DestroyImmediate();
    waiting.rotate->Object().DestroyImmediate();
    EXPECT_EQ(waiting.activator->onTriggered.HandlerCount(), 1u) << "only the swing still waits";
    waiting.activator->onTriggered.Raise();
    Frames(waiting.scene, 5);
}

TEST(BarrierMoveTransition, HeadsLeftFirstThenShuttlesHoldingAfterEachMove) {
    Barriers b(false);
    b.scene.RunFirstEnabled();
    // 0.5 s move, 0.3 s hold: at the left at 0.5 s, still there at 0.75 s, at the right at 1.3 s, ...
    struct Probe {
        double at;
        float x;
    };
    // The moves end at 0.5, 1.3, 2.1 and 2.9 s, and the holds between them at 0.8, 1.6 and 2.4 s.
    // The first four probes sit 0.02 s after an arrival and 0.02 s before the following departure,
    // so they catch both a late move and a short hold.
    const Probe probes[] = {{0.52, -3}, {0.78, -3}, {1.32, 3}, {1.58, 3}, {2.12, -3}, {2.92, 3}};
    double now = 0;
    for (const Probe& p : probes) {
        // Rounded, not truncated: (0.78 - 0.52) / 0.02 may come out just under 13, and a lost
        // frame would shift each later probe.
        Frames(b.scene, static_cast<int>(std::lround((p.at - now) / kStep)));
        now = p.at;
        EXPECT_NEAR(b.MovedPosition().x, p.x, 1e-4) << "at " << p.at << " s";
    }
    EXPECT_EQ(b.move->LeftPosition(), glm::vec3(-3, 0, 10));
    // The ends were taken at start: moving a marker later changes nothing.
    b.left->SetLocalPosition({-10, 0, 10});
    // These 0.8 s run from 2.92 s to 3.72 s. The hold at the right ends at 3.2 s and the next move
    // to the left at 3.7 s, so a marker read again would have shown by now.
    Frames(b.scene, 40);
    EXPECT_EQ(b.move->LeftPosition(), glm::vec3(-3, 0, 10));
    EXPECT_GE(b.MovedPosition().x, -3.6f) << "InOutBack overshoots a little, never to the moved marker";
}

TEST(BarrierRotateTransition, TurnsByItsSpeedEveryFixedStepAboutItsLocalAxisInTheDirectionsSense) {
    struct Case {
        const char* name;
        BarrierRotateTransition::RotationAxis axis;
        BarrierRotateTransition::RotationDirection direction;
        glm::vec3 axisVector;
        float sign;
    };
    using A = BarrierRotateTransition::RotationAxis;
    using D = BarrierRotateTransition::RotationDirection;
    const Case cases[] = {
        {"y normal", A::y, D::Normal, {0, 1, 0}, 1},
        {"x inverse", A::x, D::Inverse, {1, 0, 0}, -1},
        {"z normal", A::z, D::Normal, {0, 0, 1}, 1},
    };
    for (const Case& c : cases) {
        Scene scene;
        BarrierRotateTransition* rotate = nullptr;
        SceneObject* target = nullptr;
        {
            Scene::Build build(scene);
            auto& holder = scene.CreateObject("holder");
            // The turned object is a child of the one with the component, so the test can tell
            // _transitionObject from the component's own object.
            target = &scene.CreateObject("arm", &holder);
            // A tilted start shows the turn is about the object's own axis.
            const glm::quat tilt = glm::angleAxis(glm::radians(30.0f), glm::vec3(1, 0, 1) / std::sqrt(2.0f));
            target->SetLocalRotation(tilt);
            rotate = &holder.AddComponent<BarrierRotateTransition>();
            rotate->_transitionObject = target;
            rotate->_speed = 1.5f;
            rotate->_axis = c.axis;
            rotate->_direction = c.direction;
        }
        const glm::quat start = target->LocalRotation();
        scene.RunFirstEnabled();
        // One second of frames at 60 Hz: 50 fixed steps of 0.02 s, so 75 degrees.
        Frames(scene, 60, 1.0 / 60);
        // Multiplying on the right turns about the object's own axis; with the factors swapped the
        // turn would be about the parent's axis, and the tilted start makes the two differ.
        const glm::quat expected = start * glm::angleAxis(glm::radians(c.sign * 75.0f), c.axisVector);
        EXPECT_LT(AngleBetween(target->LocalRotation(), expected), 0.05f) << c.name;
        EXPECT_EQ(rotate->Object().LocalRotation(), glm::quat(1, 0, 0, 0)) << c.name << ": the holder stays";
    }
}

// Adds a swing about y with equal times both ways and equal holds at both ends. Linear easing
// makes the angle proportional to the time, which the expected values rely on. Call it before
// RunFirstEnabled; the scene owns the result.
BarrierSwingTransition& MakeSwing(Scene& scene, float angle, float duration, float hold) {
    Scene::Build build(scene);
    auto& swing = scene.CreateObject("swing").AddComponent<BarrierSwingTransition>();
    swing._axis = BarrierSwingTransition::RotationAxis::y;
    swing._angle = angle;
    swing._durationTo = swing._durationFrom = duration;
    swing._pauseStart = swing._pauseEnd = hold;
    swing._easeTo = swing._easeFrom = Ease::Linear;
    return swing;
}

TEST(BarrierSwingTransition, SwingsOutTheShortWayHoldsAtBothEndsAndComesBackExactly) {
    Scene scene;
    // 270 degrees is the same orientation as -90, so the short way is a quarter turn. The timeline
    // is: out until 0.5 s, hold until 0.7 s, back until 1.2 s, hold until 1.4 s.
    BarrierSwingTransition& swing = MakeSwing(scene, 270, 0.5f, 0.2f);
    SceneObject& target = swing.Object();
    const glm::quat out = glm::angleAxis(glm::radians(270.0f), glm::vec3(0, 1, 0));
    scene.RunFirstEnabled();
    // 0.24 / 0.5 of 90 degrees is 43.2, which lies within the 2.5 allowed around 45. The long way
    // would already be at about 130 degrees.
    Frames(scene, 12);  // 0.24 s into the swing out: about halfway along the short way, -45 degrees
    EXPECT_LT(AngleBetween(target.LocalRotation(), glm::angleAxis(glm::radians(-45.0f), glm::vec3(0, 1, 0))), 2.5f)
        << "a quarter turn the other way, not three quarters";
    Frames(scene, 18);  // 0.6 s: holding at the end
    EXPECT_LT(AngleBetween(target.LocalRotation(), out), 0.01f);
    // The direction flips when a swing ends, not when the next one starts, so it already reads
    // false during the hold.
    EXPECT_FALSE(swing.MoveTo()) << "the next swing goes back";
    Frames(scene, 3);  // 0.66 s: still holding
    EXPECT_LT(AngleBetween(target.LocalRotation(), out), 0.01f);
    // 0.06 s into the return is 0.12 of the swing, about 11 degrees from the end and well over the
    // 1 degree asked for.
    Frames(scene, 5);  // 0.76 s: on the way back
    EXPECT_GT(AngleBetween(target.LocalRotation(), out), 1.0f);
    Frames(scene, 26);  // 1.28 s: back and holding at the start
    EXPECT_LT(AngleBetween(target.LocalRotation(), glm::quat(1, 0, 0, 0)), 0.01f);
    EXPECT_TRUE(swing.MoveTo());
}

TEST(BarrierSwingTransition, WithBothHoldsAtZeroItNeverRests) {
    Scene scene;
    // Frames of 1/64 s and swings of 16 of them: float time adds up exactly, so a rest cannot hide
    // in a last tiny step.
    BarrierSwingTransition& swing = MakeSwing(scene, 60, 0.25f, 0);
    scene.RunFirstEnabled();
    glm::quat last = swing.Object().LocalRotation();
    float widest = 0;
    // 96 frames are six swings of 16, three full round trips, so both turning points are crossed
    // several times. A swing covers 60 / 16 = 3.75 degrees a frame, while a resting frame would
    // show none.
    for (int i = 0; i < 96; ++i) {
        Frames(scene, 1, 1.0 / 64);
        const glm::quat now = swing.Object().LocalRotation();
        EXPECT_GT(AngleBetween(now, last), 1e-3f) << "frame " << i;
        widest = std::max(widest, AngleBetween(now, glm::quat(1, 0, 0, 0)));
        last = now;
    }
    EXPECT_NEAR(widest, 60, 0.5f) << "out to the full angle, and no further";
}

TEST(BarrierTransitions, ZeroDurationsAdvanceOncePerFrameAndNeverLoopWithinOne) {
    Barriers b(false);
    // With no time to use up, a routine that did not yield between moves would spin forever inside
    // one frame. Both the move and the swing are put in that position here.
    b.move->_transitDuration = b.move->_pauseDuration = 0;
    b.move->_startOnLeftSide = true;
    b.swing->_durationTo = b.swing->_durationFrom = b.swing->_pauseStart = b.swing->_pauseEnd = 0;
    b.scene.RunFirstEnabled();
    std::vector<float> xs;
    std::vector<bool> outs;
    for (int i = 0; i < 6; ++i) {
        Frames(b.scene, 1);  // returns: no loop inside the frame
        xs.push_back(b.MovedPosition().x);
        outs.push_back(b.swing->MoveTo());
    }
    EXPECT_FLOAT_EQ(xs[0], -3.0f) << "the left end first";
    for (std::size_t i = 1; i < xs.size(); ++i) {
        // The ends lie at -3 and 3, so arriving at the other end is the same as changing sign: -3,
        // 3, -3 and so on.
        EXPECT_FLOAT_EQ(xs[i], -xs[i - 1]) << "frame " << i << ": one move per frame, to the other end";
        EXPECT_NE(outs[i], outs[i - 1]) << "frame " << i << ": one swing per frame";
    }
    EXPECT_LE(b.scene.GetRoutines().RunningCount(), 2u) << "one pending routine per transition, none piling up";
}

TEST(BarrierTransitions, TimeScaleZeroHoldsMovesAndSwings) {
    Barriers b(false);
    b.scene.RunFirstEnabled();
    // 0.1 s in, both the 0.5 s move and the 0.4 s swing are under way, so standing still
    // afterwards cannot be mistaken for a hold.
    Frames(b.scene, 5);
    const glm::vec3 moved = b.MovedPosition();
    const glm::quat swung = b.swing->Object().LocalRotation();
    b.scene.GetTime().timeScale = 0;
    Frames(b.scene, 60);
    EXPECT_EQ(b.MovedPosition(), moved);
    EXPECT_EQ(b.swing->Object().LocalRotation(), swung);
}

}  // namespace
}  // namespace oob
