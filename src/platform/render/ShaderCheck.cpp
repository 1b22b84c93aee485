#include "platform/render/ShaderCheck.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

#include "platform/content/JsonFile.h"
#include "platform/core/InputFile.h"

extern char** environ;

namespace oob {

namespace fs = std::filesystem;

namespace {

struct Dialect {
    const char* versionLine;
    const char* name;
};

constexpr Dialect kDrawing[] = {{"#version 330 core", "GLSL 3.30"}, {"#version 300 es", "GLSL ES 3.00"}};
constexpr Dialect kCompute[] = {{"#version 430", "GLSL 4.30"}};

std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> words;
    std::istringstream in{std::string(line)};
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

struct Output {
    bool missing = false;  // the program was not found
    bool ran = false;
    int status = 0;
    std::string text;  // stdout and stderr together, or why it could not run
};

// Runs the validator on source given through stdin. The source goes through an unlinked temporary
// file so that neither side waits on the other whatever their sizes.
Output Run(const std::string& validator, std::chrono::seconds limit, const std::string& source,
           std::string_view stage) {
    Output out;
    const fs::path dir = fs::temp_directory_path();
    std::string pattern = (dir / "oob-shader-XXXXXX").string();
    const int input = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (input < 0) {
        out.text = std::string("cannot make a temporary file: ") + std::strerror(errno);
        return out;
    }
    ::unlink(pattern.c_str());
    bool written = true;
    for (std::size_t done = 0; done < source.size();) {
        const ssize_t n = ::write(input, source.data() + done, source.size() - done);
        if (n <= 0) {
            written = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    int pipeFds[2];
    if (!written || ::lseek(input, 0, SEEK_SET) != 0 || ::pipe2(pipeFds, O_CLOEXEC) != 0) {
        out.text = std::string("cannot pass the shader to ") + validator + ": " + std::strerror(errno);
        ::close(input);
        return out;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    const std::string stageText(stage);
    std::vector<std::string> args = {validator, "--stdin", "-S", stageText};
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, validator.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        out.missing = spawned == ENOENT || spawned == EACCES;
        out.text = std::strerror(spawned);
        return out;
    }
    // A hostile file (a preprocessor bomb) must not hang the check: the compiler gets a deadline.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    char buffer[4096];
    bool late = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd readable{pipeFds[0], POLLIN, 0};
        const int ready = left.count() > 0 ? ::poll(&readable, 1, static_cast<int>(left.count())) : 0;
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) {
            late = true;
            ::kill(pid, SIGKILL);
            break;
        }
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out.text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (late) {
        out.ran = false;
        out.text = "took longer than " + std::to_string(limit.count()) + " s";
        return out;
    }
    // The shell's convention for "not found", should the program be a wrapper script.
    out.missing = WIFEXITED(status) && WEXITSTATUS(status) == 127;
    out.ran = !out.missing;
    out.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return out;
}

// The first "ERROR: 0:12: message" of the validator's report; line offset maps back to the file.
ShaderFault FirstError(const std::string& report, const char* dialect, int status) {
    std::istringstream in(report);
    std::string firstText;
    for (std::string line; std::getline(in, line);) {
        int string = 0, number = 0, consumed = 0;
        if (std::sscanf(line.c_str(), "ERROR: %d:%d: %n", &string, &number, &consumed) == 2 && consumed > 0) {
            std::string message = line.substr(static_cast<std::size_t>(consumed));
            while (!message.empty() && (message.back() == ' ' || message.back() == '\r')) message.pop_back();
            return {number, std::string("does not compile as ") + dialect + ": " + message};
        }
        if (firstText.empty() && line.rfind("ERROR: ", 0) == 0) firstText = line.substr(7);
    }
    if (firstText.empty()) firstText = "glslangValidator exited with status " + std::to_string(status);
    return {0, std::string("does not compile as ") + dialect + ": " + firstText};
}

}  // namespace

std::optional<ShaderFault> ShaderCheck::Check(const fs::path& file, std::string_view rel) const {
    std::string reason;
    const std::optional<std::string> source = ReadBoundedFile(file, reason, {kMaxContentFileBytes});
    if (!source) return ShaderFault{0, reason};
    const std::string extension = fs::path(rel).extension().string();
    return CheckSource(*source, extension.empty() ? "" : extension.substr(1));
}

std::optional<ShaderFault> ShaderCheck::CheckSource(const std::string& source, std::string_view stage) const {
    if (stage != "vert" && stage != "frag" && stage != "comp")
        return ShaderFault{0, "a shader file ends in .vert, .frag or .comp"};
    const bool compute = stage == "comp";
    // The renderer compiles the file as it stands, so its own #version line must be the desktop form;
    // the other forms are checked by swapping that one line, which keeps every line number.
    const std::vector<std::string> expected = compute ? std::vector<std::string>{"#version", "430"}
                                                      : std::vector<std::string>{"#version", "330", "core"};
    std::vector<std::string> lines;
    {
        std::istringstream in(source);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    std::size_t versionAt = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto words = Words(lines[i]);
        if (!words.empty() && words[0] == "#version") {
            versionAt = i;
            break;
        }
    }
    const std::string wanted = compute ? "#version 430" : "#version 330 core";
    if (versionAt == lines.size())
        return ShaderFault{
            1, "a " + std::string(compute ? "compute" : "drawing") + " shader begins with " + wanted};
    auto declared = Words(lines[versionAt]);
    if (compute && declared.size() == 3 && declared[2] == "core") declared.pop_back();
    if (declared != expected)
        return ShaderFault{static_cast<int>(versionAt) + 1,
                           "expected " + wanted +
                               (compute ? ""
                                        : " (drawing shaders are also checked as "
                                          "GLSL ES 3.00)") +
                               ", got " + lines[versionAt]};

    const auto dialects = compute ? std::vector<Dialect>(std::begin(kCompute), std::end(kCompute))
                                  : std::vector<Dialect>(std::begin(kDrawing), std::end(kDrawing));
    for (const Dialect& dialect : dialects) {
        std::string text;
        text.reserve(source.size() + 16);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            text += i == versionAt ? std::string(dialect.versionLine) : lines[i];
            text += '\n';
        }
        const Output out = Run(_validator, _deadline, text, stage);
        if (out.missing)
            return ShaderFault{0,
                               _validator +
                                   " was not found, so shaders cannot be checked (it comes with the "
                                   "Debian package glslang-tools)",
                               true};
        if (!out.ran)
            return ShaderFault{
                0, "cannot check as " + std::string(dialect.name) + " with " + _validator + ": " + out.text};
        if (out.status != 0) return FirstError(out.text, dialect.name, out.status);
    }
    return std::nullopt;
}

}  // namespace oob
