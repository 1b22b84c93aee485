// The animation player: keys sampled between (linear, and spherical for rotations), looping and clamped
// clips, fixed-speed cross-fades, the same clip continuing, end-of-clip events and the overall speed, on
// the shipped character with small clips of known values added.
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "CharacterPose.h"
#include "platform/anim/AnimationPlayer.h"
#include "platform/anim/Skeleton.h"
#include "platform/core/Scene.h"

namespace oob {
namespace {

// Checks clip sampling on its own first, then playback on a real skeleton. The fixture adds three
// small clips that turn the head at a constant rate, so an expected angle follows from the clip
// time by simple arithmetic. A test calls Play, moves time on with Advance, then reads the states'
// times and weights or the head bone's rotation. Tests with a table of fades or events build a new
// scene for each case, sharing the model, so that no earlier state takes part in the blend.
float AngleDegrees(const glm::quat& a, const glm::quat& b) {
    // The dot product of two unit quaternions is the cosine of half the angle between them: 160
    // degrees apart gives cos 80, and doubling restores 160. The absolute value treats q and -q as
    // the same turn, and the min keeps rounding just above 1 from making acos return NaN.
    return glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(a, b)))));
}

TEST(AnimationClipSampling, TranslationsAreLinearBetweenKeysAndHeldOutside) {
    KeyTrack<glm::vec3> track{{0.0f, 0.5f, 1.0f}, {{0, 0, 0}, {2, 0, 0}, {2, 4, 0}}};
    const struct {
        float t;
        glm::vec3 expected;
    } cases[] = {{-1.0f, {0, 0, 0}},  {0.0f, {0, 0, 0}}, {0.25f, {1, 0, 0}}, {0.5f, {2, 0, 0}},
                 {0.625f, {2, 1, 0}}, {1.0f, {2, 4, 0}}, {3.0f, {2, 4, 0}}};
    // Time 0.625 is a quarter of the way from the key at 0.5 to the one at 1.0, so y is a quarter
    // of 4. Times -1 and 3 lie outside the keys and give the first and last value.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_TRUE(glm::all(glm::epsilonEqual(AnimationClip::SampleTrack(track, c.t), c.expected, 1e-5f)));
    }
}

TEST(AnimationClipSampling, RotationsTurnAtAnEvenRateTheShortWayRound) {
    const glm::vec3 up(0, 1, 0);
    const glm::quat start(1, 0, 0, 0), end = glm::angleAxis(glm::radians(160.0f), up);
    // The second key written with the opposite sign is the same turn; the sampler must not go the long way.
    for (const glm::quat last : {end, -end}) {
        // The keys are 2 s apart, so fraction f is sampled at 2f: f = 0.25 means 0.5 s and 40
        // degrees, where a normalised lerp would give about 34.5.
        KeyTrack<glm::quat> track{{0.0f, 2.0f}, {start, last}};
        for (float f : {0.0f, 0.1f, 0.25f, 0.5f, 0.8f, 1.0f}) {
            SCOPED_TRACE(f);
            const glm::quat q = AnimationClip::SampleTrack(track, 2.0f * f);
            // A plain normalised lerp would be off by several degrees away from the middle.
            EXPECT_NEAR(AngleDegrees(q, glm::angleAxis(glm::radians(160.0f * f), up)), 0.0f, 0.05f);
        }
    }
}

class AnimationPlayerTest : public ::testing::Test {
protected:
    // The setup is here and not in a constructor because ASSERT_TRUE returns from the function,
    // which a constructor does not allow. A failure here also keeps the test body from running.
    void SetUp() override {
        auto shipped = test::ShippedCharacter();
        ASSERT_TRUE(shipped);
        // The clips are added to a copy, so the loaded character itself gains none.
        model = std::make_shared<CharacterModel>(*shipped);
        head = model->BoneIndex("Head");
        rest = model->Bones()[std::size_t(head)].rotation;
        // Head turn per second of clip time: Loop 40 degrees, Once 160, Other -60. The opposite
        // sign of Other makes a blend with Loop easy to tell from either clip.
        model->AddClip(Nod("Loop", true, 1.0f, 40));
        model->AddClip(Nod("Once", false, 0.5f, 80));
        model->AddClip(Nod("Other", true, 1.0f, -60));
        auto& holder = scene.CreateObject("Model");
        skeleton = &holder.AddComponent<Skeleton>();
        // The character is set before Build, which makes the bones that the player writes to. The
        // player is then added to the same object, and the fixture gives it no other link to the
        // skeleton.
        skeleton->character = model;
        skeleton->Build();
        player = &holder.AddComponent<AnimationPlayer>();
        player->OnClipStarted.Add([this](const std::string& name) { started.push_back(name); });
    }

