#include "app/WindowRun.h"

#include "app/FramePacer.h"
#include "app/RunPause.h"
#include "platform/audio/AudioSystem.h"
#include "platform/compute/ComputeDevice.h"
#include "platform/core/Log.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/Screenshot.h"
#include "platform/window/FrameFence.h"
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

void DrawFrameCounter(SceneRenderer& draw, Viewport viewport, double frameSeconds) {
    const float size = std::max(14.0f, static_cast<float>(viewport.height) * 0.022f);
    const std::vector<TextRun> text{
        TextRun::Text(fmt::format("{:.1f} ms  {:.0f} fps", frameSeconds * 1000, frameSeconds > 0 ? 1 / frameSeconds : 0))};
    draw.GetRenderer().DrawText(draw.GetFont(), text, size,
                                {8, static_cast<float>(viewport.height) - size * 1.6f, 400, size * 1.4f},
                                TextAlign::Left, glm::vec4(1, 1, 0.6f, 1));
    draw.GetRenderer().EndFrame();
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

bool NoDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (!x || !*x) && (!wayland || !*wayland);
}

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

int RunWindowed(Game& game, WindowStart start, Clock::time_point launched, std::ostream& err,
                FrameReport* report) {
    const Options& options = game.GetOptions();
    // Where the launch went, for --profile: the end of each step of the first frame.
    Clock::time_point firstUpdated, firstDrawn;
    double drawCpuStart = 0, drawCpu = 0;
    const bool measuring = options.profile || options.benchmark;
    const WindowOptions windowOptions = WindowOptionsFor(options);
    for (const std::string& line : start.log) Log::Write(line);
    if (start.exitCode != 0) {
        err << "oobleck: " << start.error << "\n";
        return start.exitCode;
    }
    const std::unique_ptr<Window> window = std::move(start.window);
    // Held here, after the window, so that a return before the SceneRenderer takes them still frees
    // their GL objects while the context exists.
    std::unique_ptr<Renderer> renderer = std::move(start.renderer);
    std::unique_ptr<Font> font = std::move(start.font);
    std::string error;
    const std::filesystem::path content = Content::Current().Root();
    const GlVersion version = window->ContextVersion();
    const auto backend = ComputeDevice::Choose(ParseComputeBackend(options.compute), version.AtLeast(4, 3), &error);
    if (!backend) {
        err << "oobleck: " << error << " (the context is GL " << version.major << "." << version.minor << ")\n";
        return 2;
    }
    ComputeDevice& compute =
        game.GetScene().AddService(std::make_unique<ComputeDevice>(*backend, (content / "compute").string()));
    // The scene, and the kernels' buffers with it, outlive this window and its context.
    struct ReleaseOnClose {
        ComputeDevice& device;
        ~ReleaseOnClose() { device.ReleaseContext(); }
    } releaseOnClose{compute};
    auto draw = SceneRenderer::Create(std::move(renderer), std::move(font), (content / "shaders").string());
    draw->SetShadows(!options.noShadows);
    // Offscreen frames and screenshots use the fixed frame time, so a picture shows the same moment every
    // run; a benchmark's replay needs the frames it was recorded with.
    const bool fixedFrames = windowOptions.offscreen || !options.screenshotFile.empty() || options.benchmark;
    std::optional<FramePacer> pacer;
    if (!windowOptions.offscreen && !measuring) pacer.emplace(window->RefreshRate());
    FrameReport ownReport;
    if (!report) report = &ownReport;
    const std::filesystem::path dataDir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
    // Materials name their shaders, which the renderer compiled once: a saved one is compiled again.
    game.OnContentReloaded.Add([&draw](const std::vector<std::string>& files) {
        for (const std::string& file : files) {
            const std::filesystem::path path(file);
            const bool drawn = path.extension() == ".vert" || path.extension() == ".frag";
            if (path.parent_path() != "shaders" || !drawn) continue;
            const std::string name = path.stem().string();
            std::string problem;
            if (draw->GetRenderer().HasShader(name) && !draw->GetRenderer().LoadShader(name, &problem))
                Log::Format("watch: {}", problem);
        }
    });

    RunPause pause(options);
    bool wasPaused = false;
    bool quit = false;
    bool shotTaken = options.screenshotFile.empty();
    bool firstFrameReported = false;
    bool pacingLogged = false;
    // Per frame, for the profile: counts do not depend on how busy the machine is, as times do.
    FrameTimes drawCalls, shadowDraws;
    double cpuAtFirstFrame = 0, mainCpuAtFirstFrame = 0;
    Clock::time_point last = Clock::now();
    double shownFrameTime = 0;
    FrameFence inFlight;
    while (!quit && !game.ShouldStop()) {
        const Clock::time_point frameStart = Clock::now();
        bool screenshotKey = false;
        for (const WindowEvent& event : window->PollEvents()) {
            if (pause.Take(event.kind)) continue;
            switch (event.kind) {
                case WindowEventKind::PointerDown: game.PointerDown(event.position); break;
                case WindowEventKind::PointerUp: game.PointerUp(event.position); break;
                case WindowEventKind::PointerMove: game.PointerMove(event.position); break;
                case WindowEventKind::KeyF12: screenshotKey = true; break;
                case WindowEventKind::KeyM: game.ToggleMute(); break;
                case WindowEventKind::QuitRequested: quit = true; break;
                default: break;
            }
        }
        const bool paused = pause.Paused();
        if (paused != wasPaused) AudioSystem::Current().SetPaused(paused);
        wasPaused = paused;
        const Clock::time_point now = Clock::now();
        const double measured = std::min(Seconds(now - last), 0.1);
        last = now;
        if (!paused) game.Frame(fixedFrames ? 1.0 / 60.0 : measured);
        if (!firstFrameReported) firstUpdated = Clock::now();

        const glm::ivec2 size = window->DrawableSize();
        const Viewport viewport{0, 0, size.x, size.y};
        const Clock::time_point drawStart = Clock::now();
        if (!firstFrameReported) drawCpuStart = ThreadCpuSeconds();
        draw->Draw(game.GetScene(), viewport, static_cast<float>(game.GetScene().FixedStepBlend()));
        if (paused) DrawPauseOverlay(*draw, viewport);
        if (!game.WatchMessage().empty()) DrawWatchMessage(*draw, viewport, game.WatchMessage());
        if (options.fps) DrawFrameCounter(*draw, viewport, shownFrameTime);
        if (!firstFrameReported) {
            firstDrawn = Clock::now();
            drawCpu = ThreadCpuSeconds() - drawCpuStart;
        }

        if (!shotTaken && game.GetScene().GetTime().realTime + 1e-9 >= options.screenshotAt) {
            if (!SaveScreenshot(options.screenshotFile, viewport, &error)) {
                err << "oobleck: " << error << "\n";
                return 2;
            }
            shotTaken = true;
            // Nothing else asked for: the picture was the point of the run.
            if (options.frames < 0 && options.seconds < 0 && options.levels < 0) quit = true;
        }
        if (screenshotKey) {
            const std::string file = ScreenshotName(dataDir);
            if (SaveScreenshot(file, viewport, &error)) {
                Log::Format("screenshot: {}", file);
            } else {
                Log::Write(error);
            }
        }
        // Swaps that do not wait for vsync (offscreen, a virtual X server) would let a software
        // renderer's queued frames pile up: the previous frame must be done before this one goes, so
        // one is in flight while the next is built.
        inFlight.WaitForPrevious();
        window->Swap();
        inFlight.Mark();
        const Clock::time_point swapped = Clock::now();
        if (measuring) {
            report->frames.Add(Seconds(swapped - frameStart));
            drawCalls.Add(draw->Stats().drawCalls);
            shadowDraws.Add(draw->Stats().shadowDraws);
        }
        if (!firstFrameReported) {
            // Launch ends when the first frame is drawn, not when it was handed to the rasteriser.
            inFlight.WaitForPrevious();
            firstFrameReported = true;
            cpuAtFirstFrame = CpuSeconds();
            mainCpuAtFirstFrame = ThreadCpuSeconds();
            const Clock::time_point firstShown = Clock::now();
            report->launchToFirstFrame = Seconds(firstShown - launched);
            if (options.profile) {
                const auto ms = [](Clock::time_point from, Clock::time_point to) {
                    return Seconds(to - from) * 1000;
                };
                err << fmt::format("profile: launch to first drawn frame {:.1f} ms\n",
                                   report->launchToFirstFrame * 1000);
                err << fmt::format(
                    "profile: launch steps ms: window {:.1f}, shaders and font {:.1f}, game {:.1f} "
                    "(on its own thread at the same time), both ready {:.1f}, first update {:.1f}, "
                    "first draw {:.1f}, finish and swap {:.1f}; the first draw's cpu on this thread {:.1f}\n",
                    ms(launched, start.windowOpened), ms(start.windowOpened, start.rendererMade),
                    ms(launched, start.gameBuilt), ms(launched, start.ready), ms(start.ready, firstUpdated),
                    ms(firstUpdated, firstDrawn), ms(firstDrawn, firstShown), drawCpu * 1000);
            }
        }
        shownFrameTime = shownFrameTime * 0.9 + Seconds(Clock::now() - drawStart + (drawStart - now)) * 0.1;
        if (pacer) {
            if (const double rest = pacer->SleepAfterSwap(Seconds(swapped - frameStart)); rest > 0) {
                if (!pacingLogged) {
                    pacingLogged = true;
                    Log::Format(
                        "window: the swap does not wait for the display; drawing at most {:.0f} frames a "
                        "second",
                        1 / pacer->Period());
                }
                std::this_thread::sleep_until(swapped + std::chrono::duration_cast<Clock::duration>(
                                                            std::chrono::duration<double>(rest)));
            }
        }
    }
    if (options.profile) {
        const FrameTimes& frames = report->frames;
        // The main thread's share shows what the driver's vertex, set-up and binning work costs, apart
        // from the rasteriser threads.
        const auto perFrame = [&frames](double seconds) {
            return frames.Count() < 2 ? 0.0 : seconds * 1000 / double(frames.Count() - 1);
        };
        err << fmt::format(
            "profile: {} frames, frame ms p50 {:.2f} p90 {:.2f} p99 {:.2f} max {:.2f} ({:.0f} fps at p50), "
            "peak RSS {:.1f} MB\n",
            frames.Count(), frames.Percentile(0.5) * 1000, frames.Percentile(0.9) * 1000,
            frames.Percentile(0.99) * 1000, frames.Percentile(1.0) * 1000,
            frames.Percentile(0.5) > 0 ? 1 / frames.Percentile(0.5) : 0, PeakRssMegabytes());
        err << fmt::format(
            "profile: draw calls p50 {:.0f} max {:.0f}, of them into the shadow map p50 {:.0f}; cpu {:.2f} ms a "
            "frame (all threads), {:.2f} on this one\n",
            drawCalls.Percentile(0.5), drawCalls.Percentile(1.0), shadowDraws.Percentile(0.5),
            perFrame(CpuSeconds() - cpuAtFirstFrame), perFrame(ThreadCpuSeconds() - mainCpuAtFirstFrame));
    }
    return 0;
}

}  // namespace oob
