#include "app/WindowRun.h"

#include "app/FramePacer.h"
#include "app/FrameRateCounter.h"
#include "app/RunPause.h"
#include "platform/audio/AudioSystem.h"
#include "platform/compute/ComputeDevice.h"
#include "platform/content/Content.h"
#include "platform/core/Log.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/Screenshot.h"
#include "platform/window/Display.h"
#include "platform/window/FrameFence.h"
#include "platform/window/FrameLoop.h"
#include "platform/window/Window.h"

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

namespace oob {
namespace {
using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void DrawPauseOverlay(SceneRenderer& draw, Viewport viewport) {
    Renderer& renderer = draw.GetRenderer();
    const PixelRect screen{0, 0, static_cast<float>(viewport.width), static_cast<float>(viewport.height)};
    renderer.DrawQuad({screen, glm::vec4(0.02f, 0.03f, 0.06f, 0.6f), {}, 1});
    const float size = static_cast<float>(viewport.height) * 0.06f;
    const std::vector<TextRun> title{TextRun::Text("PAUSED")};
    const std::vector<TextRun> hint{TextRun::Text("tap or press Escape to go on")};
    const float mid = static_cast<float>(viewport.height) * 0.5f;
    renderer.DrawText(draw.GetFont(), title, size, {0, mid, screen.width, size * 1.5f}, TextAlign::Centre,
                      glm::vec4(1));
    renderer.DrawText(draw.GetFont(), hint, size * 0.4f, {0, mid - size, screen.width, size}, TextAlign::Centre,
                      glm::vec4(0.85f, 0.88f, 0.95f, 1));
    renderer.EndFrame();
}

void DrawFrameCounter(SceneRenderer& draw, Viewport viewport, const FrameRateCounter& rate) {
    const float size = std::max(14.0f, static_cast<float>(viewport.height) * 0.022f);
    const std::vector<TextRun> text{TextRun::Text(rate.Text())};
    const PixelRect box{8, static_cast<float>(viewport.height) - size * 1.8f, size * 12, size * 1.6f};
    draw.GetRenderer().DrawQuad({box, glm::vec4(0.02f, 0.03f, 0.06f, 0.7f), {}, 1});
    draw.GetRenderer().DrawText(draw.GetFont(), text, size, {box.x + size * 0.4f, box.y, box.width, box.height},
                                TextAlign::Left, glm::vec4(1, 1, 0.6f, 1));
    draw.GetRenderer().EndFrame();
}

// While the sound is off: a plate in the top left corner that says so, and which key brings it back.
void DrawMuteIndicator(SceneRenderer& draw, Viewport viewport) {
    const float width = static_cast<float>(viewport.width);
    const float height = static_cast<float>(viewport.height);
    const float size = std::max(14.0f, std::min(width, height * 0.5625f) * 0.045f);
    const std::vector<TextRun> text{TextRun::Text("SOUND OFF  (M)")};
    const PixelRect box{width * 0.04f, height - height * 0.03f - size * 1.7f, size * 8.2f, size * 1.7f};
    Renderer& renderer = draw.GetRenderer();
    renderer.DrawQuad({box, glm::vec4(0.02f, 0.03f, 0.06f, 0.72f), {}, 1});
    // A crossed-out speaker drawn from quads: a box and a cone, and a red bar over them.
    const float unit = size * 0.16f;
    const glm::vec2 at{box.x + size * 0.55f, box.y + box.height * 0.5f};
    const glm::vec4 white(1), red(1, 0.3f, 0.25f, 1);
    renderer.DrawQuad({{at.x, at.y - unit * 1.2f, unit * 1.6f, unit * 2.4f}, white, {}, 1});
    for (int i = 0; i < 4; ++i) {
        const float reach = unit * (1.4f + 0.6f * float(i));
        renderer.DrawQuad({{at.x + unit * (1.6f + 0.55f * float(i)), at.y - reach, unit * 0.6f, reach * 2}, white, {}, 1});
    }
    for (int i = 0; i < 6; ++i) {
        const float step = unit * 0.7f * float(i);
        renderer.DrawQuad({{at.x - unit * 0.4f + step, at.y + unit * 2.0f - step, unit * 0.9f, unit * 0.9f}, red, {}, 1});
    }
    renderer.DrawText(draw.GetFont(), text, size,
                      {box.x + size * 1.9f, box.y, box.width - size * 2.1f, box.height}, TextAlign::Left,
                      glm::vec4(1));
    renderer.EndFrame();
}

// Breaks each line at spaces or slashes so that none is longer than maxChars; at most maxLines.
std::string Wrap(const std::string& text, std::size_t maxChars, std::size_t maxLines) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + begin, end - begin);
        while (line.size() > maxChars) {
            std::size_t cut = line.find_last_of(" /", maxChars);
            cut = cut == std::string_view::npos || cut == 0 ? maxChars : cut + 1;
            lines.emplace_back(line.substr(0, cut));
            line.remove_prefix(cut);
        }
        lines.emplace_back(line);
        begin = end + 1;
    }
    if (lines.size() > maxLines) {
        const std::size_t more = lines.size() - maxLines + 1;
        lines.resize(maxLines - 1);
        lines.push_back(fmt::format("... {} more lines on stderr", more));
    }
    return fmt::format("{}", fmt::join(lines, "\n"));
}

