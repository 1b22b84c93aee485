/*
 * Turns a program name into a runnable ComputeProgram for the backend given at construction.
 * LoadProgram answers from its map first. Otherwise Build reads the file, lets KernelSource::Parse
 * find kernels and group size, pairs each kernel with its entry in kTwins, and on GL also compiles
 * the text. Failures come back as null or 0 with *error filled in on the way up. ReleaseContext
 * ends loading for good by clearing a flag that the device's buffers share.
 */
#include "platform/compute/ComputeDevice.h"

#include <epoxy/gl.h>

#include <sstream>

#include "platform/compute/FluidKernel.h"
#include "platform/content/JsonFile.h"
#include "platform/core/InputFile.h"
#include "platform/compute/KernelSource.h"

namespace oob {

namespace {

// Both names are compared by content, and the program name carries no folder or .comp: "fluid",
// not "compute/fluid.comp".
struct Twin {
    const char* program;
    const char* kernel;
    CpuKernel run;
};
// Every kernel under content/compute has its C++ twin here.
constexpr Twin kTwins[] = {{"fluid", "Calculate", &FluidCalculate}};

// Null means no twin is listed. Build treats that as an error on the CPU backend only, while
// HasCpuTwin reports it whatever the backend.
CpuKernel FindTwin(const std::string& program, const std::string& kernel) {
    for (const Twin& twin : kTwins)
        if (program == twin.program && kernel == twin.kernel) return twin.run;
    return nullptr;
}

// Returns a linked program that the caller must delete, or 0 with *error set. Each failure path
// deletes the GL object it made, so 0 leaves nothing to free.
unsigned CompileGl(const std::string& text, std::string* error) {
    const GLuint shader = glCreateShader(GL_COMPUTE_SHADER);
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    // Serves both the compile and the link log. GL cuts a longer log to this size and returns a
    // length without the terminator, so the substr calls drop the unused zero bytes.
    std::string log(4096, '\0');
    if (!ok) {
        GLsizei length = 0;
        glGetShaderInfoLog(shader, GLsizei(log.size()), &length, log.data());
        *error = "does not compile: " + log.substr(0, std::size_t(length));
        glDeleteShader(shader);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, shader);
    glLinkProgram(program);
    // The shader is still attached, so GL only marks it for deletion and frees it together with
    // the program. No one has to keep its id.
    glDeleteShader(shader);
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLsizei length = 0;
        glGetProgramInfoLog(program, GLsizei(log.size()), &length, log.data());
        *error = "does not link: " + log.substr(0, std::size_t(length));
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

}  // namespace

std::optional<ComputeBackend> ComputeDevice::Choose(std::optional<ComputeBackend> forced, bool gl43Context,
                                                    std::string* error) {
    // Only a forced GL can fail here. A forced CPU is returned below even when the context could
    // run compute.
    if (forced == ComputeBackend::Gl && !gl43Context) {
        *error = "--compute gl needs a GL 4.3 context with compute shaders, and this run has none";
        return std::nullopt;
    }
    if (forced) return forced;
    return gl43Context ? ComputeBackend::Gl : ComputeBackend::Cpu;
}

bool ComputeDevice::HasCpuTwin(const std::string& program, const std::string& kernel) {
    return FindTwin(program, kernel) != nullptr;
}

bool ComputeDevice::ReadBackNeedsBarrier(std::string_view renderer) {
    return renderer.find("llvmpipe") == std::string_view::npos;
}

ComputeDevice::ComputeDevice(ComputeBackend backend, std::string computeDir)
    : _backend(backend), _dir(std::move(computeDir)) {
    // The CPU backend may run with no context at all, so it must leave before the first GL call.
    if (backend != ComputeBackend::Gl) return;
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // glGetString may return null, which a string_view cannot be built from. The empty name that
    // replaces it does not contain "llvmpipe", so the barrier stays on.
    _barrierBeforeRead = ReadBackNeedsBarrier(renderer ? renderer : "");
}

void ComputeDevice::ReleaseContext() {
    // The programs go while the context is still current, because destroying one deletes its GL
    // program. Pointers that LoadProgram handed out dangle from here on.
    _programs.clear();
    *_contextAlive = false;
}

ComputeProgram* ComputeDevice::LoadProgram(const std::string& name, std::string* error) {
    // After ReleaseContext the map is empty, so every later call falls through to the error below,
    // on the CPU backend too.
    if (auto found = _programs.find(name); found != _programs.end()) return found->second.get();
    if (ContextReleased()) {
        *error = "compute: the GL context is gone";
        return nullptr;
    }
    const std::string file = _dir + "/" + name + ".comp";
    auto program = Build(name, file, error);
    if (!program) {
        *error = file + ": " + *error;
        return nullptr;
    }
    // Only successes are stored, so a failed name is read and built again at the next call. The
    // map owns the program, and the pointer stays good while other programs are added.
    return (_programs[name] = std::move(program)).get();
}

std::unique_ptr<ComputeProgram> ComputeDevice::Build(const std::string& name, const std::string& file,
                                                     std::string* error) const {
    const std::optional<std::string> text = ReadBoundedFile(file, *error, {kMaxContentFileBytes});
    if (!text) return nullptr;
    // Parse empties *error when it succeeds, so the text itself is the test for failure.
    const KernelSource source = KernelSource::Parse(*text, error);
    if (!error->empty()) return nullptr;

    std::vector<ComputeProgram::Kernel> kernels;
    for (const std::string& kernel : source.kernels) {
        // Looked up for GL as well, where a missing twin is simply stored as null.
        CpuKernel twin = FindTwin(name, kernel);
        if (_backend == ComputeBackend::Cpu && !twin) {
            *error = "kernel '" + kernel + "' has no C++ twin for the CPU backend";
            return nullptr;
        }
        kernels.push_back({kernel, twin});
    }
    unsigned glProgram = 0;
    if (_backend == ComputeBackend::Gl) {
        // One entry point per GL program: a file with several kernels would need one program each.
        if (kernels.size() != 1) {
            *error = "the GL backend takes one kernel per file";
            return nullptr;
        }
        glProgram = CompileGl(*text, error);
        if (!glProgram) return nullptr;
        GLint size[3] = {0, 0, 0};
        glGetProgramiv(glProgram, GL_COMPUTE_WORK_GROUP_SIZE, size);
        // Parse reads the size as plain text while GL reports what it compiled. If the two
        // disagreed, say 64,1,1 against 8,1,1, callers would work out their group counts from the
        // wrong size.
        if (glm::uvec3(unsigned(size[0]), unsigned(size[1]), unsigned(size[2])) != source.groupSize) {
            // No ComputeProgram owns the GL program yet, so it has to be deleted by hand here.
            glDeleteProgram(glProgram);
            *error = "the thread-group size GL reports differs from the one its layout line declares";
            return nullptr;
        }
    }
    return std::make_unique<ComputeProgram>(_backend, name, std::move(kernels), source.groupSize, glProgram);
}

}  // namespace oob
