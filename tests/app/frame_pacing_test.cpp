// A window on a virtual X server, whose swap never waits for a refresh, draws about 60 frames a second
// instead of as many as the renderer can; --profile still draws unpaced. Needs a display (scripts/test
// runs under Xvfb); skipped on a machine too busy to draw faster than the pace anyway.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "Exec.h"
#include "TempDir.h"

namespace oob {
namespace {

using test::RunGame;

constexpr double kSeconds = 2;
constexpr double kPaceHz = 60;  // a virtual X server does not say its refresh rate

// Frames per second of a windowed run of a scene that draws next to nothing.
double FramesPerSecond(const TempDir& dir, const std::string& extra, std::string* err = nullptr) {
    const auto run = RunGame("--content " + dir / "content" + " --scene scenes/blank.json --seconds " +
                                 std::to_string(kSeconds) + " --data-dir " + dir / "data " + extra,
                             dir);
    EXPECT_EQ(run.code, 0) << run.err;
    if (err) *err = run.err;
    if (run.code != 0) return 0;
    return nlohmann::json::parse(run.out)["frames"].get<double>() / kSeconds;
}

TEST(FramePacing, AWindowWhoseSwapDoesNotWaitDrawsAtTheRefreshRate) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "missing install: needs a display (scripts/test runs the tests under Xvfb)";
    TempDir dir;
    const std::filesystem::path content = dir.Path() / "content";
    std::filesystem::create_directories(content / "data");
    std::filesystem::create_directories(content / "scenes");
    std::filesystem::copy(std::string(OOBLECK_SOURCE_CONTENT) + "/shaders", content / "shaders");
    std::filesystem::copy(std::string(OOBLECK_SOURCE_CONTENT) + "/data/physics.json", content / "data");
    test::WriteText(content / "scenes/blank.json",
                    R"({"objects": [{"name": "Main Camera", "components": [{"type": "Camera"}]}]})");

    const double unpaced = FramesPerSecond(dir, "--profile");
    if (unpaced < 1.5 * kPaceHz)
        GTEST_SKIP() << "unpaced this machine draws only " << unpaced << " frames a second now";
    std::string err;
    const double paced = FramesPerSecond(dir, "", &err);
    EXPECT_LE(paced, 1.15 * kPaceHz) << "unpaced: " << unpaced;
    EXPECT_GE(paced, 0.6 * kPaceHz) << "unpaced: " << unpaced;
    EXPECT_NE(err.find("the swap does not wait for the display; drawing at most 60 frames a second"),
              std::string::npos)
        << err;
}

}  // namespace
}  // namespace oob