// --watch's report of a bad save, over the top of the picture until the next good save.
void DrawWatchMessage(SceneRenderer& draw, Viewport viewport, const std::string& message) {
    constexpr std::size_t kMaxLines = 12;
    const float width = static_cast<float>(viewport.width);
    const float height = static_cast<float>(viewport.height);
    const float size = std::max(13.0f, height * 0.017f);
    // DejaVu Sans Bold averages a little under 0.65 em a character.
    const auto perLine = static_cast<std::size_t>(std::max(20.0f, (width - size) / (size * 0.65f)));
    const std::string text = Wrap("Content error, the level is unchanged:\n" + message, perLine, kMaxLines);
    const auto lines = static_cast<float>(std::count(text.begin(), text.end(), '\n') + 1);
    const float boxHeight = std::min(height, (lines + 1) * size * 1.3f);
    const std::vector<TextRun> runs{TextRun::Text(text)};
    Renderer& renderer = draw.GetRenderer();
    renderer.DrawQuad({{0, height - boxHeight, width, boxHeight}, glm::vec4(0.3f, 0.03f, 0.03f, 0.88f), {}, 1});
    renderer.DrawText(draw.GetFont(), runs, size, {size * 0.5f, height - boxHeight, width - size, boxHeight},
                      TextAlign::Left, glm::vec4(1, 0.95f, 0.9f, 1));
    renderer.EndFrame();
}

// User and system time of every thread, the software renderer's included.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// CPU time of the calling thread alone: the first draw's shader compiles, whatever the machine's load.
double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The software renderer allocates its per-frame memory (scene bins, vertex data) afresh each frame and
// frees it at the end. glibc would hand the freed top of the heap and every large block back to the
// kernel, and take it again next frame page by page: 40-50 page faults a frame on level 1, none once
// it is kept. The peak the run reaches stays the same.
void KeepFreedMemoryForReuse() {
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    // A fixed threshold also stops glibc from raising it, block by block, as the first frames free.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
}

std::string ScreenshotName(const std::filesystem::path& dir) {
    const std::time_t now = std::time(nullptr);
    return (dir / fmt::format("screenshot-{:%Y%m%d-%H%M%S}.png", fmt::localtime(now))).string();
}
}  // namespace

double PeakRssMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

bool NoDisplay() { return !DisplayReachable(); }

WindowStart::WindowStart() = default;
WindowStart::WindowStart(WindowStart&&) noexcept = default;
WindowStart::~WindowStart() = default;

WindowOptions WindowOptionsFor(const Options& options) {
    // Measuring runs draw as fast as they can; the others show at most what the display can.
    const bool measuring = options.profile || options.benchmark;
    WindowOptions windowOptions;
    windowOptions.offscreen = options.headless || NoDisplay();
    windowOptions.vsync = !windowOptions.offscreen && !measuring;
    return windowOptions;
}

WindowStart OpenWindowStart(const Options& options) {
    KeepFreedMemoryForReuse();
    WindowStart start;
    Log::HoldOnThisThread(&start.log);
    struct Release {
        ~Release() { Log::HoldOnThisThread(nullptr); }
    } release;
    start.window = Window::Create(WindowOptionsFor(options), &start.error);
    if (!start.window) {
        start.error = "cannot open a window: " + start.error;
        start.exitCode = 1;
        return start;
    }
    start.windowOpened = Clock::now();
    std::error_code ec;
    const std::filesystem::path content = std::filesystem::weakly_canonical(
        std::filesystem::absolute(
            options.contentDir.empty() ? DefaultContentDir() : std::filesystem::path(options.contentDir), ec),
        ec);
    start.renderer = Renderer::Create((content / "shaders").string(), &start.error);
    if (start.renderer)
        start.font =
            Font::FromFile(options.fontFile.empty() ? Font::DefaultPath() : options.fontFile, &start.error);
    if (!start.renderer || !start.font) start.exitCode = 2;
    start.rendererMade = Clock::now();
    return start;
}

