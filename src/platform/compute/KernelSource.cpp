/*
 * Reads kernel names and the thread-group size out of a kernel file's text, line by line and
 * without GL. Kernels come from marker comments, sizes from the input layout line, and both must
 * be present. The caller has to test *error, since the result is filled in even when one of them
 * is missing.
 */
#include "platform/compute/KernelSource.h"

#include <regex>
#include <sstream>

namespace oob {

KernelSource KernelSource::Parse(const std::string& text, std::string* error) {
    KernelSource source;
    // Must match the whole line; the trailing \s* also takes the carriage return that a file read
    // in binary mode may keep.
    static const std::regex kernelLine(R"(^\s*//\s*kernel:\s*([A-Za-z_][A-Za-z0-9_]*)\s*$)");
    static const std::regex sizeName(R"(local_size_([xyz])\s*=\s*([0-9]+))");
    std::istringstream lines(text);
    std::string line;
    bool sized = false;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        std::smatch match;
        if (std::regex_match(line, match, kernelLine)) source.kernels.push_back(match[1]);
        // Sizes count only on a line holding both texts, so a local_size mentioned elsewhere is
        // passed over.
        if (line.find("layout") == std::string::npos || line.find(" in") == std::string::npos) continue;
        for (auto it = std::sregex_iterator(line.begin(), line.end(), sizeName); it != std::sregex_iterator();
             ++it) {
            const unsigned long value = std::stoul((*it)[2]);
            if (value == 0 || value > 1024) {
                *error = "line " + std::to_string(number) + ": a thread-group size must be 1 to 1024";
                return {};
            }
            // The letter becomes the index: 'x' is 0, 'y' is 1 and 'z' is 2. An axis the line
            // leaves out keeps its initial value.
            source.groupSize[(*it)[1].str()[0] - 'x'] = unsigned(value);
            sized = true;
        }
    }
    if (source.kernels.empty())
        *error = "declares no kernel (a line \"// kernel: Name\")";
    else if (!sized)
        *error = "declares no thread-group size (layout(local_size_x = N) in;)";
    else
        error->clear();
    return source;
}

}  // namespace oob
