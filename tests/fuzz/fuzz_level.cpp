// The content loader on arbitrary bytes given as the first level's template. A level it accepts is then
// built and played for a few seconds by the autoplayer, since accepted content must never crash the game.
#include <cstddef>
#include <cstdint>
#include <sstream>

#include "FuzzContent.h"
#include "app/Game.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    oob::ContentErrors errors;
    if (!oob::fuzz::LoadInputAs<oob::Template>("levels/01-first.json", data, size, errors)) return 0;

    oob::Options options;
    options.headless = true;
    options.autoplay = true;
    options.level = 0;
    options.frames = 240;
    options.contentDir = oob::fuzz::ContentCopy().string();
    options.dataDir = (oob::fuzz::ScratchDir() / "data").string();
    std::ostringstream out;
    std::ostringstream err;
    int code = 0;
    auto game = oob::Game::Create(options, err, code);
    if (!game) return 0;
    while (!game->ShouldStop()) game->Frame(1.0 / 60.0);
    game->Finish(out);
    game->CloseOutputs(err);
    return 0;
}
