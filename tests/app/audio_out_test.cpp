// What a run sounded like, rendered through the loopback device into a WAV file.
#include "Exec.h"
#include "SceneLevels.h"
#include "TempDir.h"
#include "app/Game.h"
#include "platform/audio/Wav.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

namespace oob {
namespace {

AudioClipData Render(const TempDir& dir, const std::string& name, const std::string& extra) {
    const std::string wav = dir / (name + ".wav");
    const std::string command = std::string(OOBLECK_EXE) + " --headless --data-dir " +
                                dir / ("data-" + name) + " --audio-out " + wav + " " + extra + " >/dev/null 2>" +
                                dir / ("err-" + name + ".txt");
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    WavReadResult result = ReadWav(wav);
    EXPECT_TRUE(result.Ok()) << result.error;
    return std::move(result.clip);
}

// Root mean square of the left channel between two times.
double Rms(const AudioClipData& clip, double from, double to) {
    const auto begin = static_cast<std::size_t>(std::max(0.0, from) * clip.sampleRate);
    const auto end = std::min(static_cast<std::size_t>(to * clip.sampleRate), clip.FrameCount());
    double sum = 0;
    for (std::size_t i = begin; i < end; ++i) sum += clip.samples[i * clip.channels] * clip.samples[i * clip.channels];
    return std::sqrt(sum / static_cast<double>(end - begin));
}

// The run with a tap minus the same run without one: what the tap added.
AudioClipData Difference(const AudioClipData& a, const AudioClipData& b) {
    // Keeps the length of `a`; where `b` is shorter, the tail of `a` stays unsubtracted.
    AudioClipData d = a;
    for (std::size_t i = 0; i < d.samples.size() && i < b.samples.size(); ++i) d.samples[i] -= b.samples[i];
    return d;
}

TEST(AudioOut, MusicFromTheFirstFrameAndTheClickRightAfterTheTap) {
    TempDir dir;
    std::ofstream(dir / "tap.jsonl") << R"({"frame": 60, "tap": "StartButton"})" << "\n";
    const AudioClipData tapped = Render(dir, "tapped", "--seed 5 --frames 300 --input " + dir / "tap.jsonl");
    const AudioClipData quiet = Render(dir, "quiet", "--seed 5 --frames 300");
    ASSERT_EQ(tapped.channels, 2);
    EXPECT_NEAR(static_cast<double>(tapped.FrameCount()) / tapped.sampleRate, 5.0, 0.01) << "as long as the run";

    EXPECT_GT(Rms(quiet, 0.0, 0.25), 0.004) << "the soundtrack plays from the start";
    const AudioClipData click = Difference(tapped, quiet);
    EXPECT_LT(Rms(click, 0.0, 0.95), 1e-4) << "nothing differs before the tap";
    EXPECT_GT(Rms(click, 1.0, 1.12), 0.01) << "the click follows the tap (frame 60, 1.0 s)";
    EXPECT_LT(Rms(click, 1.5, 4.9), Rms(click, 1.0, 1.12) / 10) << "and is short";
}

// The one-shots of a trace: key and frame of each sound played.
struct OneShot {
    std::string key;
    int frame;
};

std::vector<OneShot> OneShots(const std::string& traceFile) {
    std::vector<OneShot> sounds;
    std::istringstream lines(test::ReadText(traceFile));
    for (std::string line; std::getline(lines, line);) {
        const auto event = nlohmann::json::parse(line);
        if (event["event"] == "sound" && event["played"] == true && event["key"] != "Soundtrack") {
            sounds.push_back({event["key"], event["frame"]});
        }
    }
    return sounds;
}

// A copy of the shipped content with one more scene per sound-pack key: the main scene with only that
// key audible (every other one-shot at volume 0), and one with no one-shot audible. Volume changes no
// random draw, so each plays the same run as the shipped scene does.
class IsolatedSounds {
public:
    explicit IsolatedSounds(const TempDir& dir) : _root(dir / "content") {
        std::filesystem::copy(OOBLECK_SOURCE_CONTENT, _root, std::filesystem::copy_options::recursive);
        std::ifstream file(_root / "data/sound_holder.json");
        _holder = nlohmann::json::parse(file);
        for (const auto& pack : _holder["soundPacks"]) {
            if (pack["key"] != "Soundtrack") Write(pack["key"]);
        }
        Write("");
    }
    // The arguments that run the scene where only `key` sounds (none: the music alone).
    std::string Arguments(const std::string& key) const {
        return "--content " + _root.string() + " --scene scenes/main-" + Name(key) + ".json";
    }

private:
    static std::string Name(const std::string& key) { return key.empty() ? "music" : key; }
    void Write(const std::string& key) {
        nlohmann::json holder = _holder;
        for (auto& pack : holder["soundPacks"]) {
            if (pack["key"] == "Soundtrack" || pack["key"] == key) continue;
            for (auto& option : pack["sounds"]) option["volume"] = 0;
        }
        const std::string holderFile = "data/sound_holder-" + Name(key) + ".json";
        std::ofstream(_root / holderFile) << holder.dump(2);
        std::string scene = test::ReadText((_root / "scenes/main.json").string());
        const std::string shipped = "data/sound_holder.json";
        scene.replace(scene.find(shipped), shipped.size(), holderFile);
        std::ofstream(_root / ("scenes/main-" + Name(key) + ".json")) << scene;
    }

