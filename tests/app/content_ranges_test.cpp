// The numbers the game cannot run with, refused by the check of the shipped scene wherever they are
// authored (the scene, a level, a data asset), and the odd but usable ones it still takes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "TempDir.h"
#include "app/GameTypes.h"
#include "platform/content/Content.h"
#include "platform/content/TypeRegistry.h"

namespace oob {
namespace {

namespace fs = std::filesystem;

struct Case {
    const char* file;  // inside the content root
    // The text has to match the shipped file to the character, spaces included. When a shipped
    // value changes, its row here must change with it.
    const char* what;  // its first occurrence is replaced
    const char* with;
    const char* pointer;  // the error's pointer ends with this; empty: the scene stays legal
};

// Several rows work in pairs to pin a limit from both sides: a fontSize of 1000 passes while
// 100000 is refused, and a blendTime of 0 passes while -1 is refused.
const Case kCases[] = {
    {"data/game_data.json", "\"jumpHeight\": 2.2", "\"jumpHeight\": 0", "/jumpHeight"},  // a divisor
    {"data/game_data.json", "\"maxDrownSpeed\": 1.6", "\"maxDrownSpeed\": -1", "/maxDrownSpeed"},
    {"data/game_data.json", "\"playerSpeed\": 7.0", "\"playerSpeed\": -7", "/playerSpeed"},
    {"data/game_data.json", "\"obleckSolidTimeSnatch\": 1.1", "\"obleckSolidTimeSnatch\": -0.5",
     "/obleckSolidTimeSnatch"},
    {"data/game_data.json", "[1.0, 1.0, 1.0, 0.55]", "[1.0, -1.0, 1.0, 0.55]", "/landMarkerColor/1"},
    {"data/game_data.json", "\"jumpDuration\": 0.38", "\"jumpDuration\": 0", "/jumpDuration"},  // a divisor too
    {"data/game_data.json", "\"nonDrownBounds\": 0.6", "\"nonDrownBounds\": 0", ""},
    {"scenes/main.json", "\"fontSize\": 120", "\"fontSize\": 0", "/fontSize"},
    {"scenes/main.json", "\"fontSize\": 120", "\"fontSize\": 100000", "/fontSize"},
    {"scenes/main.json", "\"fontSize\": 120", "\"fontSize\": 1000", ""},
    {"scenes/main.json", "\"colour\": [1, 1, 1, 1]", "\"colour\": [255, 255, 255, 1]", "/colour/0"},
    {"scenes/main.json", "\"fieldOfView\": 55", "\"fieldOfView\": 0", "/fieldOfView"},
    {"scenes/main.json", "\"fieldOfView\": 55", "\"fieldOfView\": 180", "/fieldOfView"},
    {"scenes/main.json", "\"fieldOfView\": 55", "\"fieldOfView\": 55, \"nearClip\": 0", "/nearClip"},
    {"scenes/main.json", "\"blendTime\": 1.0", "\"blendTime\": -1", "/blendTime"},
    {"scenes/main.json", "\"blendTime\": 1.0", "\"blendTime\": 0", ""},  // a cut
    {"scenes/main.json", "\"type\": \"OpacityGroup\"", "\"type\": \"OpacityGroup\", \"opacity\": 1.5",
     "/opacity"},
    {"scenes/main.json", "\"type\": \"Canvas\"", "\"type\": \"Canvas\", \"referenceResolution\": [0, 1920]",
     "/referenceResolution/0"},
    {"scenes/main.json", "\"type\": \"Panel\"", "\"type\": \"Panel\", \"_animDuration\": -0.25",
     "/_animDuration"},
    {"levels/01-first.json", "\"fieldOfView\": 50", "\"fieldOfView\": -50", "/fieldOfView"},
};

// The size test has to come first: with a longer end the unsigned subtraction would wrap and
// compare would throw. For "/a/opacity" and "/opacity" it compares 8 characters from position 2.
// An empty end matches every text.
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(ContentRanges, NumbersTheGameCannotRunWithAreRefusedWhereTheyAreAuthored) {
    TypeRegistry registry;
    RegisterGameTypes(registry);
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.with);
        // Each row edits a fresh copy, so an earlier row's bad number cannot add a second error to
        // this one.
        TempDir dir;
        ASSERT_TRUE(CopyContentWithEdit(OOBLECK_SOURCE_CONTENT, dir.Path(), c.file, c.what, c.with));

        // The check starts from the main scene even when the edit is in a level or a data asset,
        // so those rows also show that it follows the scene to the files it uses.
        const auto errors = Content(dir.Path() / "content", registry).CheckScene("scenes/main.json");
        if (std::string(c.pointer).empty()) {
            EXPECT_TRUE(errors.empty()) << FormatErrors(errors);
            continue;
        }
        // One bad value must give one error. The colour row has three channels at 255 and still
        // expects a single error, at index 0. The assertion also guards the reads of errors[0]
        // below.
        ASSERT_EQ(errors.size(), 1u) << FormatErrors(errors);
        EXPECT_EQ(errors[0].file, std::string("content/") + c.file);
        EXPECT_TRUE(EndsWith(errors[0].pointer, c.pointer)) << errors[0].ToString();
        // The wording separates a range error from another complaint about the same field, such as
        // a wrong type.
        EXPECT_NE(errors[0].message.find("out of range ("), std::string::npos) << errors[0].ToString();
    }
}

}  // namespace
}  // namespace oob
