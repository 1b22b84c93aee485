// The shipped character's clips: every clip the player controller names is there, loops where it is
// played as a loop, has keys enough to move, turns the bones that make it read, and a loop ends where it
// starts so that it wraps without a jump.
#include <gtest/gtest.h>

#include <set>

#include "CharacterPose.h"

namespace oob {
namespace {

// Measures how far a bone strays from its rest rotation over a clip's rotation keys. Between unit
// quaternions the angle is twice the arccosine of their dot product, so a dot of 0.9848 gives 2 x
// 10 = 20 degrees. The absolute value is needed because q and -q are the same rotation, and the
// cap at 1 keeps rounding from making acos return NaN. A bone without rotation keys in the clip
// gives 0.
float MaxTurnDegrees(const CharacterModel& model, const AnimationClip& clip, int bone) {
    float most = 0;
    for (const BoneChannels& channel : clip.channels)
        if (channel.bone == bone)
            for (const glm::quat& q : channel.rotation.values)
                most = std::max(
                    most,
                    glm::degrees(
                        2.0f * std::acos(std::min(
                                   1.0f, std::abs(glm::dot(q, model.Bones()[std::size_t(bone)].rotation))))));
    return most;
}

TEST(CharacterClips, EachClipLoopsAsPlayedHasKeysAndTurnsItsBones) {
    struct Case {
        const char* name;
        bool loop;
        std::vector<const char*> bones;  // each turned by at least 20 degrees at some key
    };
    // The table must match the file both ways: a row without a clip fails at the lookup, and a
    // clip without a row fails in the last loop. A new clip therefore needs a row here.
    const Case cases[] = {
        {"Idle", true, {"UpperArm.L", "UpperArm.R"}},
        {"IdleLookAround", true, {"Head", "LowerArm.L"}},
        {"WinCheer", true, {"UpperArm.L", "UpperArm.R", "UpperLeg.L", "LowerLeg.R"}},
        {"WinDance", true, {"UpperArm.L", "UpperArm.R", "Hips", "LowerLeg.L"}},
        {"Run", true, {"UpperLeg.L", "UpperLeg.R", "LowerLeg.L", "UpperArm.L", "UpperArm.R", "LowerArm.L"}},
        {"Fall", true, {"UpperArm.L", "UpperArm.R", "LowerArm.L", "UpperLeg.L", "UpperLeg.R"}},
        {"Drown", true, {"UpperArm.L", "UpperArm.R", "Head", "UpperLeg.L", "UpperLeg.R"}},
        {"DrownArmsDown", true, {"UpperArm.L", "UpperArm.R", "UpperLeg.L"}},
        {"DrownArmsUp1", false, {"UpperArm.L", "UpperArm.R", "Head"}},
        {"DrownArmsUp2", false, {"UpperArm.L", "UpperArm.R", "UpperLeg.L"}},
        {"Land", false, {"UpperLeg.L", "UpperLeg.R", "LowerLeg.L", "LowerLeg.R", "Spine"}},
        {"JumpStart1", false, {"UpperLeg.R", "LowerLeg.R", "UpperArm.L", "UpperArm.R"}},
        {"JumpStart2", false, {"UpperLeg.R", "LowerLeg.R", "UpperArm.L", "UpperArm.R"}},
        {"JumpStart1Mirror", false, {"UpperLeg.L", "LowerLeg.L", "UpperArm.L", "UpperArm.R"}},
        {"JumpStart2Mirror", false, {"UpperLeg.L", "LowerLeg.L", "UpperArm.L", "UpperArm.R"}},
        {"DashPose1", true, {"UpperArm.L", "UpperArm.R", "Spine", "Head"}},
        {"DashPose2", true, {"UpperLeg.L", "UpperLeg.R", "LowerLeg.L", "UpperArm.L"}},
    };
    auto model = test::ShippedCharacter();
    ASSERT_TRUE(model);
    std::set<std::string> named;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        named.insert(c.name);
        const AnimationClip* clip = model->FindClip(c.name);
        // A missing clip ends the whole test, since the checks below read through the pointer;
        // later rows are then not looked at.
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->looping, c.loop);
        EXPECT_GT(clip->duration, 0.2f);
        ASSERT_FALSE(clip->channels.empty());
        bool movesTheHips = false;
        for (const BoneChannels& channel : clip->channels) {
            // A channel may leave rotation or translation without keys, so an empty track is
            // passed over, while one with one to seven keys fails.
            for (const auto* keys : {&channel.rotation.times, &channel.translation.times}) {
                if (!keys->empty()) {
                    EXPECT_GE(keys->size(), 8u) << model->Bones()[std::size_t(channel.bone)].name;
                }
            }
            // Bone 0 is the root of the skeleton. One channel with translation keys for it is
            // enough; whether their values differ is not measured.
            movesTheHips = movesTheHips || (channel.bone == 0 && !channel.translation.Empty());
            if (c.loop) {
                if (!channel.rotation.Empty()) {
                    // A dot of -1 is as good as 1, for both mean the same rotation. The tolerance
                    // lets the two ends differ by about half a degree: 2 x acos(0.99999) is 0.51
                    // degrees.
                    EXPECT_NEAR(
                        std::abs(glm::dot(channel.rotation.values.front(), channel.rotation.values.back())),
                        1.0f, 1e-5f);
                }
                if (!channel.translation.Empty()) {
                    EXPECT_LT(
                        glm::distance(channel.translation.values.front(), channel.translation.values.back()),
                        1e-5f);
                }
            }
        }
        EXPECT_TRUE(movesTheHips);
        for (const char* bone : c.bones) {
            SCOPED_TRACE(bone);
            const int index = model->BoneIndex(bone);
            ASSERT_GE(index, 0);
            EXPECT_GE(MaxTurnDegrees(*model, *clip, index), 20.0f);
        }
    }
    for (const AnimationClip& clip : model->Clips()) EXPECT_TRUE(named.count(clip.name)) << clip.name;
}

TEST(CharacterClips, AMirroredJumpStartIsItsOriginalSideForSide) {
    auto model = test::ShippedCharacter();
    ASSERT_TRUE(model);
    for (const char* name : {"JumpStart1", "JumpStart2"}) {
        SCOPED_TRACE(name);
        const AnimationClip* plain = model->FindClip(name);
        const AnimationClip* mirror = model->FindClip(std::string(name) + "Mirror");
        ASSERT_TRUE(plain && mirror);
        for (const char* side : {"UpperLeg", "LowerLeg", "UpperArm"}) {
            const int left = model->BoneIndex(std::string(side) + ".L");
            const int right = model->BoneIndex(std::string(side) + ".R");
            // Mirroring swaps sides but keeps the size of a turn, so a left bone that peaks at 60
            // degrees in the plain clip needs a right one within 59.5 to 60.5 in the mirror.
            // Directions are not compared.
            EXPECT_NEAR(MaxTurnDegrees(*model, *plain, left), MaxTurnDegrees(*model, *mirror, right), 0.5f)
                << side;
            // Checked the other way too, or a mirror with just one side swapped would pass.
            EXPECT_NEAR(MaxTurnDegrees(*model, *plain, right), MaxTurnDegrees(*model, *mirror, left), 0.5f)
                << side;
        }
    }
}

}  // namespace
}  // namespace oob
