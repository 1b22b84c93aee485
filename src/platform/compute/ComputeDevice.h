// The run's compute backend: loads programs from compute/<name>.comp, makes buffers and counts
// dispatches. The app creates one at start (a scene service) after choosing GL or CPU; components
// that run kernels (the fluid surface) find it on their scene.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/compute/ComputeBackend.h"
#include "platform/compute/ComputeBuffer.h"
#include "platform/compute/ComputeProgram.h"

namespace oob {

class ComputeDevice {
public:
    // GL where the context has 4.3 compute, else CPU; a forced backend is taken as it is, except GL
    // without such a context, which is nothing with *error saying why.
    static std::optional<ComputeBackend> Choose(std::optional<ComputeBackend> forced, bool gl43Context,
                                                std::string* error);

    // Whether the CPU backend has a C++ twin for that kernel of that program.
    static bool HasCpuTwin(const std::string& program, const std::string& kernel);

    // Whether a read-back on the GL renderer of that name (GL_RENDERER) needs a memory barrier after
    // the dispatch. Mesa's software rasteriser runs a dispatch to its end before returning, and its
    // barrier instead waits for every frame still being rasterised: a whole frame's stall for nothing.
    static bool ReadBackNeedsBarrier(std::string_view renderer);

    // computeDir is content/compute. GL needs a current 4.3 context for the device's whole life.
    ComputeDevice(ComputeBackend backend, std::string computeDir);
    ComputeDevice(const ComputeDevice&) = delete;
    ComputeDevice& operator=(const ComputeDevice&) = delete;

    ComputeBackend Backend() const { return _backend; }

    // Loaded once and shared by every caller; null with *error naming the file and the fault (a
    // compile error, a kernel with no C++ twin, no declared group size).
    ComputeProgram* LoadProgram(const std::string& name, std::string* error);
    std::unique_ptr<ComputeBuffer> CreateBuffer(std::size_t count) const {
        return std::make_unique<ComputeBuffer>(_backend, count, _contextAlive, _barrierBeforeRead);
    }

    // The GL context is about to go (the window closes before the scene is destroyed): frees the
    // programs now; buffers still held are left to the context. Nothing may be dispatched afterwards.
    void ReleaseContext();
    bool ContextReleased() const { return !*_contextAlive; }

private:
    std::unique_ptr<ComputeProgram> Build(const std::string& name, const std::string& file,
                                          std::string* error) const;

    ComputeBackend _backend;
    std::string _dir;
    std::map<std::string, std::unique_ptr<ComputeProgram>> _programs;
    std::shared_ptr<bool> _contextAlive = std::make_shared<bool>(true);
    bool _barrierBeforeRead = true;
};

}  // namespace oob
