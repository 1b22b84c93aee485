// oobleck_longlevel_tool SOURCE TARGET LEVEL REPEATS: writes a long copy of the content (LongLevel).
#include <cstdlib>
#include <iostream>
#include <string>

#include "LongLevel.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: oobleck_longlevel_tool SOURCE TARGET LEVEL REPEATS\n";
        return 2;
    }
    std::string error;
    if (!oob::LongLevel::WriteContent(argv[1], argv[2], argv[3], std::atoi(argv[4]), &error)) {
        std::cerr << "oobleck_longlevel_tool: " << error << "\n";
        return 2;
    }
    return 0;
}
