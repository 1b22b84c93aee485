// Runs the real executable through the shell, as a user or script would, and collects its exit code,
// stdout and stderr. A shell prefix can set a limit first (`ulimit -f 1;`); every run is bounded by
// `timeout`, so a run that would block (a FIFO, a lock) fails the test instead of hanging it.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "TempDir.h"

namespace oob::test {

struct Run {
    int code = -1;
    std::string out;
    std::string err;
};

inline std::string ReadText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

inline void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// `program` runs in place of the game's executable (a copy another user can reach).
inline Run RunProgram(const std::string& program, const std::string& args, const TempDir& dir,
                      const std::string& shellPrefix = "", int timeoutSeconds = 60) {
    const std::string errFile = dir / "stderr.txt";
    const std::string command = shellPrefix + " timeout " + std::to_string(timeoutSeconds) + " " + program +
                                " " + args + " 2>" + errFile + " </dev/null";
    Run run;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.out.append(buffer, n);
    const int status = pclose(pipe);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = ReadText(errFile);
    return run;
}

inline Run RunGame(const std::string& args, const TempDir& dir, const std::string& shellPrefix = "",
                   int timeoutSeconds = 60) {
    return RunProgram(OOBLECK_EXE, args, dir, shellPrefix, timeoutSeconds);
}

// How often `needle` occurs in `text`.
inline int Occurrences(const std::string& text, const std::string& needle) {
    int count = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos;
         at = text.find(needle, at + needle.size()))
        ++count;
    return count;
}

}  // namespace oob::test
