/*
 * Tones of known pitch are played through the sound holder and the soundtrack player, and the
 * tests judge the result from the mixed samples and from the player objects left in the scene. The
 * fixture opens the shared audio system on construction and closes it on destruction, so each test
 * has its own clips and scene. Its frame loop steps the scene and then renders the same span of
 * audio, which keeps scene time and sound time together. Counting upward zero crossings turns the
 * samples into a number of cycles or a frequency.
 */
#include "audio/SoundHolder.h"
#include "audio/SoundtrackPlayer.h"
#include "platform/audio/AudioSystem.h"
#include "platform/camera/Camera.h"
#include "platform/core/Scene.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>

namespace oob {
namespace {

// A scene with a main camera over the in-memory loopback device, and clips made of sine tones.
struct AudioFixture {
    Scene scene;
    SoundHolder holder;
    explicit AudioFixture(std::uint64_t seed = 3, bool withCamera = true) : scene(seed) {
        EXPECT_EQ(AudioSystem::Current().OpenLoopback(), "");
        if (withCamera) scene.CreateObject("Main Camera").AddComponent<Camera>();
        holder.Init();
    }
    // The destructor body runs before the members are destroyed, so the audio closes while the
    // scene and its sources still exist.
    ~AudioFixture() { AudioSystem::Current().Close(); }

    // A tone is registered with the open audio system, so the fixture must be built first. 0.5 s
    // gives 22050 mono samples, peaking at 0.5.
    static std::shared_ptr<AudioClip> Tone(const std::string& name, double hz, double seconds) {
        AudioClipData data;
        data.sampleRate = 44100;
        data.channels = 1;
        const int n = static_cast<int>(seconds * data.sampleRate);
        for (int i = 0; i < n; ++i) {
            data.samples.push_back(0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * hz * i / data.sampleRate)));
        }
        const ClipId id = AudioSystem::Current().AddClip(name, data);
        return std::make_shared<AudioClip>(name, id, AudioSystem::Current().ClipLength(id));
    }
    // Runs frames and returns the mixed samples (left channel).
    std::vector<float> Play(int frames) {
        std::vector<float> left;
        for (int i = 0; i < frames; ++i) {
            scene.Frame(1.0 / 60);
            // 735 samples are 44100 / 60, exactly one frame of sound; another number would let the
            // audio drift from the scene's clock.
            const auto mix = AudioSystem::Current().Render(735);
            for (std::size_t s = 0; s < mix.size(); s += 2) left.push_back(mix[s]);
        }
        return left;
    }
    // Counts direct children of the main camera, so it needs a fixture built with one.
    std::size_t AudioPlayers() const {
        SceneObject& camera = Camera::Main()->Object();
        std::size_t count = 0;
        for (std::size_t i = 0; i < camera.ChildCount(); ++i) count += camera.Child(i).Name() == "AudioPlayer";
        return count;
    }
};

// A tone's start from silence is not counted, but the end of its last negative half is, so n whole
// cycles followed by silence count as n.
int RisingCrossings(const std::vector<float>& samples) {
    int crossings = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) crossings += samples[i - 1] < 0 && samples[i] >= 0;
    return crossings;
}

double Frequency(const std::vector<float>& samples) {
    int crossings = 0;
    std::size_t first = 0, last = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            if (crossings == 0) first = i;
            last = i;
            ++crossings;
        }
    }
    // Only the span between the first and last crossing is measured, so silence around the tone
    // does not matter. Crossings at samples 100, 200 and 300 give 2 * 44100 / 200 = 441 Hz; fewer
    // than two give 0.
    return crossings > 1 ? (crossings - 1) * 44100.0 / static_cast<double>(last - first) : 0;
}

TEST(SoundHolder, PlaysAtTheListenerWithAPitchNearOneAndLeavesNoPlayerBehind) {
    AudioFixture f;
    f.holder.soundPacks = {{"Blip", {{AudioFixture::Tone("blip", 440, 0.5), 0.8f}}}};
    SoundSource* source = f.holder.PlayFromSoundPack("Blip", false);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->Object().Name(), "AudioPlayer");
    EXPECT_EQ(source->Object().Parent(), &Camera::Main()->Object());
    EXPECT_FLOAT_EQ(source->Volume(), 0.8f);
    const float pitch = source->Pitch();
    EXPECT_GE(pitch, 0.9f);
    EXPECT_LE(pitch, 1.1f);
    // 20 frames are 0.33 s, and even at pitch 1.1 the clip lasts 0.45 s, so the player must still
    // be there. At pitch 0.9 it lasts 0.56 s, which the 0.67 s of both calls covers.
    const auto samples = f.Play(20);
    // The tolerance is 4.4 Hz while the pitch can move the tone by 44 Hz, so a mixer that ignored
    // the pitch would usually fail here.
    EXPECT_NEAR(Frequency(samples), 440 * pitch, 440 * 0.01);
    EXPECT_EQ(f.AudioPlayers(), 1u);
    f.Play(20);  // 40 frames: past the clip's 0.5 s
    EXPECT_EQ(f.AudioPlayers(), 0u);
}