    std::filesystem::path _root;
    nlohmann::json _holder;
};

// Each one-shot heard alone over the music, the way the issue's player hears it: the RMS over a short
// window from its start against the music's RMS from just before it to the end of that window. The
// runs are a level's stored replay, or PLAY and nothing more (which ends in a fail).
TEST(AudioOut, EveryOneShotStandsSixDecibelsAboveTheMusicAroundIt) {
    constexpr double kBefore = 0.25, kWindow = 0.1;
    const std::vector<std::string> levels = test::LevelList(std::string(OOBLECK_SOURCE_CONTENT) + "/scenes/main.json");
    ASSERT_GE(levels.size(), 3u);
    TempDir dir;
    const IsolatedSounds isolated(dir);
    std::ofstream(dir / "play.jsonl") << R"({"frame": 8, "tap": "StartButton"})" << "\n";
    struct Run {
        std::size_t level;
        std::string input;
    };
    // The first level's tutorial drowns the runner (the escape taps); the third has every action.
    const Run runs[] = {{0, ReplayPath(levels[0])}, {2, ReplayPath(levels[2])}, {2, ""}};
    std::map<std::string, double> quietest;  // the lowest rise per key, in dB
    for (const Run& run : runs) {
        const std::string input = run.input.empty() ? dir / "play.jsonl"
                                                    : std::string(OOBLECK_SOURCE_CONTENT) + "/" + run.input;
        const std::string name = "level" + std::to_string(run.level) + (run.input.empty() ? "-play" : "");
        SCOPED_TRACE(name);
        const std::string common = "--level " + std::to_string(run.level) + " --input " + input + " --frames 2400 ";
        const std::string trace = dir / (name + ".jsonl");
        const AudioClipData music = Render(dir, name, common + isolated.Arguments("") + " --trace " + trace);
        const std::vector<OneShot> sounds = OneShots(trace);
        std::set<std::string> keys;
        for (const OneShot& sound : sounds) keys.insert(sound.key);
        std::map<std::string, std::future<AudioClipData>> alone;
        for (const std::string& key : keys) {
            alone[key] = std::async(std::launch::async, [&, key] {
                return Render(dir, name + "-" + key, common + isolated.Arguments(key));
            });
        }
        for (const std::string& key : keys) {
            const AudioClipData played = alone[key].get();
            ASSERT_EQ(played.FrameCount(), music.FrameCount()) << key;
            double previous = -1e9;
            for (const OneShot& sound : sounds) {
                if (sound.key != key) continue;
                // Played in frame N, a sound is heard from the start of that frame's audio, (N - 1) / 60 s.
                const double at = (sound.frame - 1) / 60.0;
                const bool tailBefore = at - previous < kBefore;  // a row of coins: the first one counts
                previous = at;
                if (tailBefore) continue;
                const double rise = 20 * std::log10(Rms(played, at, at + kWindow) /
                                                    Rms(music, at - kBefore, at + kWindow));
                EXPECT_GE(rise, 6.0) << key << " at frame " << sound.frame;
                auto [entry, fresh] = quietest.emplace(key, rise);
                if (!fresh) entry->second = std::min(entry->second, rise);
            }
        }
    }
    for (const char* key : {"Jump", "Land", "Coin", "SnatchLoaded", "SnatchDive", "ObleckJump", "Fail"}) {
        EXPECT_TRUE(quietest.count(key)) << "no " << key << " in the runs";
    }
    for (const auto& [key, rise] : quietest) std::cout << "  " << key << ": at least " << rise << " dB\n";
}

}  // namespace
}  // namespace oob
