// The GL 4.3 compute entry points that WebGL 2 lacks. Reaching one is a programmer's mistake: the
// compute device runs the CPU twin of every kernel in the browser.
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>

namespace {
[[noreturn]] void Missing(const char* name) {
    std::fprintf(stderr, "oobleck: %s called in the browser build, which has no GL compute\n", name);
    std::abort();
}
}  // namespace

extern "C" {
void glDispatchCompute(GLuint, GLuint, GLuint) { Missing("glDispatchCompute"); }
void glMemoryBarrier(GLbitfield) { Missing("glMemoryBarrier"); }
GLuint glGetProgramResourceIndex(GLuint, GLenum, const GLchar*) { Missing("glGetProgramResourceIndex"); }
void glShaderStorageBlockBinding(GLuint, GLuint, GLuint) { Missing("glShaderStorageBlockBinding"); }
void glGetBufferSubData(GLenum, GLintptr, GLsizeiptr, void*) { Missing("glGetBufferSubData"); }
}
