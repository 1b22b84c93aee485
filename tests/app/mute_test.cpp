// The M key's mute, kept in the settings file beside the progress store: toggling, a second run
// that starts muted, and damaged files that are moved aside for the defaults.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "app/Game.h"
#include "app/Settings.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/store/Store.h"

namespace oob {
namespace {
namespace fs = std::filesystem;

// Reads in binary so that sound data and damaged text come back byte for byte. An empty file, or
// one that cannot be opened, gives an empty string.
std::string ReadFile(const fs::path& file) {
    std::stringstream text;
    text << std::ifstream(file, std::ios::binary).rdbuf();
    return text.str();
}

// Files beside the settings file that a damaged one was moved to.
std::vector<fs::path> Aside(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().starts_with("settings.json.corrupt-"))
            found.push_back(entry.path());
    return found;
}

// One run of the game on a data folder, from creation to closed outputs. Tests put it in an inner
// block when they need the run to be over before they read its files or start another run. The
// error stream is declared before the game, so it outlives it.
struct Session {
    std::ostringstream err;
    std::unique_ptr<Game> game;
    explicit Session(const fs::path& dataDir, const std::string& audioOut = "") {
        Log::SetEchoToStderr(false);
        Options options;
        options.headless = true;
        options.contentDir = OOBLECK_SOURCE_CONTENT;
        options.dataDir = dataDir.string();
        options.audioOut = audioOut;
        int code = 0;
        game = Game::Create(options, err, code);
        // A constructor cannot use the ASSERT macros, since they return from the function. A
        // failed creation is recorded here and leaves the pointer null, which the destructor
        // allows for.
        EXPECT_TRUE(game) << err.str();
    }
    // Finishes the run and closes its outputs while the game still exists. The explicit reset then
    // destroys the game before the echo to stderr comes back; left to the member's own
    // destruction, it would happen after.
    ~Session() {
        if (game) {
            std::ostringstream out;
            game->Finish(out);
            game->CloseOutputs(err);
        }
        game.reset();
        Log::SetEchoToStderr(true);
    }
};

TEST(Mute, TogglingSwitchesAllSoundAndWritesTheSettingsAtOnce) {
    TempDir dir;
    const fs::path file = dir.Path() / Settings::kFileName;
    Session run(dir.Path());
    EXPECT_FALSE(run.game->Muted());
    EXPECT_FALSE(AudioSystem::Current().Muted());
    EXPECT_FALSE(fs::exists(file)) << "nothing to remember before the player changes something";

    // Starting unmuted, three toggles cover both directions and also a save over a file that
    // already exists. Game, audio system and file must agree after each one, with the run still
    // going.
    for (const bool muted : {true, false, true}) {
        run.game->ToggleMute();
        EXPECT_EQ(run.game->Muted(), muted);
        EXPECT_EQ(AudioSystem::Current().Muted(), muted);
        EXPECT_EQ(nlohmann::json::parse(ReadFile(file)).at("muted"), muted);
    }
}

// The player made the file read-only: the toggle holds for this run, and the file stays as it is.
TEST(Mute, AReadOnlySettingsFileIsNotReplaced) {
    TempDir dir;
    const fs::path file = dir.Path() / Settings::kFileName;
    std::ofstream(file) << "{\"muted\": false}\n";
    // Leaves mode 0444, with no write permission for anyone; the same mode is expected again at
    // the end.
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    std::vector<std::string> log;
    {
        Session run(dir.Path());
        // Installed once the game is up, so lines logged during its creation are not collected.
        // Each line is copied into a string of its own.
        Log::SetListener([&](std::string_view line) { log.emplace_back(line); });
        run.game->ToggleMute();
        EXPECT_TRUE(run.game->Muted());
    }
    // Checked after the session has closed, so a save made while shutting down would show here as
    // well.
    EXPECT_EQ(ReadFile(file), "{\"muted\": false}\n");
    EXPECT_EQ((fs::status(file).permissions() & fs::perms::all), fs::perms(0444));
    // The check below reads the last collected line, which needs at least one. The refusal must be
    // the final thing logged.
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find(file.string() + ": the file is read-only"), std::string::npos) << log.back();
}

// The first session sits in a block of its own, so its game is gone before the second opens the
// same folder. The level count goes through the progress store to show that saving the mute leaves
// it alone.
TEST(Mute, ASecondRunStartsAsTheFirstLeftItAndTheProgressStoreKeepsItsValues) {
    TempDir dir;
    {
        Session first(dir.Path());
        Store::Current().SetInt("CurrentLevelCount", 2);
        first.game->ToggleMute();
    }
    AudioSystem::Current().SetMuted(false);  // what a fresh process would start with
    Session second(dir.Path());
    EXPECT_TRUE(second.game->Muted());
    EXPECT_TRUE(AudioSystem::Current().Muted());
    EXPECT_EQ(Store::Current().GetInt("CurrentLevelCount"), 2);
}

