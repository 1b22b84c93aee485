/*
 * Runs an external compiler on one shader and gathers its exit status and output. The source goes
 * into a temporary file that becomes the child's stdin, while stdout and stderr share one pipe,
 * which the parent reads until it closes or the limit passes. The child is then reaped and its
 * status turned into an Output. A failure before the child starts returns early, with ran false
 * and the reason in text.
 */
#include "platform/render/ShaderValidator.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

extern char** environ;

namespace oob::shader_validator {

namespace fs = std::filesystem;

// Runs the validator on source given through stdin. The source goes through an unlinked temporary
// file so that neither side waits on the other whatever their sizes.
Output Run(const std::string& validator, std::chrono::seconds limit, const std::string& source,
           std::string_view stage) {
    Output out;
    const fs::path dir = fs::temp_directory_path();
    std::string pattern = (dir / "oob-shader-XXXXXX").string();
    // mkostemp writes the chosen name into pattern, which unlink then needs. O_CLOEXEC keeps this
    // descriptor out of the child; the dup2 copies made below do not inherit the flag.
    const int input = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (input < 0) {
        out.text = std::string("cannot make a temporary file: ") + std::strerror(errno);
        return out;
    }
    ::unlink(pattern.c_str());
    bool written = true;
    // write may take only part of the data, so it continues from done.
    for (std::size_t done = 0; done < source.size();) {
        const ssize_t n = ::write(input, source.data() + done, source.size() - done);
        if (n <= 0) {
            written = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    int pipeFds[2];
    // The child shares this file offset: without the rewind it would start at the end and read
    // nothing.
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
    // argv points into the strings of args, which must stay unchanged until the spawn.
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, validator.c_str(), &actions, nullptr, argv.data(), environ);
    // The parent's write end has to be closed as well, or read would never see the end of the
    // output.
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
        // Worked out anew each round, so neither signals nor a trickle of output extends the
        // limit: 5 s into a 20 s limit, poll waits at most 15000 ms.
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
    // Reaps the child in the late case too, where the kill above keeps this from waiting on a
    // program that never ends.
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
    // A child ended by a signal gets a nonzero status as well: signal 11 gives 139.
    out.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return out;
}

}  // namespace oob::shader_validator