namespace {
// One windowed run's state, on the heap: in the browser the frames run after RunWindowed has returned.
class WindowedRun {
public:
    WindowedRun(std::shared_ptr<Game> game, WindowStart start, Clock::time_point launched, std::ostream& err)
        : _game(std::move(game)), _options(_game->GetOptions()), _start(std::move(start)), _launched(launched),
          _err(err), _measuring(_options.profile || _options.benchmark), _windowOptions(WindowOptionsFor(_options)),
          _pause(_options) {}

    // False when the run cannot start; the exit code is then set.
    bool Begin();
    // One frame; false once the run is over.
    bool Frame();
    // The profile's lines, after the last frame.
    void End();

    int ExitCode() const { return _exitCode; }
    const FrameReport& Report() const { return _report; }

    // The drawing's GL objects go while the context exists; the scene, and the kernels' buffers with
    // it, outlive this window and its context.
    ~WindowedRun() {
        _draw.reset();
        if (_compute) _compute->ReleaseContext();
    }

private:
    std::shared_ptr<Game> _game;
    const Options& _options;
    WindowStart _start;
    Clock::time_point _launched;
    std::ostream& _err;
    const bool _measuring;
    const WindowOptions _windowOptions;
    int _exitCode = 0;
    FrameReport _report;

    std::unique_ptr<Window> _window;
    std::unique_ptr<Renderer> _renderer;
    std::unique_ptr<Font> _font;
    ComputeDevice* _compute = nullptr;
    std::unique_ptr<SceneRenderer> _draw;
    bool _fixedFrames = false;
    std::optional<FramePacer> _pacer;
    std::filesystem::path _dataDir;

