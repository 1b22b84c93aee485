// The browser build's GL is WebGL 2 (OpenGL ES 3.0), whose entry points emscripten declares. The
// fluid kernel's GL 4.3 compute calls are declared too, so the desktop code compiles unchanged; the
// compute device only picks that backend on a context that reports GL 4.3, which WebGL never does,
// and WebGlGaps.cpp stops the program should one be reached all the same.
#pragma once
#include <GLES3/gl31.h>

// Desktop GL 4.3 only: not even in OpenGL ES 3.1.
extern "C" {
void glShaderStorageBlockBinding(GLuint program, GLuint blockIndex, GLuint binding);
void glGetBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, void* data);
}

// What the desktop code asks libepoxy about the context. WebGL 2 is OpenGL ES 3.0, whose core holds
// immutable texture storage (the one extension asked after).
#include <cstring>
inline int epoxy_gl_version() { return 30; }
inline bool epoxy_has_gl_extension(const char* name) { return std::strcmp(name, "GL_ARB_texture_storage") == 0; }
