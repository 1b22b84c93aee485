// Each level's road, water and goo as its files colour them and its sun lights them: the road stands
// out from the water a runner can fall into, and a solid pool looks like firm ground, paler than the
// road, never a dark hole in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>

#include "oobleck/FluidSurface.h"
#include "platform/content/ContentError.h"
#include "platform/render/LevelPalette.h"
#include "platform/render/MaterialFile.h"

namespace oob {
namespace {

namespace fs = std::filesystem;
const fs::path kContent = OOBLECK_SOURCE_CONTENT;

std::string ReadText(const fs::path& file) {
    std::stringstream text;
    text << std::ifstream(file, std::ios::binary).rdbuf();
    return text.str();
}

// Relative luminance of a colour as the screen shows it (the shaders write their values as they are).
double Luminance(glm::vec3 c) {
    const auto linear = [](double v) {
        v = std::clamp(v, 0.0, 1.0);
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.x) + 0.7152 * linear(c.y) + 0.0722 * linear(c.z);
}

double Contrast(glm::vec3 a, glm::vec3 b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What a level draws its surfaces with: the first file of each kind that it or its road pieces name.
struct LevelLookFiles {
    std::string road, water, goo, palette;
};

LevelLookFiles FilesOf(const fs::path& level) {
    std::string text = ReadText(level);
    const std::regex piece(R"re("piece": "([^"]+)")re");
    std::set<std::string> pieces;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), piece); it != std::sregex_iterator(); ++it)
        pieces.insert((*it)[1]);
    for (const std::string& file : pieces) text += ReadText(kContent / file);
    const auto first = [&text](const char* pattern) {
        std::smatch match;
        return std::regex_search(text, match, std::regex(pattern)) ? match.str(1) : std::string();
    };
    LevelLookFiles files{first(R"re((materials/road_[a-z]+\.json))re"), first(R"re((materials/water(_[a-z]+)?\.json))re"),
                         first(R"re((materials/(goo_[a-z]+|oobleck)\.json))re"), first(R"re("palette": "([^"]+)")re")};
    // A pool that names no goo is drawn in the pool piece's own.
    if (files.goo.empty()) files.goo = "materials/oobleck.json";
    return files;
}

// A flat surface under the level's sun and ambient light, with its glow; a see-through one (the water,
// drawn over the sky's horizon) blended over that.
glm::vec3 LitTop(const Material& material, const LevelPalette& palette) {
    const glm::vec4 base = material.GetColor("_BaseColor", glm::vec4(1));
    const glm::vec4 glow = material.GetColor("_EmissionColor", glm::vec4(0));
    const float facing = std::max(0.0f, -palette.sun.direction.y);
    const glm::vec3 light = palette.sun.ambient + palette.sun.colour * palette.sun.intensity * facing;
    const glm::vec3 lit = glm::vec3(base) * light + glm::vec3(glow);
    return material.Transparent() ? glm::mix(palette.horizon, lit, base.w) : lit;
}

TEST(LevelColours, RoadStandsOutFromWaterAndASolidPoolIsNeverDarkerThanTheRoad) {
    int levels = 0;
    for (const auto& entry : fs::directory_iterator(kContent / "levels")) {
        if (entry.path().extension() != ".json") continue;
        SCOPED_TRACE(entry.path().filename().string());
        const LevelLookFiles files = FilesOf(entry.path());
        ASSERT_FALSE(files.road.empty() || files.water.empty() || files.goo.empty() || files.palette.empty())
            << files.road << ", " << files.water << ", " << files.goo << ", " << files.palette;
        ContentError paletteError;
        std::ifstream paletteFile(kContent / files.palette);
        const auto palette = ReadLevelPalette(nlohmann::json::parse(paletteFile), paletteError);
        ASSERT_TRUE(palette) << paletteError.message;
        const auto drawn = [&](const std::string& file) {
            std::string error;
            auto material = LoadMaterialFile(kContent / file, error);
            EXPECT_TRUE(material) << error;
            return material ? palette->Recolour(material) : std::make_shared<Material>("lit");
        };
        const auto road = drawn(files.road), water = drawn(files.water), goo = drawn(files.goo);
        Material crust = *goo;
        crust.SetColor("_BaseColor", FluidSurface::SolidColour(goo->GetColor("_BaseColor")));
        const glm::vec3 roadTop = LitTop(*road, *palette), waterTop = LitTop(*water, *palette);
        const glm::vec3 liquidTop = LitTop(*goo, *palette), solidTop = LitTop(crust, *palette);
        std::printf("%s: road/water %.2f:1, luminance road %.3f, solid pool %.3f, liquid %.3f\n",
                    entry.path().filename().string().c_str(), Contrast(roadTop, waterTop), Luminance(roadTop),
                    Luminance(solidTop), Luminance(liquidTop));
        EXPECT_GE(Contrast(roadTop, waterTop), 1.8) << files.road << " against " << files.water;
        EXPECT_GE(Luminance(solidTop), Luminance(roadTop)) << "a solid " << files.goo << " is no darker than "
                                                          << files.road;
        EXPECT_GT(Luminance(solidTop), Luminance(liquidTop) * 1.3) << "turning solid shows";
        ++levels;
    }
    EXPECT_EQ(levels, 10);
}

}  // namespace
}  // namespace oob
