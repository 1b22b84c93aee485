// oobleck_timing [--content DIR] [--level K]... [--reach N] [--tutorial-reach N] [--together N] [--jobs N] [--each]:
// plays each level's stored replay with its presses and releases moved, one at a time by every shift up
// to --reach frames either way (--tutorial-reach in levels with a tutorial) and all together by up to
// --together frames, and prints per level the narrowest window of shifts that still win (with --each,
// every input's, and where along the path the character was). Exit 0 when
// every level wins every shift, 1 when one does not, 2 when something cannot be read or run.
#include <fmt/format.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "ForkedRuns.h"
#include "ReplayShifts.h"
#include "app/Game.h"
#include "game/LevelManager.h"
#include "platform/content/Template.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "tutorial/FirstTutorial.h"
#include "tutorial/SecondTutorial.h"

namespace {

using namespace oob;

struct LevelReplay {
    std::string name;
    std::filesystem::path replay;
    bool tutorial = false;
};

// One level, headless and with progress in memory, as PlayVariants requires of a game it forks.
Options LevelOptions(const std::string& content, int level) {
    Options options;
    options.headless = true;
    options.contentDir = content;
    options.level = level;
    options.levels = 1;
    options.memoryStore = true;
    return options;
}

// Looks through the whole scene for either tutorial; a hit gives the level the wider tutorial
// reach.
bool HasTutorial(Scene& scene) {
    for (std::size_t i = 0; i < scene.RootCount(); ++i) {
        if (!scene.Root(i).GetComponentsInChildren<FirstTutorial>(true).empty() ||
            !scene.Root(i).GetComponentsInChildren<SecondTutorial>(true).empty())
            return true;
    }
    return false;
}

// The scene's level list, with each level's stored replay.
bool ReadLevels(const std::string& content, std::vector<LevelReplay>& levels) {
    // This first game exists only to count the levels. A failure gives -1, which skips the loop
    // below and makes ReadLevels return false, as an empty list does.
    const int count = [&] {
        std::ostringstream err;
        int code = 0;
        const auto game = Game::Create(LevelOptions(content, 0), err, code);
        if (!game) {
            std::cerr << err.str();
            return -1;
        }
        return static_cast<int>(LevelManager::Default().Levels.size());
    }();
    for (int k = 0; k < count; ++k) {
        std::ostringstream err;
        int code = 0;
        // Each level is loaded once here, because whether it has a tutorial shows only in its
        // scene.
        const auto game = Game::Create(LevelOptions(content, k), err, code);
        if (!game) {
            std::cerr << err.str();
            return false;
        }
        const std::string path = LevelManager::Default().Levels[static_cast<std::size_t>(k)].LevelTemplate->Path();
        levels.push_back({path, std::filesystem::path(content) / ReplayPath(path), HasTutorial(game->GetScene())});
    }
    return count > 0;
}

// How far the input may move each way and still win: shifts 1..n are all won.
struct Window {
    int early = 0, late = 0;
};

std::string Show(const Window& w) { return fmt::format("-{}…+{}", w.early, w.late); }

}  // namespace

