#include "app/App.h"
#include "app/Options.h"

#include <iostream>

int main(int argc, char** argv) {
    oob::Options options;
    if (auto code = oob::ParseOptions(argc, argv, options, std::cout, std::cerr)) return *code;
    return oob::RunGame(options, std::cout, std::cerr);
}
