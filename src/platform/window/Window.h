// The game's one window and its GL context (core 4.3, else 3.3), made current on creation.
// The app creates it at start (offscreen for headless drawing), pumps its events and swaps once a frame.
#pragma once

#include <glm/vec2.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/WindowEvent.h"

struct SDL_Window;

namespace oob {

class EventTranslator;

struct WindowOptions {
    std::string title = "oobleck";
    glm::ivec2 size{540, 960};
    bool fullscreen = false;
    // Uses SDL's offscreen driver (EGL pbuffer): draws and reads back with no display server.
    bool offscreen = false;
    bool vsync = true;
    // F11 switches desktop fullscreen inside PollEvents; the key is still reported.
    bool f11TogglesFullscreen = true;
};

struct GlVersion {
    int major = 0;
    int minor = 0;
    bool AtLeast(int wantMajor, int wantMinor) const {
        return major > wantMajor || (major == wantMajor && minor >= wantMinor);
    }
};

class Window {
public:
    // Sets what SDL reads to pick its video driver; Create does it too. Call it before starting threads
    // that read the environment, since setting a variable may race with reading one.
    static void ChooseDriver(const WindowOptions& options);
    // Null with *error set when SDL or every GL context version fails.
    static std::unique_ptr<Window> Create(const WindowOptions& options, std::string* error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Everything that happened since the last call, in order.
    std::vector<WindowEvent> PollEvents();
    void Swap();

    // In pixels (differs from the window size on high-DPI screens).
    glm::ivec2 DrawableSize() const;
    glm::ivec2 WindowSize() const;

    void SetFullscreen(bool fullscreen);
    bool IsFullscreen() const { return _fullscreen; }

    // The context actually obtained; compute shaders need 4.3.
    GlVersion ContextVersion() const { return _version; }
    std::string Renderer() const;
    const char* VideoDriver() const;
    // Refresh rate of the display the window is on, in Hz; 0 when the display does not say.
    int RefreshRate() const;

private:
    Window() = default;

    SDL_Window* _window = nullptr;
    void* _context = nullptr;
    GlVersion _version;
    bool _fullscreen = false;
    bool _f11TogglesFullscreen = true;
    std::unique_ptr<EventTranslator> _translator;
};

}  // namespace oob
