// The pause of a windowed run: a lost focus pauses a run the player plays, never one that ends by itself
// (its frames and seconds would stop counting); Escape and the press that goes on work in both.
#include <gtest/gtest.h>

#include <functional>

#include "app/RunPause.h"

namespace oob {
namespace {

using K = WindowEventKind;

// Each case is crossed with both ways of losing focus, so the 8 rows make 16 runs, each on a pause
// of its own.
TEST(RunPause, LosingFocusPausesOnlyARunWithoutAnEnd) {
    struct Case {
        const char* name;
        std::function<void(Options&)> set;
        bool pausedByFocus;
    };
    // Autoplay alone has no end, but with a level count it has one. A frame limit of 0 still
    // counts as a limit, so the value cannot be tested simply for being nonzero.
    const Case cases[] = {
        {"played", [](Options&) {}, true},
        {"autoplayed without --levels", [](Options& o) { o.autoplay = true; }, true},
        {"--frames", [](Options& o) { o.frames = 600; }, false},
        {"--frames 0", [](Options& o) { o.frames = 0; }, false},
        {"--seconds", [](Options& o) { o.seconds = 10; }, false},
        {"--screenshot --at",
         [](Options& o) {
             o.screenshotFile = "shot.png";
             o.screenshotAt = 3;
         },
         false},
        {"--benchmark", [](Options& o) { o.benchmark = true; }, false},
        {"--autoplay --levels",
         [](Options& o) {
             o.autoplay = true;
             o.levels = 3;
         },
         false},
    };
    for (const Case& c : cases) {
        for (const K lost : {K::FocusLost, K::Minimised}) {
            SCOPED_TRACE(::testing::Message()
                         << c.name << (lost == K::FocusLost ? ", focus lost" : ", minimised"));
            Options options;
            c.set(options);
            RunPause pause(options);
            // True means the pause keeps the event from the game, and a lost focus is kept even in
            // runs it does not pause.
            EXPECT_TRUE(pause.Take(lost)) << "the game never sees it";
            EXPECT_EQ(pause.Paused(), c.pausedByFocus);
            EXPECT_FALSE(pause.Take(K::FocusGained));
            EXPECT_EQ(pause.Paused(), c.pausedByFocus) << "coming back waits for the player's press";
        }
    }
}

TEST(RunPause, EscapeTogglesAndThePressThatGoesOnIsNotTheGames) {
    for (const bool endsByItself : {false, true}) {
        SCOPED_TRACE(endsByItself ? "a run with an end" : "a played run");
        Options options;
        // A time limit is enough to give the run an end, as in the table above.
        if (endsByItself) options.seconds = 5;
        // One pause lives through the whole sequence below, so each expectation depends on the
        // events before it.
        RunPause pause(options);
        EXPECT_FALSE(pause.Take(K::PointerDown)) << "not paused: the game's press";
        EXPECT_FALSE(pause.Take(K::PointerUp));
        EXPECT_TRUE(pause.Take(K::KeyEscape));
        EXPECT_TRUE(pause.Paused());
        // While paused, moves and releases are swallowed without ending the pause.
        EXPECT_TRUE(pause.Take(K::PointerMove));
        EXPECT_TRUE(pause.Take(K::PointerUp));
        EXPECT_TRUE(pause.Take(K::PointerDown)) << "the press that goes on";
        EXPECT_FALSE(pause.Paused());
        // The game thus gets a release whose press it never saw, and must cope with it.
        EXPECT_FALSE(pause.Take(K::PointerUp)) << "its release reaches the game, as before";
        EXPECT_TRUE(pause.Take(K::KeyEscape));
        // A second Escape also ends the pause, and is kept from the game like the first.
        EXPECT_TRUE(pause.Take(K::KeyEscape));
        EXPECT_FALSE(pause.Paused());
        EXPECT_FALSE(pause.Take(K::KeyM));
        EXPECT_FALSE(pause.Take(K::QuitRequested));
    }
}

}  // namespace
}  // namespace oob
