/*
 * Create selects the video driver, starts SDL's video and tries the context versions in turn,
 * keeping the first window and context that work. From then on the Window object owns both, along
 * with one use of the SDL subsystems, and its destructor gives them back. PollEvents drains SDL's
 * queue through the EventTranslator and handles the F11 switch on the way. Sizes are asked from
 * SDL at each call rather than stored, while the fullscreen flag is kept here.
 */
#include "platform/window/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <string_view>

#include "platform/core/Log.h"
#include "platform/window/EventTranslator.h"

namespace oob {

namespace {

struct Attempt {
    int major, minor;
};

// The contexts to try, best first: GL 4.3 runs the fluid kernel on the GPU. A browser has WebGL 2,
// which is OpenGL ES 3.0.
#ifdef __EMSCRIPTEN__
constexpr int kProfile = SDL_GL_CONTEXT_PROFILE_ES;
constexpr Attempt kAttempts[] = {{3, 0}};
#else
constexpr int kProfile = SDL_GL_CONTEXT_PROFILE_CORE;
// Tried in this order, and the first success ends the search. The error text in Create names these
// versions by hand, so change both together.
constexpr Attempt kAttempts[] = {{4, 3}, {3, 3}};
#endif

// Each attempt gets a fresh window: some drivers fix the pixel format when the window is made.
SDL_Window* OpenWindow(const WindowOptions& options, Attempt version) {
    // GL attributes are global to SDL and outlive a failed attempt, so each attempt starts from
    // the defaults. They must be set before the window is created.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, kProfile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, version.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, version.minor);
    if (kProfile == SDL_GL_CONTEXT_PROFILE_CORE)
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    // This kind of fullscreen covers the desktop at its current resolution instead of changing the
    // display mode.
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    return SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            options.size.x, options.size.y, flags);
}

}  // namespace

// Writes the variable only when it has to change: after an early call, the one in Create finds
// "offscreen" already there and leaves the environment alone.
void Window::ChooseDriver(const WindowOptions& options) {
    const char* now = std::getenv("SDL_VIDEODRIVER");
    if (options.offscreen && (!now || std::string_view(now) != "offscreen"))
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
}

std::unique_ptr<Window> Window::Create(const WindowOptions& options, std::string* error) {
    // SDL picks a driver once, at SDL_Init; the variable must be in place before.
    ChooseDriver(options);
    // Failing here returns before a Window exists, so no destructor quits subsystems that never
    // started.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (error) *error = std::string("SDL video init failed: ") + SDL_GetError();
        return nullptr;
    }

    std::unique_ptr<Window> window(new Window());
    window->_fullscreen = options.fullscreen;
    window->_f11TogglesFullscreen = options.f11TogglesFullscreen;
    window->_translator = std::make_unique<EventTranslator>();

    // Reported only if every attempt fails; a failed 4.3 followed by a working 3.3 leaves no
    // message.
    std::string failures;
    for (Attempt attempt : kAttempts) {
        SDL_Window* sdlWindow = OpenWindow(options, attempt);
        if (!sdlWindow) {
            failures += std::string(" window: ") + SDL_GetError() + ";";
            continue;
        }
        SDL_GLContext context = SDL_GL_CreateContext(sdlWindow);
        if (!context) {
            // The error is read before SDL_DestroyWindow, which could replace it.
            failures += " GL " + std::to_string(attempt.major) + "." + std::to_string(attempt.minor) + ": " +
                        SDL_GetError() + ";";
            SDL_DestroyWindow(sdlWindow);
            continue;
        }
        // Set only once both exist, so a null _window after the loop means that no attempt
        // succeeded.
        window->_window = sdlWindow;
        window->_context = context;
        break;
    }
    if (!window->_window) {
        if (error) *error = "no GL 4.3 or 3.3 core context:" + failures;
        // The destructor quits the video subsystem we initialised.
        return nullptr;
    }

    // Asks the context, which SDL made current on creation, because a driver may give a higher
    // version than requested.
    glGetIntegerv(GL_MAJOR_VERSION, &window->_version.major);
    glGetIntegerv(GL_MINOR_VERSION, &window->_version.minor);

    if (options.vsync) {
        // Adaptive vsync lets a late frame tear instead of waiting a whole refresh.
        if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    } else {
        SDL_GL_SetSwapInterval(0);
    }
    Log::Format("window: {} driver, GL {}.{} ({})", window->VideoDriver(), window->_version.major,
                window->_version.minor, window->Renderer());
    return window;
}

// The context goes before its window, and both before the subsystems they depend on. The null
// checks serve a Create that found no context.
Window::~Window() {
    if (_context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
    if (_window) SDL_DestroyWindow(_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

std::vector<WindowEvent> Window::PollEvents() {
    std::vector<WindowEvent> events;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // Only events added by this translation are searched for F11. Scanning from 0 would toggle
        // again for each later event: F11 followed by two others would switch three times.
        size_t before = events.size();
        _translator->Translate(event, WindowSize(), DrawableSize(), events);
        if (_f11TogglesFullscreen) {
            for (size_t i = before; i < events.size(); ++i)
                if (events[i].kind == WindowEventKind::KeyF11) SetFullscreen(!_fullscreen);
        }
    }
    return events;
}

void Window::Swap() { SDL_GL_SwapWindow(_window); }

glm::ivec2 Window::DrawableSize() const {
    glm::ivec2 size;
    SDL_GL_GetDrawableSize(_window, &size.x, &size.y);
    return size;
}

glm::ivec2 Window::WindowSize() const {
    glm::ivec2 size;
    SDL_GetWindowSize(_window, &size.x, &size.y);
    return size;
}

void Window::SetFullscreen(bool fullscreen) {
    // The flag follows only a successful switch, so after a failure the next F11 tries the same
    // direction again.
    if (SDL_SetWindowFullscreen(_window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
        _fullscreen = fullscreen;
    else
        Log::Format("window: fullscreen switch failed: {}", SDL_GetError());
}

std::string Window::Renderer() const {
    const GLubyte* name = glGetString(GL_RENDERER);
    return name ? reinterpret_cast<const char*>(name) : "unknown";
}

const char* Window::VideoDriver() const {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver ? driver : "none";
}

// A failed query and SDL's own "unspecified" rate both come out as 0.
int Window::RefreshRate() const {
    SDL_DisplayMode mode{};
    if (SDL_GetWindowDisplayMode(_window, &mode) != 0) return 0;
    return mode.refresh_rate;
}

}  // namespace oob