    // The head turned about its own x from 0 to `degrees` over the clip, in two halves.
    AnimationClip Nod(const char* name, bool loop, float duration, float degrees) {
        AnimationClip clip;
        clip.name = name;
        clip.looping = loop;
        clip.duration = duration;
        BoneChannels channels;
        channels.bone = head;
        // Three evenly spaced keys. For Loop they are 0, 20 and 40 degrees at 0, 0.5 and 1 s. The
        // middle key keeps each step small and leaves the rate constant.
        for (int k = 0; k < 3; ++k) {
            channels.rotation.times.push_back(duration * float(k) / 2);
            channels.rotation.values.push_back(
                rest * glm::angleAxis(glm::radians(degrees * float(k) / 2), glm::vec3(1, 0, 0)));
        }
        clip.channels.push_back(channels);
        return clip;
    }
    // How far the head bone is turned from rest, as the skeleton's object shows it.
    float HeadTurn() const {
        // The angle has no sign: Other at -15 degrees reads as 15.
        return AngleDegrees(skeleton->Bones()[std::size_t(head)]->LocalRotation(), rest);
    }
    // Advances in whole steps, so a length that is not a multiple of the step is overshot by less
    // than one step. The 1e-4 margin stops accumulated rounding from adding an extra step at the
    // end.
    void Run(float seconds, float step = 1.0f / 60) {
        for (float t = 0; t < seconds - 1e-4f; t += step) player->Advance(step);
    }

    Scene scene;
    std::shared_ptr<CharacterModel> model;
    // These two point at components held by the scene's object and are usable only as long as the
    // scene lives.
    Skeleton* skeleton = nullptr;
    AnimationPlayer* player = nullptr;
    int head = -1;
    glm::quat rest;
    std::vector<std::string> started;
};

TEST_F(AnimationPlayerTest, WritesTheSampledPoseToTheSkeletonsBones) {
    player->Play("Loop", 0);
    // 0.25 s at 40 degrees per second is 10 degrees; the next 0.5 s brings it to 30.
    player->Advance(0.25f);
    EXPECT_NEAR(HeadTurn(), 10.0f, 0.05f);
    player->Advance(0.5f);
    EXPECT_NEAR(HeadTurn(), 30.0f, 0.05f);
    // Bones the clip leaves alone stay at rest.
    const int hand = model->BoneIndex("Hand.L");
    EXPECT_NEAR(AngleDegrees(skeleton->Bones()[std::size_t(hand)]->LocalRotation(),
                             model->Bones()[std::size_t(hand)].rotation),
                0.0f, 1e-3f);
}

TEST_F(AnimationPlayerTest, LoopingClipsWrapAndClampedOnesHoldTheirLastKey) {
    AnimationState* loop = player->Play("Loop", 0);
    ASSERT_TRUE(loop);
    player->Advance(0.75f);
    // 0.75 + 0.5 = 1.25 s, which wraps to 0.25 in a clip of 1 s.
    player->Advance(0.5f);
    EXPECT_NEAR(loop->Time(), 0.25f, 1e-4f);
    EXPECT_FALSE(loop->Ended());

    // With no fade the old clip leaves the blend, so the loop pointer is not read after this.
    AnimationState* once = player->Play("Once", 0);
    ASSERT_TRUE(once);
    Run(1.2f);
    EXPECT_FLOAT_EQ(once->Time(), 0.5f);
    EXPECT_TRUE(once->Ended());
    EXPECT_NEAR(HeadTurn(), 80.0f, 0.05f);
}

