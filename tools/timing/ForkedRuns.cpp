/*
 * The parent plays the replay once and, just before the frame where a variant parts, forks a copy
 * of the running game. The copy takes the variant's script, plays to the end, sends its RunOutcome
 * through a pipe and exits. The parent keeps each copy's variant and pipe in a map, and collects
 * answers when all job slots are taken and again at the end. Variants that never part during the
 * run get the parent's own outcome.
 */
#include "ForkedRuns.h"

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <numeric>
#include <utility>

#include "app/Game.h"
#include "platform/path/PathFollower.h"
#include "player/PlayerLifecycle.h"

namespace oob {
namespace {

// Parent and copies advance by the same fixed step, so frame numbers mean the same in each run.
constexpr double kFrame = 1.0 / 60.0;

RunOutcome PlayOut(Game& game) {
    while (!game.ShouldStop()) game.Frame(kFrame);
    return {game.Won() > 0, game.GetScene().GetTime().frameCount, false};
}

}  // namespace

bool PlayVariants(const Options& options, const std::vector<InputEvent>& replay,
                  const std::vector<ShiftedReplay>& variants, int jobs, std::vector<RunOutcome>& outcomes,
                  RunOutcome& original, PathDistances& along, std::ostream& err) {
    int code = 0;
    std::unique_ptr<Game> game = Game::Create(options, err, code);
    if (!game) return false;
    game->ReplaceScript(replay);
    outcomes.assign(variants.size(), {});
    along.assign(1, 0.0f);  // frame 0

    std::vector<std::size_t> order(variants.size());
    // Sorted by parting frame, the variants can be served in one pass over the run. Those with -1,
    // which equal the replay, come first.
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return variants[a].divergesAt < variants[b].divergesAt; });
    std::vector<std::size_t> likeOriginal;  // variants that never part from the replay
    std::map<pid_t, std::pair<std::size_t, int>> running;  // the copy's variant and the pipe it answers on
    // Blocks until a child ends. Reading only after its exit works because the small outcome fits
    // in the pipe's buffer, so the copy never waits for a reader.
    const auto reap = [&] {
        int status = 0;
        const pid_t pid = waitpid(-1, &status, 0);
        const auto it = running.find(pid);
        if (it == running.end()) return;
        const auto [variant, fd] = it->second;
        RunOutcome outcome;
        const bool answered = read(fd, &outcome, sizeof outcome) == static_cast<ssize_t>(sizeof outcome);
        close(fd);
        // A short answer, a signal or a non-zero exit all count as a crash, with the frame count
        // left at 0.
        if (!answered || !WIFEXITED(status) || WEXITSTATUS(status) != 0) outcome = {false, 0, true};
        outcomes[variant] = outcome;
        running.erase(it);
    };

    std::size_t next = 0;
    for (;;) {
        const long frame = game->GetScene().GetTime().frameCount;
        // A variant parts at the frame it changes: the copy plays that frame with the new input.
        for (; next < order.size() && (variants[order[next]].divergesAt <= frame + 1 || game->ShouldStop());
             ++next) {
            const std::size_t v = order[next];
            // Once the game has stopped, a variant that would part later had the same input
            // throughout, so it shares the replay's outcome.
            if (variants[v].divergesAt < 0 || game->ShouldStop()) {
                likeOriginal.push_back(v);
                continue;
            }
            while (static_cast<int>(running.size()) >= jobs) reap();
            int pipeEnds[2];
            if (pipe(pipeEnds) != 0) {
                err << "timing: no pipe for a copy of the game\n";
                return false;
            }
            // Output still buffered at the fork would exist in both processes and could be printed
            // twice.
            std::cout.flush();
            std::cerr.flush();
            std::fflush(nullptr);
            const pid_t pid = fork();
            if (pid < 0) {
                err << "timing: could not fork a copy of the game\n";
                return false;
            }
            if (pid == 0) {
                close(pipeEnds[0]);
                game->ReplaceScript(variants[v].script);
                const RunOutcome outcome = PlayOut(*game);
                const bool sent = write(pipeEnds[1], &outcome, sizeof outcome) == static_cast<ssize_t>(sizeof outcome);
                // Nothing of the parent's (its game, its buffers) is torn down twice.
                _exit(sent ? 0 : 3);
            }
            // With the parent's write end closed, a copy that dies silently gives end of file
            // instead of a read that hangs.
            close(pipeEnds[1]);
            running[pid] = {v, pipeEnds[0]};
        }
        // Checked after the variant loop, so the variants left over at the end of the run have
        // been sorted into likeOriginal.
        if (game->ShouldStop()) break;
        game->Frame(kFrame);
        const PathFollower* follower = PlayerLifecycle::IsRegistered()
                                           ? PlayerLifecycle::Default().GetComponentInChildren<PathFollower>(true)
                                           : nullptr;
        // One entry follows each frame, after the one for frame 0, so the index is the frame
        // number.
        along.push_back(follower ? static_cast<float>(follower->Sample().distance) : 0.0f);
    }
    original = {game->Won() > 0, game->GetScene().GetTime().frameCount, false};
    for (const std::size_t v : likeOriginal) outcomes[v] = original;
    while (!running.empty()) reap();
    return true;
}

}  // namespace oob
