// --compute through the executable: a backend that cannot run stops the game before it starts, and
// each backend that can runs a level to the end with the same outcome.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "TempDir.h"

namespace oob {
namespace {

struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
};

Outcome Exec(const std::string& args, const TempDir& dir, const std::string& environment = "") {
    std::string line = args;
    if (const auto at = line.find("SHOT"); at != std::string::npos) line.replace(at, 4, dir / "shot.png");
    const std::string command = environment + " " + std::string(OOBLECK_EXE) + " " + line + " --data-dir " +
                                dir / "data" + " 2>" + dir / "stderr.txt";
    Outcome run;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.out.append(buffer, n);
    const int status = pclose(pipe);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::stringstream text;
    text << std::ifstream(dir / "stderr.txt").rdbuf();
    run.err = text.str();
    return run;
}

TEST(ComputeOption, RefusedWhereItCannotRun) {
    struct Case {
        const char* args;
        const char* environment;
        const char* says;
    } cases[] = {
        {"--headless --frames 2 --compute gl", "", "--compute gl needs a GL 4.3 context"},
        // A drawing run on the 3.3 path has a context, but no compute in it.
        {"--headless --screenshot SHOT --at 0 --frames 2 --compute gl",
         "SDL_VIDEODRIVER=offscreen MESA_GL_VERSION_OVERRIDE=3.3 MESA_GLSL_VERSION_OVERRIDE=330",
         "(the context is GL 3.3)"},
        {"--headless --frames 2 --compute gpu", "", "--compute"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const Outcome run = Exec(c.args, dir, c.environment);
        EXPECT_EQ(run.code, 2) << c.args << "\n" << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.args << "\n" << run.err;
        // Refused before the first frame: no summary, or one of a run that played nothing.
        if (!run.out.empty()) {
            EXPECT_EQ(nlohmann::json::parse(run.out)["frames"], 0) << c.args;
        }
    }
}

TEST(ComputeOption, EachBackendRunsWhereItCan) {
    struct Case {
        const char* args;
        const char* environment;
    } cases[] = {
        {"--headless --frames 30 --compute cpu", ""},
        {"--headless --screenshot SHOT --at 0.2 --frames 30 --compute gl", "SDL_VIDEODRIVER=offscreen"},
        {"--headless --screenshot SHOT --at 0.2 --frames 30 --compute cpu", "SDL_VIDEODRIVER=offscreen"},
        // Unforced on the 3.3 path: the C++ twins, not a refusal.
        {"--headless --screenshot SHOT --at 0.2 --frames 30",
         "SDL_VIDEODRIVER=offscreen MESA_GL_VERSION_OVERRIDE=3.3 MESA_GLSL_VERSION_OVERRIDE=330"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const Outcome run = Exec(c.args, dir, c.environment);
        ASSERT_EQ(run.code, 0) << c.args << "\n" << run.err;
        EXPECT_EQ(nlohmann::json::parse(run.out)["frames"], 30) << c.args;
    }
}

}  // namespace
}  // namespace oob
