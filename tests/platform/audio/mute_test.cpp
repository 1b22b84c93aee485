// The master mute, heard through the loopback mix: every voice at once, and kept across a reopen.
#include <gtest/gtest.h>

#include "Signal.h"
#include "platform/audio/AudioSystem.h"

namespace oob {
namespace {

using test::Channel;
using test::Peak;
using test::Rms;
using test::Sine;

constexpr int kRate = AudioSystem::kLoopbackRate;
// A changed gain ramps over OpenAL Soft's next mixing block, and its limiter delays the mix a little.
constexpr std::size_t kSettle = 2048 + 256;

class MuteTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(_audio.OpenLoopback(), ""); }
    void TearDown() override {
        _audio.SetMuted(false);
        _audio.Close();
    }
    void PlaySine(double hertz, bool atListener) {
        const SourceId source = _audio.CreateSource();
        _audio.SetClip(source, _audio.AddClip("sine", Sine(hertz, 2.0)));
        if (!atListener) _audio.SetPosition(source, {3, 0, -2});
        _audio.SetLoop(source, true);
        _audio.Play(source);
    }
    std::vector<float> Left(double seconds) {
        return Channel(_audio.Render(static_cast<int>(seconds * kRate)), 0, kSettle);
    }

    AudioSystem& _audio = AudioSystem::Current();
};

TEST_F(MuteTest, SilencesEveryVoiceAndUnmutingBringsThemBack) {
    PlaySine(441, true);
    PlaySine(660, false);
    const double loud = Rms(Left(0.2));
    ASSERT_GT(loud, 0.1);

    _audio.SetMuted(true);
    EXPECT_TRUE(_audio.Muted());
    EXPECT_EQ(Peak(Left(0.2)), 0.0f);

    _audio.SetMuted(false);
    EXPECT_NEAR(Rms(Left(0.2)), loud, loud * 0.05);
}

TEST_F(MuteTest, SetBeforeTheDeviceOpensAndKeptWhenItReopens) {
    _audio.Close();
    _audio.SetMuted(true);
    ASSERT_EQ(_audio.OpenLoopback(), "");
    PlaySine(441, true);
    EXPECT_EQ(Peak(Left(0.2)), 0.0f);
}

}  // namespace
}  // namespace oob