TEST_F(AnimationPlayerTest, CrossFadesAtAFixedSpeed) {
    struct Case {
        float fade;
        float after;
        float oldWeight, newWeight;
    };
    // The new weight is the time since the request divided by the fade, held at 1: 0.1 / 0.4 =
    // 0.25, while 0.5 / 0.4 ends at 1. The old weight is the remainder.
    const Case cases[] = {
        {0.0f, 0.05f, 0.0f, 1.0f},  // no fade: the new clip at once
        {0.4f, 0.1f, 0.75f, 0.25f}, {0.4f, 0.2f, 0.5f, 0.5f}, {0.4f, 0.3f, 0.25f, 0.75f},
        {2.0f, 1.0f, 0.5f, 0.5f},   {0.4f, 0.5f, 0.0f, 1.0f},  // done: the old clip has left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fade " << c.fade << " after " << c.after);
        Scene fresh;
        auto& holder = fresh.CreateObject("Model");
        auto& s = holder.AddComponent<Skeleton>();
        s.character = model;
        s.Build();
        auto& p = holder.AddComponent<AnimationPlayer>();
        p.Play("Loop", 0);
        p.Advance(0.1f);
        p.Play("Other", c.fade);
        // Rounds to the nearest step count, because a quotient such as 0.3 / 0.05 may fall just
        // below 6 in floating point and plain truncation would lose a step.
        for (int i = 0; i < int(std::lround(c.after / 0.05f)); ++i) p.Advance(0.05f);
        // Both start at 0 so that a clip whose state has been removed counts as weight 0.
        float oldWeight = 0, newWeight = 0;
        for (const auto& state : p.States())
            (state->Clip().name == "Loop" ? oldWeight : newWeight) = state->Weight();
        EXPECT_NEAR(oldWeight, c.oldWeight, 1e-4f);
        EXPECT_NEAR(newWeight, c.newWeight, 1e-4f);
        if (c.oldWeight == 0) {
            EXPECT_EQ(p.States().size(), 1u);
        }
    }
}

TEST_F(AnimationPlayerTest, TheBlendLiesBetweenTheTwoClipsPoses) {
    player->Play("Loop", 0);
    player->Advance(0.5f);
    player->Play("Other", 1.0f);
    player->Advance(0.25f);
    // Loop at 0.75 s (+30 degrees) weighs 0.75, Other at 0.25 s (-15 degrees) 0.25: about +18.75.
    EXPECT_NEAR(HeadTurn(), 18.75f, 0.3f);
}

TEST_F(AnimationPlayerTest, RequestingThePlayingClipContinuesIt) {
    AnimationState* first = player->Play("Loop", 0.1f);
    player->Advance(0.3f);
    AnimationState* again = player->Play("Loop", 0.1f);
    EXPECT_EQ(again, first);
    EXPECT_NEAR(again->Time(), 0.3f, 1e-5f);
    // A clip fading out that is asked for again comes back where it is.
    player->Play("Other", 0.4f);
    player->Advance(0.1f);
    // Loop is a quarter of the way through its fade-out here, so its state still exists and can be
    // returned. Its time is 0.4 because a clip goes on running while it fades out.
    EXPECT_EQ(player->Play("Loop", 0.4f), first);
    EXPECT_NEAR(first->Time(), 0.4f, 1e-5f);
    // Neither continuing a clip nor bringing back a fading one counts as a start.
    EXPECT_EQ(started, (std::vector<std::string>{"Loop", "Other"}));
}

TEST_F(AnimationPlayerTest, AClampedClipThatEndedStartsAgainWhenAskedFor) {
    AnimationState* once = player->Play("Once", 0);
    Run(0.6f);
    ASSERT_TRUE(once->Ended());
    // The fade is longer than the 0.1 s advanced next, so the ended state is still in the blend
    // when Once is asked for again. It would be the one to reuse, which the pointer comparison
    // below rules out.
    player->Play("Loop", 0.5f);
    player->Advance(0.1f);
    AnimationState* again = player->Play("Once", 0.1f);
    ASSERT_TRUE(again);
    EXPECT_NE(again, once);
    EXPECT_FLOAT_EQ(again->Time(), 0.0f);
    EXPECT_FALSE(again->Ended());
    EXPECT_EQ(started, (std::vector<std::string>{"Once", "Loop", "Once"}));
}

