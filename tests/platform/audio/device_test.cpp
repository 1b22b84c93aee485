// Opening the output device. OpenAL Soft chooses its backend once per process, so each case runs
// in a fresh child process (the "threadsafe" death-test style re-executes the test binary).
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"

#include "Signal.h"

#include <gtest/gtest.h>

#include <link.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace oob {
namespace {

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Exits 0 when the checks hold, else prints what went wrong and exits 1.
[[noreturn]] void Finish(const std::vector<std::string>& problems) {
    for (const auto& problem : problems) std::fprintf(stderr, "%s\n", problem.c_str());
    std::exit(problems.empty() ? 0 : 1);
}

TEST_F(DeviceTest, OpensTheDefaultOrTheNullBackend) {
    EXPECT_EXIT(
        {
            unsetenv("ALSOFT_DRIVERS");
            std::vector<std::string> lines;
            Log::SetEchoToStderr(false);
            Log::SetListener([&](std::string_view text) { lines.emplace_back(text); });
            AudioSystem& audio = AudioSystem::Current();
            audio.OpenDevice();
            std::vector<std::string> problems;
            if (audio.Mode() != AudioMode::Device) problems.push_back("not in device mode");
            // Falling back to the null backend is worth one line; a real device needs none.
            std::size_t expectedLines = audio.DeviceName().find("null backend") != std::string::npos ? 1 : 0;
            if (lines.size() != expectedLines)
                problems.push_back(std::to_string(lines.size()) + " log lines");
            SourceId source = audio.CreateSource();
            audio.SetClip(source, audio.AddClip("tone", test::Sine(441, 0.1)));
            audio.Play(source);
            if (!audio.IsPlaying(source)) problems.push_back("source does not play");
            // The game's pause holds the device's sound; resuming lets it go on.
            if (!audio.SetPaused(true)) problems.push_back("the device cannot pause");
            if (!audio.SetPaused(false)) problems.push_back("the device cannot resume");
            std::fprintf(stderr, "device: %s\n", audio.DeviceName().c_str());
            audio.Close();
            Finish(problems);
        },
        ::testing::ExitedWithCode(0), "device: ");
}

// The null backend never loses itself, so the test says it did; the device that comes back is opened
// the way the first one was.
TEST_F(DeviceTest, ALostDeviceIsReopenedAfterTheRetryDelay) {
    EXPECT_EXIT(
        {
            setenv("ALSOFT_DRIVERS", "null", 1);
            std::vector<std::string> lines;
            Log::SetEchoToStderr(false);
            Log::SetListener([&](std::string_view text) { lines.emplace_back(text); });
            AudioSystem& audio = AudioSystem::Current();
            audio.OpenDevice();
            std::vector<std::string> problems;
            if (audio.Mode() != AudioMode::Device) problems.push_back("not in device mode");
            SourceId source = audio.CreateSource();
            audio.SetClip(source, audio.AddClip("tone", test::Sine(441, 10.0)));
            audio.Play(source);
            audio.SimulateDeviceLoss();
            int frames = 0;
            while (frames < 600 && (frames == 0 || audio.IsDeviceLost())) {
                audio.Advance(1.0 / 60);
                ++frames;
            }
            // Found on the first frame, back on the first frame 3 s later.
            if (frames != 181) problems.push_back("reopened after " + std::to_string(frames) + " frames");
            if (audio.IsDeviceLost()) problems.push_back("still lost");
            if (lines.size() != 2) problems.push_back(std::to_string(lines.size()) + " log lines");
            if (!audio.IsPlaying(source)) problems.push_back("the source stopped");
            if (!audio.SetPaused(true) || !audio.SetPaused(false))
                problems.push_back("the new device cannot pause");
            for (const auto& line : lines) std::fprintf(stderr, "%s\n", line.c_str());
            audio.Close();
            Finish(problems);
        },
        ::testing::ExitedWithCode(0), "sound is back");
}

TEST_F(DeviceTest, NoBackendMeansSilentWithOneLogLine) {
    EXPECT_EXIT(
        {
            setenv("ALSOFT_DRIVERS", "no-such-backend", 1);
            std::vector<std::string> lines;
            Log::SetEchoToStderr(false);
            Log::SetListener([&](std::string_view text) { lines.emplace_back(text); });
            AudioSystem& audio = AudioSystem::Current();
            audio.OpenDevice();
            std::vector<std::string> problems;
            if (audio.Mode() != AudioMode::Off) problems.push_back("not off");
            if (lines.size() != 1)
                problems.push_back("expected one log line, got " + std::to_string(lines.size()));
            if (!lines.empty() && lines[0].find("silent") == std::string::npos) problems.push_back(lines[0]);
            // The game goes on exactly as headless.
            SourceId source = audio.CreateSource();
            audio.SetClip(source, audio.AddClip("tone", test::Sine(441, 0.1)));
            audio.Play(source);
            audio.Advance(0.05);
            if (!audio.IsPlaying(source)) problems.push_back("source does not play");
            audio.Advance(0.06);
            if (audio.IsPlaying(source)) problems.push_back("source does not end");
            Finish(problems);
        },
        ::testing::ExitedWithCode(0), "");
}


// The start opens the device while it loads the content: what was made meanwhile plays on the device
// once it is taken, and a close while it opens leaves nothing behind.
TEST_F(DeviceTest, ADeviceOpenedWhileTheContentLoadsTakesWhatWasMadeMeanwhile) {
    EXPECT_EXIT(
        {
            setenv("ALSOFT_DRIVERS", "null", 1);
            std::vector<std::string> lines;
            Log::SetEchoToStderr(false);
            Log::SetListener([&](std::string_view text) { lines.emplace_back(text); });
            AudioSystem& audio = AudioSystem::Current();
            std::vector<std::string> problems;
            audio.BeginOpenDevice();
            if (audio.Mode() != AudioMode::Off) problems.push_back("not off while opening");
            SourceId source = audio.CreateSource();
            audio.SetClip(source, audio.AddClip("tone", test::Sine(441, 2.0)));
            audio.SetLoop(source, true);
            audio.Play(source);
            audio.Advance(0.5);
            audio.FinishOpenDevice();
            if (audio.Mode() != AudioMode::Device) problems.push_back("not in device mode once finished");
            if (!audio.IsPlaying(source)) problems.push_back("the source made meanwhile stopped");
            if (std::abs(audio.PlaybackTime(source) - 0.5) > 1e-6)
                problems.push_back("the source's time moved: " + std::to_string(audio.PlaybackTime(source)));
            if (!audio.SetPaused(true) || !audio.SetPaused(false)) problems.push_back("the device cannot pause");
            // A second finish has nothing to take.
            audio.FinishOpenDevice();
            if (audio.Mode() != AudioMode::Device || !audio.IsPlaying(source))
                problems.push_back("a second finish changed the device");
            if (!lines.empty()) problems.push_back("a chosen backend logged: " + lines[0]);

            audio.BeginOpenDevice();
            audio.Close();
            if (audio.Mode() != AudioMode::Off || audio.IsSource(source))
                problems.push_back("a close while opening kept something");
            audio.FinishOpenDevice();
            if (audio.Mode() != AudioMode::Off) problems.push_back("the dropped device was taken after all");
            audio.OpenDevice();
            if (audio.Mode() != AudioMode::Device) problems.push_back("no device opens after the close");
            audio.Close();
            std::fprintf(stderr, "done\n");
            Finish(problems);
        },
        ::testing::ExitedWithCode(0), "done");
}

// The device check runs in a forked child. Forked while another thread holds the loader's lock (as
// the window's thread does while a GL driver loads), the child would wait for it for ever and the
// check would give up only after 5 s. Started while the process has one thread, it is not held up.
TEST_F(DeviceTest, TheDeviceCheckStartedBeforeOtherThreadsIsNotHeldUpByTheirLocks) {
    EXPECT_EXIT(
        {
            unsetenv("ALSOFT_DRIVERS");
            AudioDevice::StartDefaultProbe();
            std::atomic<bool> holding = false;
            // Iterating the loaded objects holds the loader's lock for as long as the callback runs.
            std::thread loader([&holding] {
                dl_iterate_phdr(
                    [](dl_phdr_info*, std::size_t, void* flag) {
                        static_cast<std::atomic<bool>*>(flag)->store(true);
                        std::this_thread::sleep_for(std::chrono::milliseconds(300));
                        return 1;
                    },
                    &holding);
            });
            while (!holding) std::this_thread::yield();
            const auto started = std::chrono::steady_clock::now();
            std::string error;
            const auto device = AudioDevice::OpenPlayback(error);
            const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            loader.join();
            std::vector<std::string> problems;
            if (!device) problems.push_back("no device: " + error);
            if (took > 3.0) problems.push_back("the open took " + std::to_string(took) + " s");
            Finish(problems);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace oob