int main(int argc, char** argv) {
    std::string content = OOBLECK_SOURCE_CONTENT;
    std::vector<int> only;
    int reach = 6, tutorialReach = 9, together = 3;
    // sysconf gives -1 when the number is unknown; the lower bound turns that into one job.
    int jobs = static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
    CLI::App app{"plays every level's stored replay with its timing off and says which shifts still win",
                 "oobleck_timing"};
    app.add_option("--content", content, "content root");
    app.add_option("--level", only, "only this entry of the level list (repeatable)");
    app.add_option("--reach", reach, "frames each press or release moves either way")->check(CLI::Range(1, 60));
    app.add_option("--tutorial-reach", tutorialReach, "the same in levels with a tutorial")->check(CLI::Range(1, 60));
    app.add_option("--together", together, "frames all of them move together either way")->check(CLI::Range(0, 60));
    app.add_option("--jobs", jobs, "copies of the game played at once")->check(CLI::Range(1, 256));
    bool each = false;
    app.add_flag("--each", each, "print every press's and release's window, with where the character was");
    // Returns from main by itself on --help or a bad option.
    CLI11_PARSE(app, argc, argv);
    Log::SetEchoToStderr(false);

    std::vector<LevelReplay> levels;
    if (!ReadLevels(content, levels)) return 2;
    bool allFair = true;
    for (int k = 0; k < static_cast<int>(levels.size()); ++k) {
        // --level counts from 0 while the report counts from 1, so --level 3 is printed as level
        // 4.
        if (!only.empty() && std::find(only.begin(), only.end(), k) == only.end()) continue;
        const LevelReplay& level = levels[static_cast<std::size_t>(k)];
        std::string error;
        const auto replay = ReadInputScript(level.replay.string(), error);
        if (!replay) {
            std::cerr << "oobleck_timing: " << error << " (the replay of " << level.name << ")\n";
            return 2;
        }
        const int alone = level.tutorial ? tutorialReach : reach;
        std::vector<ShiftedReplay> variants;
        const std::vector<int> inputs = TimedInputs(*replay);
        // The variants are made input by input, then all together. Ten inputs at reach 6 give 120
        // runs, and together 3 adds 6.
        for (const int input : inputs)
            for (int s = -alone; s <= alone; ++s)
                if (s != 0) variants.push_back(ShiftOne(*replay, input, s));
        for (int s = -together; s <= together; ++s)
            if (s != 0) variants.push_back(ShiftAll(*replay, s));

        std::vector<RunOutcome> outcomes;
        RunOutcome original;
        PathDistances along;
        std::ostringstream err;
        if (!PlayVariants(LevelOptions(content, k), *replay, variants, jobs, outcomes, original, along, err)) {
            std::cerr << err.str();
            return 2;
        }
        // If the unmoved replay loses, its shifts say nothing about timing. The level counts
        // against the exit code, and the next one is still played.
        if (!original.won) {
            std::cout << fmt::format("level {} {}: its replay does not win (ended at frame {})\n", k + 1,
                                     level.name, original.frames);
            allFair = false;
            continue;
        }
        // Each input's window, and the shifts that lose, in the order they were made.
        std::vector<Window> windows(inputs.size(), Window{alone, alone});
        std::vector<std::string> losses;
        bool togetherWins = true;
        // Outcomes stand in the order of the variants, so one index serves both. Windows start
        // fully open and each loss can only narrow them.
        for (std::size_t v = 0; v < variants.size(); ++v) {
            if (outcomes[v].won) continue;
            const ShiftedReplay& shifted = variants[v];
            losses.push_back(fmt::format("{} {:+d}: {} at frame {}", Describe(*replay, shifted.input), shifted.shift,
                                         outcomes[v].crashed ? "the copy crashed" : "lost", outcomes[v].frames));
            // A loss of all inputs together belongs to no single window; it still goes into the
            // losses and so makes the level unfair.
            if (shifted.input < 0) {
                togetherWins = false;
                continue;
            }
            // Turns the event's index in the replay into its place among the timed inputs. It is
            // always found, since the variants were made from that list.
            const auto i = static_cast<std::size_t>(std::find(inputs.begin(), inputs.end(), shifted.input) - inputs.begin());
            // A loss at -4 leaves at most 3 early frames, even if -5 wins again: the window ends
            // before the nearest loss.
            if (shifted.shift < 0) windows[i].early = std::min(windows[i].early, -shifted.shift - 1);
            else windows[i].late = std::min(windows[i].late, shifted.shift - 1);
        }
        std::size_t narrowest = 0;
        // Compares the smaller side first and the total only on a tie, so -2…+6 is tighter than
        // -3…+3.
        const auto tight = [](const Window& w) { return std::pair(std::min(w.early, w.late), w.early + w.late); };
        // The distance is that of the replay's own run at the unmoved frame. An event after that
        // run ended has no entry, and is described without one.
        const auto where = [&](int input) {
            const long frame = (*replay)[static_cast<std::size_t>(input)].frame;
            return frame >= 0 && frame < static_cast<long>(along.size())
                       ? fmt::format("{}, {:.1f} along the path", Describe(*replay, input), along[static_cast<std::size_t>(frame)])
                       : Describe(*replay, input);
        };
        // Ties keep the earlier input. With no inputs the index stays 0 and points at nothing,
        // which is why the report asks inputs.empty() first.
        for (std::size_t i = 1; i < windows.size(); ++i)
            if (tight(windows[i]) < tight(windows[narrowest])) narrowest = i;
        // Any lost shift is enough, also one of all inputs together, so a level can fail with
        // every single window fully open.
        const bool fair = losses.empty();
        allFair = allFair && fair;
        std::cout << fmt::format(
            "level {} {}: {} presses and releases, {} runs; narrowest window {} frames ({}), bar ±{}; together ±{}: {}; {}\n",
            k + 1, level.name, inputs.size(), variants.size(),
            inputs.empty() ? "-" : Show(windows[narrowest]),
            inputs.empty() ? "none" : where(inputs[narrowest]), alone, together,
            togetherWins ? "won" : "lost", fair ? "fair" : "UNDER THE BAR");
        // With --each the windows take the place of the list of losses, so lost frames and crashes
        // are not printed one by one.
        if (each)
            for (std::size_t i = 0; i < inputs.size(); ++i)
                std::cout << fmt::format("    {}: {} frames\n", where(inputs[i]), Show(windows[i]));
        else
            for (const std::string& loss : losses) std::cout << "    " << loss << "\n";
        // Shows each level's result as soon as it is known, since the next one may take long.
        std::cout.flush();
    }
    // Levels left out with --level do not count towards the result.
    return allFair ? 0 : 1;
}
