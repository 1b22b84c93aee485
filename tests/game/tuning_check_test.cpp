#include "../app/TempDir.h"
#include "app/GameTypes.h"
#include "game/GameData.h"
#include "platform/content/Content.h"

#include <gtest/gtest.h>

#include <fstream>

namespace oob {
namespace {

// Jumps divide by jumpHeight and jumpDuration: a tuning file that would make them divide by zero is
// refused where the value is (or where it is missing, since an unauthored number is 0).
TEST(TuningCheck, JumpHeightAndDurationMustBePositive) {
    struct Case {
        const char* fields;
        const char* pointer;  // empty: accepted
    };
    const Case cases[] = {
        {R"("jumpHeight": 2, "jumpDuration": 0.4)", ""},
        {R"("jumpHeight": 0.001, "jumpDuration": 0.001)", ""},
        {R"("jumpHeight": 0, "jumpDuration": 0.4)", "/jumpHeight"},
        {R"("jumpHeight": -1, "jumpDuration": 0.4)", "/jumpHeight"},
        {R"("jumpHeight": 2, "jumpDuration": 0)", "/jumpDuration"},
        {R"("jumpHeight": 2, "jumpDuration": -0.5)", "/jumpDuration"},
        {R"("jumpDuration": 0.4)", "/jumpHeight"},
    };
    TypeRegistry registry;
    RegisterGameTypes(registry);
    for (const auto& c : cases) {
        TempDir dir;
        std::filesystem::create_directories(dir.Path() / "data");
        std::ofstream(dir.Path() / "data/game_data.json") << R"({"type": "GameData", )" << c.fields << "}";
        Content content(dir.Path(), registry);
        ContentErrors errors;
        const auto data = content.LoadAsset<GameData>("data/game_data.json", errors);
        if (std::string(c.pointer).empty()) {
            EXPECT_TRUE(data) << c.fields << "\n" << FormatErrors(errors);
            EXPECT_TRUE(errors.empty()) << FormatErrors(errors);
            continue;
        }
        EXPECT_FALSE(data) << c.fields;
        ASSERT_EQ(errors.size(), 1u) << c.fields << "\n" << FormatErrors(errors);
        EXPECT_EQ(errors[0].pointer, c.pointer) << errors[0].ToString();
        EXPECT_NE(errors[0].file.find("data/game_data.json"), std::string::npos) << errors[0].ToString();
    }
}

}  // namespace
}  // namespace oob