    // Where the launch went, for --profile: the end of each step of the first frame.
    Clock::time_point _firstUpdated, _firstDrawn;
    double _drawCpuStart = 0, _drawCpu = 0;
    RunPause _pause;
    bool _wasPaused = false;
    bool _quit = false;
    bool _shotTaken = true;
    bool _firstFrameReported = false;
    bool _pacingLogged = false;
    // Per frame, for the profile: counts do not depend on how busy the machine is, as times do.
    FrameTimes _drawCalls, _shadowDraws;
    double _cpuAtFirstFrame = 0, _mainCpuAtFirstFrame = 0;
    Clock::time_point _last;
    FrameRateCounter _frameRate;
    Clock::time_point _lastShown{};
    FrameFence _inFlight;
};

bool WindowedRun::Begin() {
    for (const std::string& line : _start.log) Log::Write(line);
    if (_start.exitCode != 0) {
        _err << "oobleck: " << _start.error << "\n";
        _exitCode = _start.exitCode;
        return false;
    }
    _window = std::move(_start.window);
    // Held here, after the window, so that a return before the SceneRenderer takes them still frees
    // their GL objects while the context exists.
    _renderer = std::move(_start.renderer);
    _font = std::move(_start.font);
    std::string error;
    const std::filesystem::path content = Content::Current().Root();
    const GlVersion version = _window->ContextVersion();
    const auto backend = ComputeDevice::Choose(ParseComputeBackend(_options.compute), version.AtLeast(4, 3), &error);
    if (!backend) {
        _err << "oobleck: " << error << " (the context is GL " << version.major << "." << version.minor << ")\n";
        _exitCode = 2;
        return false;
    }
    _compute = &_game->GetScene().AddService(std::make_unique<ComputeDevice>(*backend, (content / "compute").string()));
    _draw = SceneRenderer::Create(std::move(_renderer), std::move(_font), (content / "shaders").string());
    _draw->SetShadows(!_options.noShadows);
    // Offscreen frames and screenshots use the fixed frame time, so a picture shows the same moment every
    // run; a replay (a benchmark's, or any scripted input, whose presses are counted in frames) needs the
    // frames it was recorded with.
    _fixedFrames = _windowOptions.offscreen || !_options.screenshotFile.empty() || _options.benchmark ||
                   !_options.inputFile.empty();
    if (!_windowOptions.offscreen && !_measuring && !HostPacesFrames()) _pacer.emplace(_window->RefreshRate());
    _dataDir = _options.dataDir.empty() ? DefaultDataDir() : _options.dataDir;
    // Materials name their shaders, which the renderer compiled once: a saved one is compiled again.
    _game->OnContentReloaded.Add([this](const std::vector<std::string>& files) {
        for (const std::string& file : files) {
            const std::filesystem::path path(file);
            const bool drawn = path.extension() == ".vert" || path.extension() == ".frag";
            if (path.parent_path() != "shaders" || !drawn) continue;
            const std::string name = path.stem().string();
            std::string problem;
            if (_draw->GetRenderer().HasShader(name) && !_draw->GetRenderer().LoadShader(name, &problem))
                Log::Format("watch: {}", problem);
        }
    });
    _shotTaken = _options.screenshotFile.empty();
    _last = Clock::now();
    return true;
}

bool WindowedRun::Frame() {
    if (_quit || _game->ShouldStop()) return false;
    Game& game = *_game;
    const Options& options = _options;
    std::string error;
    const Clock::time_point frameStart = Clock::now();
    bool screenshotKey = false;
    for (const WindowEvent& event : _window->PollEvents()) {
        if (_pause.Take(event.kind)) continue;
        switch (event.kind) {
            case WindowEventKind::PointerDown: game.PointerDown(event.position); break;
            case WindowEventKind::PointerUp: game.PointerUp(event.position); break;
            case WindowEventKind::PointerMove: game.PointerMove(event.position); break;
            case WindowEventKind::KeyF12: screenshotKey = true; break;
            case WindowEventKind::KeyM: game.ToggleMute(); break;
            case WindowEventKind::QuitRequested: _quit = true; break;
            default: break;
        }
    }
    const bool paused = _pause.Paused();
    if (paused != _wasPaused) AudioSystem::Current().SetPaused(paused);
    _wasPaused = paused;
    const Clock::time_point now = Clock::now();
    const double measured = std::min(Seconds(now - _last), 0.1);
    _last = now;
    if (!paused) game.Frame(_fixedFrames ? 1.0 / 60.0 : measured);
    if (!_firstFrameReported) _firstUpdated = Clock::now();

    const glm::ivec2 size = _window->DrawableSize();
    const Viewport viewport{0, 0, size.x, size.y};
    if (!_firstFrameReported) _drawCpuStart = ThreadCpuSeconds();
    _draw->Draw(game.GetScene(), viewport, static_cast<float>(game.GetScene().FixedStepBlend()));
    const auto overlays = [&] {
        if (game.Muted()) DrawMuteIndicator(*_draw, viewport);
        if (paused) DrawPauseOverlay(*_draw, viewport);
        if (!game.WatchMessage().empty()) DrawWatchMessage(*_draw, viewport, game.WatchMessage());
        if (options.fps) DrawFrameCounter(*_draw, viewport, _frameRate);
    };
    overlays();
    if (!_firstFrameReported) {
        _firstDrawn = Clock::now();
        _drawCpu = ThreadCpuSeconds() - _drawCpuStart;
    }

    if (!_shotTaken && game.GetScene().GetTime().realTime + 1e-9 >= options.screenshotAt) {
        if (!SaveScreenshot(options.screenshotFile, viewport, &error)) {
            _err << "oobleck: " << error << "\n";
            _exitCode = 2;
            return false;
        }
        if (!options.textMaskFile.empty()) {
            // The same moment again, letters only; the frame shown next is drawn afresh anyway.
            _draw->DrawTextMask(game.GetScene(), viewport);
            overlays();
            _draw->GetRenderer().SetTextMask(false);
            if (!SaveScreenshot(options.textMaskFile, viewport, &error)) {
                _err << "oobleck: " << error << "\n";
                _exitCode = 2;
                return false;
            }
        }
        _shotTaken = true;
        // Nothing else asked for: the picture was the point of the run.
        if (options.frames < 0 && options.seconds < 0 && options.levels < 0) _quit = true;
    }
    if (screenshotKey) {
        const std::string file = ScreenshotName(_dataDir);
        if (SaveScreenshot(file, viewport, &error)) {
            Log::Format("screenshot: {}", file);
        } else {
            Log::Write(error);
        }
    }
    // Swaps that do not wait for vsync (offscreen, a virtual X server) would let a software
    // renderer's queued frames pile up: the previous frame must be done before this one goes, so
    // one is in flight while the next is built.
    _inFlight.WaitForPrevious();
    // Updated, drawn and the frame before rasterised: a vsync'd swap waits from here on.
    const Clock::time_point worked = Clock::now();
    _window->Swap();
    _inFlight.Mark();
    const Clock::time_point swapped = Clock::now();
    if (_measuring) {
        _report.frames.Add(Seconds(swapped - frameStart));
        _drawCalls.Add(_draw->Stats().drawCalls);
        _shadowDraws.Add(_draw->Stats().shadowDraws);
    }
    if (!_firstFrameReported) {
        // Launch ends when the first frame is drawn, not when it was handed to the rasteriser.
        _inFlight.WaitForPrevious();
        _firstFrameReported = true;
        _cpuAtFirstFrame = CpuSeconds();
        _mainCpuAtFirstFrame = ThreadCpuSeconds();
        const Clock::time_point firstShown = Clock::now();
        _report.launchToFirstFrame = Seconds(firstShown - _launched);
        if (options.profile) {
            const auto ms = [](Clock::time_point from, Clock::time_point to) {
                return Seconds(to - from) * 1000;
            };
            _err << fmt::format("profile: launch to first drawn frame {:.1f} ms\n",
                               _report.launchToFirstFrame * 1000);
            _err << fmt::format(
                "profile: launch steps ms: window {:.1f}, shaders and font {:.1f}, game {:.1f} "
                "(on its own thread at the same time), both ready {:.1f}, first update {:.1f}, "
                "first draw {:.1f}, finish and swap {:.1f}; the first draw's cpu on this thread {:.1f}\n",
                ms(_launched, _start.windowOpened), ms(_start.windowOpened, _start.rendererMade),
                ms(_launched, _start.gameBuilt), ms(_launched, _start.ready), ms(_start.ready, _firstUpdated),
                ms(_firstUpdated, _firstDrawn), ms(_firstDrawn, firstShown), _drawCpu * 1000);
        }
    }
    // The interval between swaps is the rate the player sees; the work is what pacing waits on top of.
    if (_lastShown != Clock::time_point{}) _frameRate.Add(Seconds(swapped - _lastShown), Seconds(worked - now));
    _lastShown = swapped;
    if (_pacer) {
        if (const double rest = _pacer->SleepAfterSwap(Seconds(swapped - frameStart)); rest > 0) {
            if (!_pacingLogged) {
                _pacingLogged = true;
                Log::Format(
                    "window: the swap does not wait for the display; drawing at most {:.0f} frames a "
                    "second",
                    1 / _pacer->Period());
            }
            std::this_thread::sleep_until(swapped + std::chrono::duration_cast<Clock::duration>(
                                                        std::chrono::duration<double>(rest)));
        }
    }
    return true;
}

void WindowedRun::End() {
    const Options& options = _options;
    if (options.profile) {
        const FrameTimes& frames = _report.frames;
        // The main thread's share shows what the driver's vertex, set-up and binning work costs, apart
        // from the rasteriser threads.
        const auto perFrame = [&frames](double seconds) {
            return frames.Count() < 2 ? 0.0 : seconds * 1000 / double(frames.Count() - 1);
        };
        _err << fmt::format(
            "profile: {} frames, frame ms p50 {:.2f} p90 {:.2f} p99 {:.2f} max {:.2f} ({:.0f} fps at p50), "
            "peak RSS {:.1f} MB\n",
            frames.Count(), frames.Percentile(0.5) * 1000, frames.Percentile(0.9) * 1000,
            frames.Percentile(0.99) * 1000, frames.Percentile(1.0) * 1000,
            frames.Percentile(0.5) > 0 ? 1 / frames.Percentile(0.5) : 0, PeakRssMegabytes());
        _err << fmt::format(
            "profile: draw calls p50 {:.0f} max {:.0f}, of them into the shadow map p50 {:.0f}; cpu {:.2f} ms a "
            "frame (all threads), {:.2f} on this one\n",
            _drawCalls.Percentile(0.5), _drawCalls.Percentile(1.0), _shadowDraws.Percentile(0.5),
            perFrame(CpuSeconds() - _cpuAtFirstFrame), perFrame(ThreadCpuSeconds() - _mainCpuAtFirstFrame));
    }
}
}  // namespace

int RunWindowed(std::shared_ptr<Game> game, WindowStart start, Clock::time_point launched, std::ostream& err,
                std::function<int(int exitCode, const FrameReport& report)> after) {
    auto run = std::make_shared<WindowedRun>(game, std::move(start), launched, err);
    if (!run->Begin()) return after(run->ExitCode(), run->Report());
    // The ending owns the run, so that it can close the window before the game finishes; no frame
    // comes after it.
    WindowedRun* frames = run.get();
    return RunFrameLoop([frames] { return frames->Frame(); },
                        [run, after = std::move(after)]() mutable {
                            run->End();
                            const int code = run->ExitCode();
                            const FrameReport report = run->Report();
                            run.reset();
                            return after(code, report);
                        });
}

}  // namespace oob
