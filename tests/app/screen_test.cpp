// Pictures of the real executable, drawn without a display, checked by pixel probes. The display is
// taken away even under Xvfb: many software-rendered windows on one virtual X server crawl.
#include "TempDir.h"
#include "platform/render/Bitmap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace oob {
namespace {

Bitmap Shoot(const TempDir& dir, const std::string& args) {
    const std::string png = dir / "shot.png";
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY " + std::string(OOBLECK_EXE) + " --data-dir " + dir / "data" + " --screenshot " + png +
                                " " + args + " >" + dir / "out.txt" + " 2>" + dir / "err.txt";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::string error;
    Bitmap image = LoadPng(png, &error);
    EXPECT_TRUE(error.empty()) << error;
    return image;
}

struct Rgb {
    int r, g, b;
};

// Pixel from the top left of the picture, as a person reads it.
Rgb At(const Bitmap& image, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * image.width + x) * 4;
    return {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2]};
}

bool IsButtonGreen(Rgb c) { return c.g > 150 && c.r < 90 && c.b < 140; }
bool IsWhite(Rgb c) { return c.r > 235 && c.g > 235 && c.b > 235; }

// How many pixels of a row range pass the test: a cheap way to find text in a band.
int Count(const Bitmap& image, int y0, int y1, bool (*test)(Rgb)) {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = 0; x < image.width; ++x) n += test(At(image, x, y));
    }
    return n;
}

TEST(Screens, StartScreenShowsTitleMoneyWithGemAndTheStartButton) {
    TempDir dir;
    const Bitmap image = Shoot(dir, "--at 0.5 --frames 40");
    ASSERT_EQ(image.width, 540);
    ASSERT_EQ(image.height, 960);
    EXPECT_TRUE(IsButtonGreen(At(image, 150, 768))) << "the start button";
    EXPECT_GT(Count(image, 160, 225, IsWhite), 1500) << "the \"Level 1\" title";
    EXPECT_GT(Count(image, 255, 300, [](Rgb c) { return c.g > 150 && c.r < 120 && c.b > 80 && c.b < 200; }), 20)
        << "the gem after the money";
    EXPECT_GT(Count(image, 255, 300, [](Rgb c) { return c.r > 230 && c.g > 200 && c.b < 170; }), 50)
        << "the yellow money digits";
}

TEST(Screens, AfterTappingStartTheInGameDisplayReplacesTheStartScreen) {
    TempDir dir;
    std::ofstream(dir / "tap.jsonl") << R"({"frame": 30, "tap": "StartButton"})" << "\n";
    const Bitmap image = Shoot(dir, "--at 1.0 --frames 70 --input " + dir / "tap.jsonl");
    EXPECT_FALSE(IsButtonGreen(At(image, 150, 768))) << "the start screen faded out";
    EXPECT_LT(Count(image, 160, 225, IsWhite), 200) << "no title any more";
    EXPECT_GT(Count(image, 20, 75, [](Rgb c) { return c.r > 230 && c.g > 200 && c.b < 170; }), 50)
        << "the coin counter at the top";
    std::ifstream out(dir / "out.txt");
    std::string summary;
    std::getline(out, summary);
    EXPECT_NE(summary.find("\"state\": \"Process\""), std::string::npos) << summary;
}

TEST(Screens, WhileMutedAPlateInTheTopLeftCornerSaysSo) {
    // The corner's dark plate and its white letters, counted in the top left of the picture.
    const auto corner = [](const Bitmap& image, bool (*test)(Rgb)) {
        int n = 0;
        for (int y = 25; y < 75; ++y)
            for (int x = 20; x < 230; ++x) n += test(At(image, x, y));
        return n;
    };
    const auto dark = [](Rgb c) { return c.r + c.g + c.b < 200; };
    for (const bool muted : {false, true}) {
        SCOPED_TRACE(muted ? "muted" : "with sound");
        TempDir dir;
        std::filesystem::create_directories(dir / "data");
        if (muted) std::ofstream(dir / "data/settings.json") << R"({"muted": true})";
        const Bitmap image = Shoot(dir, "--level 4 --at 0.5 --frames 40");
        if (muted) {
            EXPECT_GT(corner(image, dark), 3000) << "the plate";
            EXPECT_GT(corner(image, IsWhite), 300) << "its letters";
        } else {
            EXPECT_LT(corner(image, IsWhite), 20);
            EXPECT_LT(corner(image, dark), 500);
        }
    }
}

}  // namespace
}  // namespace oob
