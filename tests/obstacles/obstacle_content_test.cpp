// The obstacle templates as a level places them: the sandbox scene that holds one of each is
// accepted, and what the pieces cannot run with (negative durations and speeds, a move without its
// two ends or its object, a coin without its model) is refused at its place.
#include "../app/TempDir.h"
#include "app/GameTypes.h"
#include "platform/content/Content.h"
#include "platform/content/TypeRegistry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace oob {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ObstacleContent, TheSandboxWithEveryObstacleIsAccepted) {
    TypeRegistry registry;
    RegisterGameTypes(registry);
    const auto errors = Content(OOBLECK_SOURCE_CONTENT, registry).CheckScene("scenes/obstacles.json");
    EXPECT_TRUE(errors.empty()) << FormatErrors(errors);
}

TEST(ObstacleContent, WhatThePiecesCannotRunWithIsRefusedInTheirFiles) {
    struct Case {
        const char* file;
        const char* what;  // its first occurrence is replaced
        const char* with;
        const char* pointerEnd;
        const char* message;  // a part of the error's text
    };
    const Case cases[] = {
        {"obstacles/moving_barrier.json", "\"_transitDuration\": 1.2", "\"_transitDuration\": -1",
         "/_transitDuration", "out of range"},
        {"obstacles/moving_barrier.json", "\"_pauseDuration\": 0.4", "\"_pauseDuration\": -0.4", "/_pauseDuration",
         "out of range"},
        {"obstacles/swing.json", "\"_durationTo\": 1.1", "\"_durationTo\": -1.1", "/_durationTo", "out of range"},
        {"obstacles/swing.json", "\"_pauseEnd\": 0.2", "\"_pauseEnd\": -0.2", "/_pauseEnd", "out of range"},
        {"obstacles/swing.json", "\"_angle\": 70", "\"_angle\": 400", "/_angle", "out of range"},
        {"obstacles/spinning_barrier.json", "\"_speed\": 1.5", "\"_speed\": -1.5", "/_speed", "out of range"},
    };
    TypeRegistry registry;
    RegisterGameTypes(registry);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.with);
        TempDir dir;
        ASSERT_TRUE(CopyContentWithEdit(OOBLECK_SOURCE_CONTENT, dir.Path(), c.file, c.what, c.with));
        const auto errors = Content(dir.Path() / "content", registry).CheckScene("scenes/obstacles.json");
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors[0].file, std::string("content/") + c.file) << errors[0].ToString();
        if (*c.pointerEnd) {
            EXPECT_TRUE(errors[0].pointer.ends_with(c.pointerEnd)) << errors[0].ToString();
        }
        EXPECT_NE(errors[0].ToString().find(c.message), std::string::npos) << errors[0].ToString();
    }
}

TEST(ObstacleContent, AMoveWithoutEitherEndOrItsObjectAndACoinWithoutItsModelAreRefused) {
    struct Case {
        const char* file;
        const char* field;  // removed from the file
        const char* needs;  // the error names it
    };
    const Case cases[] = {
        {"obstacles/moving_barrier.json", "_leftPoint", "_leftPoint"},
        {"obstacles/moving_barrier.json", "_rightPoint", "_rightPoint"},
        {"obstacles/moving_barrier.json", "_transitionObject", "_transitionObject"},
        {"obstacles/coin.json", "_model", "_model"},
    };
    TypeRegistry registry;
    RegisterGameTypes(registry);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": without " + c.field);
        TempDir dir;
        fs::copy(OOBLECK_SOURCE_CONTENT, dir.Path() / "content", fs::copy_options::recursive);
        const fs::path file = dir.Path() / "content" / c.file;
        std::string text = ReadText(file);
        // Rename the key: an unknown field would be an error of its own, so turn it into a null.
        const std::string key = std::string("\"") + c.field + "\": ";
        const auto at = text.find(key);
        ASSERT_NE(at, std::string::npos);
        const auto valueEnd = text.find('}', at);
        text.replace(at, valueEnd + 1 - at, key + "null");
        std::ofstream(file, std::ios::binary) << text;
        const auto errors = Content(dir.Path() / "content", registry).CheckScene("scenes/obstacles.json");
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors[0].file, std::string("content/") + c.file) << errors[0].ToString();
        EXPECT_NE(errors[0].ToString().find(c.needs), std::string::npos) << errors[0].ToString();
    }
}

}  // namespace
}  // namespace oob