// The random pitch stretches a one-shot; every cycle of the tone must still be heard, whichever way
// the pitch went.
TEST(SoundHolder, AOneShotPlaysToItsLastCycleAtAnyPitch) {
    bool sawLowPitch = false;
    for (std::uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        AudioFixture f(seed);
        f.holder.soundPacks = {{"Tone", {{AudioFixture::Tone("tone", 440, 1.0), 1}}}};
        // Played within a frame, between the scene's step and the mix, as gameplay does.
        f.scene.Frame(1.0 / 60);
        SoundSource* source = f.holder.PlayFromSoundPack("Tone", false);
        ASSERT_TRUE(source);
        const float pitch = source->Pitch();
        SCOPED_TRACE(fmt::format("seed {}, pitch {}", seed, pitch));
        sawLowPitch = sawLowPitch || pitch < 0.97f;
        std::vector<float> samples;
        // Rendered without a scene step, so the sound's first block is mixed in the frame that
        // started it.
        const auto first = AudioSystem::Current().Render(735);
        for (std::size_t i = 0; i < first.size(); i += 2) samples.push_back(first[i]);
        const auto rest = f.Play(80);  // 1.33 s more: past the 1 / 0.9 s of the lowest pitch
        samples.insert(samples.end(), rest.begin(), rest.end());
        // Pitch changes how long the cycles take, not how many there are. Were the player removed
        // after the unstretched 1 s, pitch 0.9 would let only about 396 of the 440 be heard.
        EXPECT_NEAR(RisingCrossings(samples), 440, 1);
        EXPECT_EQ(f.AudioPlayers(), 0u);
    }
    EXPECT_TRUE(sawLowPitch) << "no seed drew a pitch well below 1, so the case was not tried";
}

TEST(SoundHolder, ThreeOptionsAreDrawnAboutEquallyAndOnlyTheFirstPackOfAKeyPlays) {
    AudioFixture f;
    auto a = AudioFixture::Tone("a", 300, 0.05), b = AudioFixture::Tone("b", 400, 0.05),
         c = AudioFixture::Tone("c", 500, 0.05), other = AudioFixture::Tone("other", 600, 0.05);
    f.holder.soundPacks = {{"Pick", {{a, 1}, {b, 1}, {c, 1}}}, {"Pick", {{other, 1}}}};
    std::map<const AudioClip*, int> counts;
    for (int i = 0; i < 900; ++i) {
        SoundSource* source = f.holder.PlayFromSoundPack("Pick", false);
        ASSERT_TRUE(source);
        ++counts[source->Clip().get()];
        // Removed at once, since no frame runs in this loop to clear 900 players from under the
        // camera.
        source->Object().DestroyImmediate();
    }
    EXPECT_EQ(counts.count(other.get()), 0u);
    // An even draw has a standard deviation of about 14 here, so 60 allows over four of them.
    for (auto* clip : {a.get(), b.get(), c.get()}) EXPECT_NEAR(counts[clip], 300, 60);
}

// Which clip and pitch a sound gets must not move the draws that gameplay makes (a pose, a level), or
// adding a sound to the game would change how it plays.
TEST(SoundHolder, PlayingLeavesTheGamesRandomDrawsAsTheyWere) {
    AudioFixture f(3);
    // The same seed gives the same sequence, so this scene, which plays nothing, shows what the
    // other should still draw.
    Scene quiet(3);
    f.holder.soundPacks = {{"Pick", {{AudioFixture::Tone("x", 300, 0.05), 1}, {AudioFixture::Tone("y", 400, 0.05), 1}}}};
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(f.holder.PlayFromSoundPack("Pick", false));
    ASSERT_NE(f.holder.GetRandomSound("Pick"), nullptr);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(f.scene.GetRandom().Range(0, 1 << 30), quiet.GetRandom().Range(0, 1 << 30));
}

