#include "app/App.h"

#include "app/Game.h"
#include "app/GameTypes.h"
#include "app/WindowRun.h"
#include "platform/content/Content.h"

namespace oob {
namespace {
int CheckContent(const Options& options, std::ostream& out, std::ostream& err) {
    const std::filesystem::path root = options.contentDir.empty() ? DefaultContentDir() : std::filesystem::path(options.contentDir);
    TypeRegistry registry;
    RegisterGameTypes(registry);
    const ContentErrors errors = CheckGameContent(root, registry);
    if (!errors.empty()) {
        err << FormatErrors(errors);
        return 2;
    }
    out << "content ok: " << root.string() << "\n";
    return 0;
}
}  // namespace

int RunGame(const Options& options, std::ostream& out, std::ostream& err) {
    const auto launched = std::chrono::steady_clock::now();
    if (options.check) return CheckContent(options, out, err);
    // A window nobody can see that never ends would look like a hang.
    if (!options.headless && NoDisplay() && options.frames < 0 && options.seconds < 0 && options.levels < 0 &&
        options.screenshotFile.empty()) {
        err << "oobleck: no display to open a window on; run with --headless, or give --frames, --seconds or "
               "--screenshot to draw offscreen\n";
        return 1;
    }
    int exitCode = 0;
    auto game = Game::Create(options, err, exitCode);
    if (!game) return exitCode;
    // Headless runs draw only when a screenshot is asked for.
    if (options.headless && options.screenshotFile.empty()) {
        while (!game->ShouldStop()) game->Frame(1.0 / 60.0);
    } else {
        exitCode = RunWindowed(*game, launched, err);
    }
    game->Finish(out);
    const int outputs = game->CloseOutputs(err);
    return exitCode != 0 ? exitCode : outputs;
}

}  // namespace oob