TEST_F(AnimationPlayerTest, EndOfClipEventsOncePerLoopAndOnceAtTheEnd) {
    struct Case {
        const char* clip;
        float seconds;
        int events;
    };
    // Loop ends at 1, 2 and 3 s, so 3.5 s gives three events; Once ends at 0.5 s and then holds.
    // The lengths stay clear of the ends, so a rounding error in the steps cannot change a count.
    const Case cases[] = {{"Loop", 0.9f, 0},  {"Loop", 1.05f, 1}, {"Loop", 3.5f, 3},
                          {"Once", 0.45f, 0}, {"Once", 0.55f, 1}, {"Once", 3.5f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clip << " for " << c.seconds << " s");
        Scene fresh;
        auto& holder = fresh.CreateObject("Model");
        auto& s = holder.AddComponent<Skeleton>();
        s.character = model;
        s.Build();
        auto& p = holder.AddComponent<AnimationPlayer>();
        int events = 0;
        // The handler belongs to the state that Play returned, not to the player, so it must be
        // attached after each start.
        p.Play(c.clip, 0.1f)->OnClipEnd.Add([&] { ++events; });
        for (float t = 0; t < c.seconds - 1e-4f; t += 1.0f / 60) p.Advance(1.0f / 60);
        EXPECT_EQ(events, c.events);
    }
}

TEST_F(AnimationPlayerTest, AnEndOfClipHandlerMayRequestTheNextClip) {
    // An idle queue: each end asks for the other clip.
    std::vector<std::string> order;
    // A named std::function lets the handler call it again through the reference, and its void
    // return is what ASSERT_TRUE inside needs. After the first call it runs from within Advance,
    // so Play changes the states while the player is updating them.
    std::function<void(const char*)> play = [&](const char* name) {
        order.push_back(name);
        AnimationState* state = player->Play(name, 0.1f);
        ASSERT_TRUE(state);
        const char* next = std::string(name) == "Once" ? "Loop" : "Once";
        // next is captured by value because the local is gone when the event fires; it points to a
        // string literal, which is not.
        state->OnClipEnd.Add([&play, next] { play(next); });
    };
    play("Once");
    // Once ends at 0.5 s, leaving Loop about 0.05 s, too little for a third request.
    Run(0.55f);
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[1], "Loop");
    EXPECT_EQ(player->Current()->Clip().name, "Loop");
}

TEST_F(AnimationPlayerTest, SpeedScalesClipTimeZeroFreezesAndNegativeCountsAsZero) {
    struct Case {
        float speed;
        float expectedSpeed;
        float timeAfterHalfASecond;
    };
    const Case cases[] = {{1.0f, 1.0f, 0.5f},
                          {0.0f, 0.0f, 0.0f},
                          {-0.3f, 0.0f, 0.0f},
                          {1.5f, 1.5f, 0.75f},
                          {0.5f, 0.5f, 0.25f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        AnimationState* state = player->Play(c.speed == 1.0f ? "Loop" : "Other", 0);
        // From the second case on the clip is Other, and asking for it again continues it, so time
        // is measured from where the previous case left it.
        const float before = state->Time();
        player->SetSpeed(c.speed);
        EXPECT_FLOAT_EQ(player->Speed(), c.expectedSpeed);
        for (int i = 0; i < 10; ++i) player->Advance(0.05f);
        // Adding 1 before fmod undoes a wrap. In the last case the time goes from 0.75 to about 0,
        // and -0.75 + 1 gives the 0.25 that passed.
        EXPECT_NEAR(std::fmod(state->Time() - before + 1.0f, 1.0f), c.timeAfterHalfASecond, 1e-4f);
    }
}

TEST_F(AnimationPlayerTest, AFrozenCharacterStillFadesToANewClip) {
    player->Play("Loop", 0);
    player->SetSpeed(0);
    AnimationState* other = player->Play("Other", 0.2f);
    // The fade counts unscaled time: 0.25 s completes a fade of 0.2 s although the clip time stays
    // at 0.
    player->Advance(0.25f);
    EXPECT_FLOAT_EQ(other->Weight(), 1.0f);
    EXPECT_FLOAT_EQ(other->Time(), 0.0f);
    EXPECT_EQ(player->States().size(), 1u);
}

TEST_F(AnimationPlayerTest, AnUnknownClipPlaysNothing) {
    player->Play("Loop", 0);
    // The null result comes with no side effect: Loop stays current and no start is reported.
    EXPECT_EQ(player->Play("Moonwalk", 0.1f), nullptr);
    EXPECT_EQ(player->Current()->Clip().name, "Loop");
    EXPECT_EQ(started, (std::vector<std::string>{"Loop"}));
}

}  // namespace
}  // namespace oob
