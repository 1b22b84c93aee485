// A full-window draw that keeps a software rasteriser busy for a long while (each pixel loops), for
// tests and benchmarks of what waits for drawing still in flight. Needs a current GL 3.3 context.
#pragma once

#include <epoxy/gl.h>
#include <string>

namespace oob::test {

class SlowDraw {
public:
    explicit SlowDraw(int loopsPerPixel) : _loops(loopsPerPixel) {
        _program = glCreateProgram();
        Attach(GL_VERTEX_SHADER,
               "#version 330 core\nvoid main() { vec2 p = vec2((gl_VertexID & 1) * 4 - 1, (gl_VertexID & 2) * 2 - "
               "1); gl_Position = vec4(p, 0, 1); }\n");
        Attach(GL_FRAGMENT_SHADER,
               "#version 330 core\nuniform int uLoops; out vec4 colour;\nvoid main() { float a = 0.0;\n"
               "for (int i = 0; i < uLoops; ++i) a += sin(gl_FragCoord.x * 0.01 * float(i) + a);\n"
               "colour = vec4(fract(a), 0.0, 0.0, 1.0); }\n");
        glLinkProgram(_program);
        GLint linked = 0;
        glGetProgramiv(_program, GL_LINK_STATUS, &linked);
        _ok = _ok && linked;
        glGenVertexArrays(1, &_vao);
    }
    ~SlowDraw() {
        glDeleteVertexArrays(1, &_vao);
        glDeleteProgram(_program);
    }
    SlowDraw(const SlowDraw&) = delete;
    SlowDraw& operator=(const SlowDraw&) = delete;

    // Whether the shaders compiled and linked.
    bool Ok() const { return _ok; }

    // Queues the draw and sends it to the rasteriser; returns long before the pixels are done.
    void Submit() {
        glUseProgram(_program);
        glUniform1i(glGetUniformLocation(_program, "uLoops"), _loops);
        glBindVertexArray(_vao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        glUseProgram(0);
        glFlush();
    }

private:
    void Attach(GLenum kind, const std::string& text) {
        const GLuint shader = glCreateShader(kind);
        const char* source = text.c_str();
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        GLint ok = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        _ok = _ok && ok;
        glAttachShader(_program, shader);
        glDeleteShader(shader);
    }

    int _loops;
    bool _ok = true;
    GLuint _program = 0;
    GLuint _vao = 0;
};

// Whether the work ahead of a fence made now has completed, without waiting for it.
inline bool DoneSoFar(GLsync sync) {
    const GLenum status = glClientWaitSync(sync, 0, 0);
    return status == GL_ALREADY_SIGNALED || status == GL_CONDITION_SATISFIED;
}

}  // namespace oob::test
