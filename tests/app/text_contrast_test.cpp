// Every text reads over whatever is behind it: pictures of the real executable in each level's
// colours, with --text-mask saying which pixels are letters; each letter pixel's colour is held
// against the pixels just around the letters, as a contrast ratio of relative luminance.
#include "TempDir.h"
#include "platform/render/Bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace oob {
namespace {

double Linear(double channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(glm::u8vec4 p) { return 0.2126 * Linear(p.x) + 0.7152 * Linear(p.y) + 0.0722 * Linear(p.z); }

double Contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

struct Reading {
    int letterPixels = 0;
    int ringPixels = 0;
    double lowest = 0;  // the contrast that 99% of the ring's pixels reach or pass
};

// Letter pixels are the mask's fully covered ones; the ring is every pixel no letter touches within
// `reach` of one. Each ring pixel is held against the nearest letter pixel.
Reading Measure(const Bitmap& picture, const Bitmap& mask, int reach) {
    Reading reading;
    const auto covered = [&](int x, int y) { return mask.At(x, y).x; };
    std::vector<double> contrasts;
    for (int y = 0; y < mask.height; ++y) {
        for (int x = 0; x < mask.width; ++x) {
            if (covered(x, y) >= 200) ++reading.letterPixels;
            if (covered(x, y) != 0) continue;
            int best = reach * reach + 1;
            glm::u8vec4 letter{};
            for (int dy = -reach; dy <= reach; ++dy) {
                for (int dx = -reach; dx <= reach; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= mask.width || ny >= mask.height) continue;
                    if (covered(nx, ny) < 200 || dx * dx + dy * dy >= best) continue;
                    best = dx * dx + dy * dy;
                    letter = picture.At(nx, ny);
                }
            }
            if (best > reach * reach) continue;
            contrasts.push_back(Contrast(Luminance(letter), Luminance(picture.At(x, y))));
        }
    }
    reading.ringPixels = int(contrasts.size());
    if (contrasts.empty()) return reading;
    std::sort(contrasts.begin(), contrasts.end());
    reading.lowest = contrasts[contrasts.size() / 100];
    return reading;
}

struct Shot {
    const char* what;
    std::string args;
    bool muted = false;
};

std::vector<Shot> ShotsOf(int level) {
    const std::string at = " --level " + std::to_string(level);
    std::vector<Shot> shots{{"the start screen", at + " --at 0.5 --frames 40"},
                            {"in play, muted", at + " --autoplay --at 4", true}};
    // The tutorial lines, each while it pops in over the road.
    if (level == 0) {
        shots.push_back({"TAP-TAP-TAP", at + " --autoplay --at 6.75"});
        shots.push_back({"HOLD TO JUMP", at + " --autoplay --at 9.88"});
    }
    if (level == 1) shots.push_back({"DON'T HIT THE GLASS", at + " --autoplay --at 1.2"});
    return shots;
}

class TextContrast : public ::testing::TestWithParam<int> {};

TEST_P(TextContrast, EveryTextStandsAtLeastFourAndAHalfToOneAgainstWhatIsAroundIt) {
    for (const Shot& shot : ShotsOf(GetParam())) {
        SCOPED_TRACE(shot.what);
        TempDir dir;
        std::filesystem::create_directories(dir / "data");
        if (shot.muted) std::ofstream(dir / "data/settings.json") << R"({"muted": true})";
        const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY " + std::string(OOBLECK_EXE) +
                                    " --data-dir " + dir / "data" + " --screenshot " + dir / "shot.png" +
                                    " --text-mask " + dir / "mask.png" + shot.args + " >" + dir / "out.txt" +
                                    " 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        std::string error;
        const Bitmap picture = LoadPng(dir / "shot.png", &error);
        const Bitmap mask = LoadPng(dir / "mask.png", &error);
        ASSERT_TRUE(error.empty()) << error;
        ASSERT_EQ(picture.width, mask.width);
        // Two pixels around the letters at 540 wide, as many more as the picture is wider.
        const Reading reading = Measure(picture, mask, std::max(2, picture.width / 270));
        ASSERT_GT(reading.letterPixels, 400) << "the picture shows text";
        ASSERT_GT(reading.ringPixels, 400);
        std::printf("level %d, %s: lowest contrast %.2f:1 over %d pixels around %d letter pixels\n",
                    GetParam() + 1, shot.what, reading.lowest, reading.ringPixels, reading.letterPixels);
        EXPECT_GE(reading.lowest, 4.5) << command;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, TextContrast, ::testing::Range(0, 10),
                         [](const auto& info) { return "Level" + std::to_string(info.param + 1); });

}  // namespace
}  // namespace oob