TEST(SoundHolder, NothingPlaysForAMissingKeyAnEmptyPackOrAnOptionWithoutClip) {
    AudioFixture f;
    f.holder.soundPacks = {{"Empty", {}}, {"Silent", {{nullptr, 1}}}};
    EXPECT_EQ(f.holder.PlayFromSoundPack("Nope", false), nullptr);
    EXPECT_EQ(f.holder.PlayFromSoundPack("Empty", false), nullptr);
    EXPECT_EQ(f.holder.PlayFromSoundPack("Silent", false), nullptr);
    EXPECT_EQ(f.holder.PlayFromSoundPack("silent", false), nullptr) << "keys are case-sensitive";
    EXPECT_EQ(f.holder.GetRandomSound("Empty"), nullptr);
    ASSERT_NE(f.holder.GetRandomSound("Silent"), nullptr) << "the drawn option is returned even without a clip";
    // Checked before any frame runs, so a player created and left behind by a refused call would
    // still be counted.
    EXPECT_EQ(f.AudioPlayers(), 0u);
}

TEST(SoundHolder, ALoopingSourceStaysAndKeepsSounding) {
    AudioFixture f;
    f.holder.soundPacks = {{"Hum", {{AudioFixture::Tone("hum", 220, 0.1), 1}}}};
    SoundSource* source = f.holder.PlayFromSoundPack("Hum", true);
    ASSERT_TRUE(source);
    const auto samples = f.Play(30);  // half a second, five times the clip
    float late = 0;
    // The last 2000 samples hold about ten cycles of 220 Hz, so the peak is found whatever the
    // phase.
    for (std::size_t i = samples.size() - 2000; i < samples.size(); ++i) late = std::max(late, std::abs(samples[i]));
    EXPECT_GT(late, 0.1f);
    EXPECT_EQ(f.AudioPlayers(), 1u);
    source->Stop();
    const auto after = f.Play(10);
    float tail = 0;
    // Only the second half is measured, which leaves room for a short fade after the stop.
    for (std::size_t i = after.size() / 2; i < after.size(); ++i) tail = std::max(tail, std::abs(after[i]));
    EXPECT_LT(tail, 1e-3f);
}

TEST(SoundtrackPlayer, PlaysTrackAfterTrack) {
    AudioFixture f;
    f.holder.soundPacks = {{"Soundtrack", {{AudioFixture::Tone("t1", 330, 0.5), 0.5f}}}};
    auto& music = f.scene.CreateObject("Soundtrack").AddComponent<SoundtrackPlayer>();
    int tracksSeen = 0;
    Ref<SceneObject> current;
    for (int frame = 0; frame < 100; ++frame) {
        f.Play(1);
        SceneObject* player = music.Object().FindChild("Soundtrack Player");
        // A player object other than the last one seen counts as a new track.
        if (player && player != current.Get()) {
            ++tracksSeen;
            current = player;
        }
        // Two allows a finished track to overlap the next; finished players that piled up would
        // exceed it.
        EXPECT_LE(music.Object().ChildCount(), 2u);
    }
    EXPECT_GE(tracksSeen, 3) << "1.67 s of a 0.5 s track";
}

TEST(SoundtrackPlayer, PlaysInASceneWithoutAMainCamera) {
    AudioFixture f(3, false);
    ASSERT_EQ(Camera::Main(), nullptr);
    f.holder.soundPacks = {{"Soundtrack", {{AudioFixture::Tone("t1", 330, 2), 1}}}};
    auto& music = f.scene.CreateObject("Soundtrack").AddComponent<SoundtrackPlayer>();
    const auto samples = f.Play(30);
    EXPECT_NE(music.Object().FindChild("Soundtrack Player"), nullptr);
    // Within 1% of the clip's own 330 Hz, so music is not given the wide random pitch of a
    // one-shot.
    EXPECT_NEAR(Frequency(samples), 330, 330 * 0.01);
}

TEST(SoundtrackPlayer, WithoutAPlayableTrackStaysSilentAndTriesAgainEachSecond) {
    AudioFixture f;
    f.holder.soundPacks = {{"Soundtrack", {{nullptr, 1}}}};
    auto& music = f.scene.CreateObject("Soundtrack").AddComponent<SoundtrackPlayer>();
    f.Play(150);
    EXPECT_EQ(music.Object().ChildCount(), 0u);
    // One running routine means the player is still trying, and that failed tries do not each
    // leave a routine behind.
    EXPECT_EQ(f.scene.GetRoutines().RunningCount(), 1u);
    f.holder.soundPacks = {{"Soundtrack", {{AudioFixture::Tone("late", 330, 5), 1}}}};
    // 61 frames are just over a second, so a retry falls within them wherever the wait stood.
    f.Play(61);
    EXPECT_EQ(music.Object().ChildCount(), 1u) << "picked up within a second";
}

}  // namespace
}  // namespace oob
