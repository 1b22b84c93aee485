#include "platform/window/FrameLoop.h"

#include <emscripten.h>

#include <memory>
#include <utility>

namespace oob {
namespace {
struct Loop {
    std::function<bool()> frame;
    std::function<int()> last;
};

void OneFrame(void* data) {
    auto* loop = static_cast<Loop*>(data);
    if (loop->frame()) return;
    emscripten_cancel_main_loop();
    const int code = loop->last();
    delete loop;
    emscripten_force_exit(code);
}
}  // namespace

int RunFrameLoop(std::function<bool()> frame, std::function<int()> last) {
    auto* loop = new Loop{std::move(frame), std::move(last)};
    // 0 frames a second: the browser's own pace. Simulating an infinite loop, this does not return.
    emscripten_set_main_loop_arg(OneFrame, loop, 0, 1);
    return 0;
}

bool HostPacesFrames() { return true; }

}  // namespace oob
