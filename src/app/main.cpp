#include "app/App.h"
#include "app/Options.h"

#include <csignal>
#include <iostream>

int main(int argc, char** argv) {
    // Under a file-size limit a write then fails with EFBIG, which is reported, instead of killing the game.
    std::signal(SIGXFSZ, SIG_IGN);
    oob::Options options;
    if (auto code = oob::ParseOptions(argc, argv, options, std::cout, std::cerr)) return *code;
    return oob::RunGame(options, std::cout, std::cerr);
}