TEST(Mute, AMutedRunRendersSilence) {
    // The start screen's music plays from the first frame; muted, the mix carries none of it.
    const auto peak = [](bool muted) {
        TempDir dir;
        // The file has to be there before the session is created, because the run must start muted
        // rather than be toggled later.
        if (muted) std::ofstream(dir.Path() / Settings::kFileName) << R"({"muted": true})";
        const std::string wav = dir / "out.wav";
        {
            // Sixty frames of 1/60 s make one second of sound. The block ends the session, which
            // closes the recording before it is read.
            Session run(dir.Path(), wav);
            for (int i = 0; i < 60; ++i) run.game->Frame(1.0 / 60);
        }
        const std::string bytes = ReadFile(wav);
        int peak = 0;
        // Skips the 44-byte header of a plain PCM WAV, then joins two bytes into a signed 16-bit
        // sample, low byte first. Bytes 9C FF make 0xFF9C, which is -100 and counts as 100. The
        // casts to unsigned char keep a high byte value from spreading its sign into the other
        // bits, and the i + 1 bound ignores an odd last byte.
        for (std::size_t i = 44; i + 1 < bytes.size(); i += 2)
            peak = std::max(peak, std::abs(static_cast<int>(static_cast<std::int16_t>(
                                      static_cast<unsigned char>(bytes[i]) |
                                      (static_cast<unsigned char>(bytes[i + 1]) << 8)))));
        return peak;
    };
    // The unmuted run comes first as a control: without it, a recording that is silent for some
    // other reason would pass the muted check.
    EXPECT_GT(peak(false), 100) << "the control run makes no sound";
    EXPECT_EQ(peak(true), 0);
}

TEST(Mute, ADamagedFileIsReportedWithItsPlaceMovedAsideAndTheDefaultsUsed) {
    struct Case {
        const char* text;
        const char* place;  // what the notice names after the file
    };
    const Case cases[] = {
        {"{\"muted\": tru}", "settings.json:1:"},
        {"{\"muted\": true,\n \"volume\" 3}", "settings.json:2:"},
        {"{\"muted\": \"yes\"}", "settings.json: /muted: expected true or false"},
        {"[true]", "settings.json"},
        {"", "settings.json"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const fs::path file = dir.Path() / Settings::kFileName;
        std::ofstream(file, std::ios::binary) << c.text;
        Session run(dir.Path());
        EXPECT_FALSE(run.game->Muted()) << c.text;
        // Read while the session is still alive and before any frame, so the notice must come from
        // the creation of the game.
        const std::string err = run.err.str();
        EXPECT_NE(err.find(c.place), std::string::npos) << c.text << "\n" << err;
        const auto aside = Aside(dir.Path());
        // Exactly one moved file is required before the first is used, as an empty list has no
        // element 0.
        ASSERT_EQ(aside.size(), 1u) << c.text;
        EXPECT_NE(err.find(aside[0].string()), std::string::npos)
            << "the notice does not say where it went: " << err;
        EXPECT_EQ(ReadFile(aside[0]), c.text) << "the damaged file was changed";
        EXPECT_FALSE(fs::exists(file));

        // The defaults start unmuted, so one toggle must write a new file holding true, and the
        // damaged copy must keep its bytes through that save.
        run.game->ToggleMute();
        EXPECT_TRUE(nlohmann::json::parse(ReadFile(file)).at("muted"));
        EXPECT_EQ(ReadFile(aside[0]), c.text);
    }
}

// A toggle must change only its own key: the unknown one is nested, so the save has to carry a
// whole value over and not just flat entries. Such a key is not damage either, so nothing may be
// moved aside.
TEST(Mute, KeysThisGameDoesNotKnowSurviveASave) {
    TempDir dir;
    const fs::path file = dir.Path() / Settings::kFileName;
    std::ofstream(file) << R"({"muted": false, "haptics": {"strength": 2}})";
    Session run(dir.Path());
    run.game->ToggleMute();
    const auto saved = nlohmann::json::parse(ReadFile(file));
    EXPECT_EQ(saved.at("muted"), true);
    EXPECT_EQ(saved.at("haptics").at("strength"), 2);
    EXPECT_TRUE(Aside(dir.Path()).empty());
}

}  // namespace
}  // namespace oob
