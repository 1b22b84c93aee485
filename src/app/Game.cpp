/*
 * Sets up one run from its options, steps it frame by frame and reports how it ended. Create calls
 * Start, which checks the arguments, opens the outputs, loads the scene and works out the frame
 * limits. After that Frame advances the run until ShouldStop returns true, Finish prints the
 * summary and CloseOutputs turns write errors into an exit code. Scripted, pointer and autoplayed
 * events all pass through Push, which feeds the scene's input and the recorder. Content, store,
 * trace clock and log listener are installed as process-wide state, which the destructor takes
 * down again.
 */
#include "app/Game.h"

#include "app/GameTypes.h"
#include "app/OutputPaths.h"
#include "game/LevelManager.h"
#include "game/UIManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/camera/Camera.h"
#include "platform/compute/ComputeDevice.h"
#include "platform/core/InputFile.h"
#include "platform/core/Log.h"
#include "platform/core/OutputFile.h"
#include "platform/core/Trace.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIRect.h"
#include "ui/MoneyManager.h"
#include "ui/Panel.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

namespace oob {
namespace {
constexpr int kScreenWidth = 540;
constexpr int kScreenHeight = 960;
constexpr double kHeadlessFrame = 1.0 / 60.0;
constexpr long kDefaultHeadlessFrames = 600;
// With --levels, until the levels have ended; each level is bounded, so one nobody can finish still ends the run.
constexpr long kMaxHeadlessLevelFrames = 60 * 60 * 10;
// Hashing the whole scene is done on every 50th fixed step, not on each one, so a trace shows
// divergence to within 50 steps.
constexpr long kStepsPerHash = 50;
// A benchmark whose replay no longer ends its level (changed content) still stops this long after the last
// press; a level may well end in more than ten seconds of road after its last jump.
constexpr long kBenchmarkTailFrames = 60 * 20;

// A name from an input script goes into the log as it stands only when it is short.
std::string ShortName(const std::string& name) {
    constexpr std::size_t kShown = 64;
    if (name.size() <= kShown) return name;
    // name[cut] is the first byte left out. If it continues a multi-byte character, the cut moves
    // back to that character's first byte, so the shown part may be a little under 64 bytes. The
    // size in the message is that of the full name.
    std::size_t cut = kShown;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;  // keep UTF-8 whole
    return name.substr(0, cut) + fmt::format("... ({} bytes)", name.size());
}

// The link names the running binary wherever it was started from. If it cannot be read, the
// working directory stands in for it.
std::filesystem::path ExecutableDir() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : exe.parent_path();
}
}  // namespace

// Picks the content for where the binary sits: a path fixed at compile time for the web build, the
// source tree's content for a binary inside the build directory, and otherwise the installed
// layout, where /usr/bin/x leads to /usr/share/oobleck/content. Both paths are made canonical
// first because lexically_relative compares text alone; a result starting with ".." means the
// binary lies outside the build directory.
std::filesystem::path DefaultContentDir() {
#ifdef OOBLECK_WEB_CONTENT
    return OOBLECK_WEB_CONTENT;
#endif
    std::error_code ec;
    const auto exeDir = std::filesystem::weakly_canonical(ExecutableDir(), ec);
    const auto buildDir = std::filesystem::weakly_canonical(OOBLECK_BUILD_DIR, ec);
    const auto relative = exeDir.lexically_relative(buildDir);
    if (!relative.empty() && *relative.begin() != "..") return OOBLECK_SOURCE_CONTENT;
    return exeDir.parent_path() / "share" / "oobleck" / "content";
}

// Only the file's stem is kept: "levels/a/Level3.json" gives "replays/Level3.jsonl". Two templates
// with the same stem in different directories would therefore share one replay.
std::string ReplayPath(const std::string& levelTemplate) {
    return "replays/" + std::filesystem::path(levelTemplate).stem().string() + ".jsonl";
}

// On failure the half-started game is destroyed on return, so the destructor has to cope with any
// member Start had not reached yet. The reason is already on err by then.
std::unique_ptr<Game> Game::Create(const Options& options, std::ostream& err, int& exitCode) {
    std::unique_ptr<Game> game(new Game());
    if (!game->Start(options, err)) {
        exitCode = 2;
        return nullptr;
    }
    exitCode = 0;
    return game;
}

// Quit runs here only if Finish has not run it already. The scene goes before the content and the
// store are withdrawn, so objects being destroyed can still reach them.
Game::~Game() {
    if (_scene && !_finished) _scene->Quit();
    _scene.reset();
    Log::SetListener(nullptr);
    Trace::SetClock(nullptr);
    // A run that never started leaves the files it would have replaced as they were.
    if (_started) {
        Trace::Close();
    } else {
        Trace::Abandon();
        AudioSystem::Current().AbandonRecording();
    }
    // The global pointer is cleared only while it still points at this game's content, so another
    // Content made current in the meantime stays in place.
    if (Content::HasCurrent() && &Content::Current() == _content.get()) Content::SetCurrent(nullptr);
    if (const std::string error = AudioSystem::Current().Close(); !error.empty()) Log::Write(error);
    Store::SetCurrent(nullptr);
}

// Start and CheckArguments both apply this, so a check made before the game exists sees the same
// options as the run. Start hands its already converted options to CheckArguments, which converts
// them again; a second pass changes nothing.
Options Game::RunOptions(const Options& given) {
    Options options = given;
    // A benchmark is the replay of one level, from the fresh progress it was recorded with.
    if (options.benchmark) {
        options.level = options.benchmarkLevel;
        options.levels = 1;
    }
    return options;
}

// The order matters: arguments, store and settings, outputs, content, scene, then what needs the
// loaded scene. Each failure writes its reason to err and returns false with _started still unset,
// which makes the destructor abandon the trace and the audio recording instead of closing them
// over older files.
bool Game::Start(const Options& given, std::ostream& err) {
    _options = RunOptions(given);
    const Options& options = _options;
    _err = &err;
    std::string error;
    // Everything named on the command line is checked before anything is opened or written.
    if (!CheckArguments(options, err)) return false;
    if (!options.inputFile.empty()) {
        auto script = ReadInputScript(options.inputFile, error);
        if (!script) {
            err << "oobleck: " << error << "\n";
            return false;
        }
        _script = std::move(*script);
    }

    const std::filesystem::path dataDir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
    std::string notice;
    // Benchmark and memory-only runs do not open progress.sqlite, so the player's progress neither
    // influences them nor is changed by them. The settings file is still read from the data
    // directory in that case.
    _store = options.benchmark || options.memoryStore ? Store::OpenInMemory()
                               : Store::OpenForPlay(dataDir / "progress.sqlite", &error, &notice);
    if (!_store) {
        err << "oobleck: " << error << "\n";
        return false;
    }
    if (!notice.empty()) err << "oobleck: " << notice << "\n";
    Store::SetCurrent(_store.get());
    _settingsFile = dataDir / Settings::kFileName;
    // A run killed while it saved the settings left its temporary file; the outputs' go when they open.
    OutputFile::RemoveStaleTemporaries(_settingsFile);
    notice.clear();
    _settings = Settings::Load(_settingsFile, &notice);
    if (!notice.empty()) err << "oobleck: " << notice << "\n";
    AudioSystem::Current().SetMuted(_settings.Muted());

    // A recording takes the place of the audio device, even in a windowed run. A headless run
    // without --audio-out opens neither.
    if (!options.audioOut.empty()) {
        if (error = AudioSystem::Current().OpenLoopback(options.audioOut); !error.empty()) {
            err << "oobleck: " << error << "\n";
            return false;
        }
    } else if (!options.headless) {
        // Finished once the scene is built: the content need not wait for the device.
        AudioSystem::Current().BeginOpenDevice();
    }

    if (!options.traceFile.empty()) {
        if (error = Trace::Open(options.traceFile); !error.empty()) {
            err << "oobleck: " << error << " (the trace)\n";
            return false;
        }
    }
    if (!options.recordFile.empty()) {
        if (error = _recorder.Open(options.recordFile); !error.empty()) {
            err << "oobleck: " << error << " (the record file)\n";
            return false;
        }
    }

    const std::filesystem::path root = ContentRoot(options);
    RegisterGameTypes(_registry);
    _content = std::make_unique<Content>(root, _registry);
    Content::SetCurrent(_content.get());
    if (const ContentErrors errors = _content->CheckRequiredFiles(false); !errors.empty()) {
        err << FormatErrors(errors);
        return false;
    }

    if (ContentErrors errors; !PhysicsSettings::LoadProject(*_content, errors)) {
        err << FormatErrors(errors);
        return false;
    }
    _scene = std::make_unique<Scene>(options.seed);
    // A negative reaction keeps the default autoplayer. Otherwise it takes the same seed as the
    // scene, so one --seed covers both.
    if (options.reaction >= 0) _autoplayer = Autoplayer({options.reaction, Autoplayer::kHumanSpread, options.seed});
    // A run that never draws has no GL context: its kernels run on their C++ twins. A drawing run gets
    // its device once the window has made the context (RunWindowed).
    if (options.headless && options.screenshotFile.empty()) {
        if (options.compute == "gl") {
            err << "oobleck: --compute gl needs a GL 4.3 context, and a headless run without --screenshot has none\n";
            return false;
        }
        _scene->AddService(std::make_unique<ComputeDevice>(ComputeBackend::Cpu, (root / "compute").string()));
    }
    // The clock points into the scene, so it can be set only once the scene exists. Log lines
    // written before this point do not reach the trace through the listener.
    Trace::SetClock(&_scene->GetTime());
    Log::SetListener([](std::string_view text) { Trace::Emit("log", {{"text", text}}); });
    Canvas::SetScreenSize(kScreenWidth, kScreenHeight);
    Camera::SetScreenSize(kScreenWidth, kScreenHeight);

    // The request has to be in place before LoadScene brings in the level manager; whether it was
    // accepted can be asked only after loading, as the next check does.
    LevelManager::RequestFirstLevel(options.level);
    if (ContentErrors errors = _content->LoadScene(options.scene, *_scene); !errors.empty()) {
        err << FormatErrors(errors);
        return false;
    }
    // An index the scene cannot serve ends the run here instead of playing some other level. With
    // 12 levels, --level 12 is refused with "entries 0 to 11"; a scene without a level manager
    // counts as having no list.
    if (options.level >= 0 && (!LevelManager::IsRegistered() || LevelManager::FirstLevelRefused())) {
        const int count =
            LevelManager::IsRegistered() ? static_cast<int>(LevelManager::Default().Levels.size()) : 0;
        err << "oobleck: " << (options.benchmark ? "--benchmark " : "--level ") << options.level << ": "
            << (count > 0 ? fmt::format("the level list of {} has entries 0 to {}",
                                        _content->Display(options.scene), count - 1)
                          : fmt::format("{} has no level list", _content->Display(options.scene)))
            << "\n";
        return false;
    }

    // The replay is named after a level template, so it can be found only once the scene has
    // brought the level list. ReadReplay indexes that list without a check of its own and relies
    // on the range check above.
    if (options.benchmark && !ReadReplay(root, err)) return false;
    AudioSystem::Current().FinishOpenDevice();

    // Added now, before any first-enabled step subscribes, so the trace shows a change before its effects.
    // A sandbox scene may have no state machine at all.
    if (UIManager::IsRegistered()) {
        UIManager::Default().OnStateChanged.Add([this](UIManager::State from, UIManager::State to) {
            Trace::Emit("state", {{"from", ToString(from)}, {"to", ToString(to)}});
            if (to == UIManager::State::Win) ++_won;
            if (to == UIManager::State::Fail) ++_failed;
            // With --levels each level's frames count from the end of the one before.
            if (to == UIManager::State::Win || to == UIManager::State::Fail)
                _levelStartFrame = _scene->GetTime().frameCount;
        });
    }
    // Each listener holds its own copy of the name, so it does not touch the panel when it fires.
    // Panels created after this loop are not traced.
    for (std::size_t i = 0; i < _scene->RootCount(); ++i) {
        for (Panel* panel : _scene->Root(i).GetComponentsInChildren<Panel>(true)) {
            const std::string name = panel->Object().Name();
            panel->onPanelShow.Add([name] { Trace::Emit("panel", {{"name", name}, {"shown", true}}); });
            panel->onPanelHide.Add([name] { Trace::Emit("panel", {{"name", name}, {"shown", false}}); });
        }
    }

    _frameLimit = FrameLimit(options);
    // An explicit --frames or --seconds takes precedence over the replay's length. With the last
    // event at frame 900 the limit is 900 + 1200 = 2100 frames.
    if (options.benchmark && options.frames < 0 && options.seconds < 0) {
        // Saturated: a replay may name any frame up to the largest.
        const long last = _script.empty() ? 0 : _script.back().frame;
        // The test subtracts from LONG_MAX because adding the tail first could overflow a signed
        // long, which is undefined behaviour.
        _frameLimit = last > LONG_MAX - kBenchmarkTailFrames ? LONG_MAX : last + kBenchmarkTailFrames;
    }
    // Applies only when nothing else bounds a headless --levels run. Each level then gets 36000
    // frames, ten minutes at 1/60 s, counted from _levelStartFrame.
    if (_frameLimit < 0 && options.headless && options.levels > 0 && options.frames < 0 && options.seconds < 0)
        _levelFrameLimit = kMaxHeadlessLevelFrames;
    // After the physics world's own step, so the hash sees where this step left the bodies.
    PhysicsWorld::Of(*_scene);
    _scene->AddFixedStepSystem([this] { TraceStepHash(); });
    if (options.watch) {
        _watcher = FileWatcher::Create(root, &error);
        if (!_watcher) {
            err << "oobleck: " << error << " (--watch)\n";
            return false;
        }
    }
    _started = true;
    return true;
}

// Loads the recorded input of the level in _options.level, which RunOptions has set to the
// benchmark's level. The result replaces any script already read from --input, and _replayLevel
// keeps the template's path.
bool Game::ReadReplay(const std::filesystem::path& root, std::ostream& err) {
    const auto& level = LevelManager::Default().Levels[static_cast<std::size_t>(_options.level)].LevelTemplate;
    // Legal content (the level manager keeps its level), but there is nothing to play.
    if (!level) {
        err << "oobleck: --benchmark " << _options.level << ": entry " << _options.level << " of the level list of "
            << _content->Display(_options.scene) << " has no LevelTemplate, so it has no replay\n";
        return false;
    }
    _replayLevel = level->Path();
    const std::filesystem::path file = root / ReplayPath(_replayLevel);
    std::string error;
    auto script = ReadInputScript(file.string(), error);
    if (!script) {
        err << "oobleck: " << error << " (the replay of " << _replayLevel
            << " that --benchmark plays; scripts/record-replays writes it)\n";
        return false;
    }
    _script = std::move(*script);
    return true;
}

void Game::TraceStepHash() {
    // The increment comes first in the condition, so steps are counted even while no trace is open
    // and hashes fall on steps 50, 100, 150 and so on.
    if (++_fixedSteps % kStepsPerHash != 0 || !Trace::IsOpen()) return;
    Trace::Emit("step_hash", {{"hash", fmt::format("{:016x}", _scene->HashState())}});
}

// Collects the problems and prints them together, so one run shows everything there is to correct.
// A missing content directory returns at once, because the scene path is resolved against it and
// would fail as well.
bool Game::CheckArguments(const Options& given, std::ostream& err) {
    const Options options = RunOptions(given);
    const std::filesystem::path root = ContentRoot(options);
    std::error_code unreadable;
    if (!std::filesystem::is_directory(root, unreadable)) {
        err << "oobleck: " << root.string() << ": "
            << (unreadable ? unreadable.message() : std::string("no content directory there")) << "\n";
        return false;
    }
    std::vector<std::string> problems;
    const bool ownScene = options.scene != Options{}.scene;
    if (std::string e = CheckInputFile(root / options.scene); !e.empty()) {
        problems.push_back(e + (ownScene ? " (--scene)" : " (the scene)"));
    }
    if (!options.fontFile.empty()) {
        std::string e;
        if (!Font::FromFile(options.fontFile, &e)) e = e.empty() ? options.fontFile + ": not a font" : e;
        if (!e.empty()) problems.push_back(e + " (--font)");
    }
    const std::pair<const std::string*, const char*> outputs[] = {{&options.traceFile, "--trace"},
                                                                  {&options.recordFile, "--record"},
                                                                  {&options.screenshotFile, "--screenshot"},
                                                                  {&options.textMaskFile, "--text-mask"},
                                                                  {&options.audioOut, "--audio-out"}};
    RunFiles files{{},
                   {{root / options.scene, ownScene ? "--scene" : "the scene"}},
                   options.dataDir.empty() ? DefaultDataDir() : options.dataDir,
                   root};
    if (!options.inputFile.empty()) files.inputs.push_back({options.inputFile, "--input"});
    if (!options.fontFile.empty()) files.inputs.push_back({options.fontFile, "--font"});
    for (const auto& [file, option] : outputs) {
        if (file->empty()) continue;
        // Only a path that passes its own check joins files.outputs, so a bad one is reported once
        // and not again by CheckOutputPaths, which looks at the files in relation to each other.
        if (std::string e = OutputFile::Check(*file); !e.empty())
            problems.push_back(fmt::format("{} ({})", e, option));
        else
            files.outputs.push_back({*file, option});
    }
    for (std::string& problem : CheckOutputPaths(files)) problems.push_back(std::move(problem));
    // Offscreen and headless frames are 1/60 s, so the end of a bounded run is known in advance.
    const long limit = FrameLimit(options);
    const bool fixedFrames = options.headless || !options.screenshotFile.empty();
    // With a limit of 600 frames the run ends at 10 s: --at 10.5 is refused, while --at 10 passes,
    // the 1e-9 absorbing rounding in the product. Without a frame limit, or with --levels, the end
    // is not known and nothing is checked.
    if (!options.screenshotFile.empty() && fixedFrames && limit >= 0 && options.levels < 0 &&
        options.screenshotAt > static_cast<double>(limit) * kHeadlessFrame + 1e-9) {
        problems.push_back(
            fmt::format("--at {:g} lies beyond the end of the run ({:g} s): no screenshot would be taken",
                        options.screenshotAt, static_cast<double>(limit) * kHeadlessFrame));
    }
    for (const std::string& problem : problems) err << "oobleck: " << problem << "\n";
    return problems.empty();
}

// Negative means no frame limit. --frames wins over --seconds, and --seconds becomes frames only
// in a headless run, where 2.5 s gives 150. A windowed run has no fixed frame length, so there
// ShouldStop compares --seconds with the time elapsed. A headless run given neither, nor --levels,
// stops after 600 frames.
long Game::FrameLimit(const Options& options) {
    long limit = options.frames;
    if (limit < 0 && options.seconds >= 0 && options.headless)
        limit = std::lround(options.seconds / kHeadlessFrame);
    // With --levels each level is bounded on its own instead (Start).
    if (limit < 0 && options.headless && options.levels <= 0) limit = kDefaultHeadlessFrames;
    return limit;
}

std::filesystem::path Game::ContentRoot(const Options& options) {
    return options.contentDir.empty() ? DefaultContentDir() : std::filesystem::path(options.contentDir);
}

// Turns a 0 to 1 position into pixels. The two y axes run in opposite directions: on a 540 by 960
// screen (0.25, 0.1) becomes (135, 864).
glm::vec2 Game::ToPixels(glm::vec2 p) const {
    const glm::ivec2 size = Canvas::ScreenSize();
    return {p.x * static_cast<float>(size.x), (1 - p.y) * static_cast<float>(size.y)};
}

// Delivers one event to the scene and then records it. A tap is resolved by name at this moment,
// so it follows a button that has moved since the recording. A tap without a usable target is
// logged and dropped, and does not reach the recorder.
void Game::Push(const InputEvent& event) {
    Input& input = _scene->GetInput();
    if (event.kind == InputEvent::Kind::Tap) {
        const auto centre = ScreenCentre01(*_scene, event.target);
        if (!centre) {
            Log::Format("input: no UI object named \"{}\" to tap", ShortName(event.target));
            return;
        }
        // Used without a null check, since ScreenCentre01 has just found an object of this name.
        const SceneObject* object = _scene->FindObject(event.target);
        const Button* button = object->GetComponent<Button>();
        if (!button || !button->TakesInput()) {
            Log::Format("input: \"{}\" is {} to tap", ShortName(event.target),
                        button ? "a button that is hidden or off, not one" : "not a button");
            return;
        }
        input.PushDown(ToPixels(*centre));
        // The release is due one frame after the press, so the scene runs a frame with the pointer
        // down in between. It keeps the press position even if the button moves meanwhile.
        InputEvent release{event.frame + 1, InputEvent::Kind::Up, *centre, {}};
        _pendingReleases.push_back(release);
    } else {
        const glm::vec2 pixels = ToPixels(event.position);
        if (event.kind == InputEvent::Kind::Down) input.PushDown(pixels);
        if (event.kind == InputEvent::Kind::Up) input.PushUp(pixels);
        if (event.kind == InputEvent::Kind::Move) input.PushMove(pixels);
    }
    _recorder.Write(event);
}

// Live input is stamped with the number of the frame about to run, the same number Frame passes to
// ApplyScriptedInput, so a recording replays in the frame where it first took effect.
void Game::PointerDown(glm::vec2 p) { Push({_scene->GetTime().frameCount + 1, InputEvent::Kind::Down, p, {}}); }
void Game::PointerUp(glm::vec2 p) { Push({_scene->GetTime().frameCount + 1, InputEvent::Kind::Up, p, {}}); }
void Game::PointerMove(glm::vec2 p) { Push({_scene->GetTime().frameCount + 1, InputEvent::Kind::Move, p, {}}); }

// Due releases go first, before this frame's new presses, so a tap pushed below cannot be released
// in the same call.
void Game::ApplyScriptedInput(long frame) {
    // Releases of taps are not recorded: the recorded tap replays them.
    std::erase_if(_pendingReleases, [&](const InputEvent& release) {
        if (release.frame > frame) return false;
        _scene->GetInput().PushUp(ToPixels(release.position));
        return true;
    });
    // Stops at the first event of a later frame, so the script must be sorted by frame. Events
    // whose frame has already passed are delivered now instead of being lost.
    while (_nextScripted < _script.size() && _script[_nextScripted].frame <= frame) {
        Push(_script[_nextScripted++]);
    }
}

// Continues with the new script from the current frame: at frameCount 120 an event for frame 120
// is skipped and one for 121 is the first to play. Releases still pending from earlier taps stay
// queued.
void Game::ReplaceScript(std::vector<InputEvent> script) {
    _script = std::move(script);
    const long frame = _scene->GetTime().frameCount;
    _nextScripted = static_cast<std::size_t>(
        std::find_if(_script.begin(), _script.end(), [&](const InputEvent& e) { return e.frame > frame; }) -
        _script.begin());
}

void Game::Autoplay() {
    if (!_options.autoplay) return;
    // The last argument tells the autoplayer that a tap is still held down. Its actions go through
    // Push, so --record captures them like any other input.
    const auto action = _autoplayer.Frame(*_scene, _scene->GetTime().realTime, !_pendingReleases.empty());
    if (!action) return;
    const long frame = _scene->GetTime().frameCount + 1;
    switch (action->kind) {
        case Autoplayer::Action::Kind::Tap: Push({frame, InputEvent::Kind::Tap, {}, action->button}); break;
        case Autoplayer::Action::Kind::Down: Push({frame, InputEvent::Kind::Down, action->position, {}}); break;
        case Autoplayer::Action::Kind::Up: Push({frame, InputEvent::Kind::Up, action->position, {}}); break;
    }
}

// The sound changes before the file is written, so a failed save loses only the choice for later
// runs.
void Game::ToggleMute() {
    _settings.SetMuted(!_settings.Muted());
    AudioSystem::Current().SetMuted(_settings.Muted());
    Trace::Emit("mute", {{"muted", _settings.Muted()}});
    if (const std::string error = _settings.Save(_settingsFile); !error.empty())
        Log::Format("settings: {}; the sound stays {} for this run only", error, _settings.Muted() ? "off" : "on");
}

void Game::Watch() {
    if (!_watcher) return;
    FileWatcher::Changes changes = _watcher->Poll();
    if (changes.Empty()) return;
    // When the watcher has lost events the list of files may be incomplete, so the request asks
    // for everything to be reloaded.
    const ReloadRequest request{_options.scene, std::move(changes.files), changes.overflowed};
    const std::string files =
        request.everything ? std::string("(events lost)") : fmt::format("{}", fmt::join(request.changed, ", "));

    const ContentErrors errors = ReloadLevel(*_scene, _content, _registry, request);
    if (errors.empty()) {
        _watchMessage.clear();
        Trace::Emit("reload", {{"files", files}, {"ok", true}});
        Log::Format("watch: {} saved; level rebuilt", files);
        OnContentReloaded.Raise(request.changed);
        return;
    }
    // Kept until a later reload succeeds, so the errors stay available while the content is still
    // broken.
    _watchMessage = FormatErrors(errors);
    Trace::Emit("reload", {{"files", files}, {"ok", false}, {"errors", _watchMessage}});
    *_err << "oobleck: " << files << " saved; the level stays as it was:\n" << _watchMessage << std::flush;
}

// Reloading comes first, so input and scene work on the new level within the same frame. Scripted
// input goes in before the autoplayer looks at the scene, and both before the scene runs, so their
// events count in this frame.
void Game::Frame(double realFrameTime) {
    Watch();
    // Read before input and scene run and compared at the end, so several changes within one frame
    // give a single trace entry with the final value.
    const double timeScale = _scene->GetTime().timeScale;
    ApplyScriptedInput(_scene->GetTime().frameCount + 1);
    Autoplay();
    double frameTime = realFrameTime;
    // Headless time does not depend on the machine: the given time is ignored and each frame lasts
    // 1/60 s, apart from the one --hitch frame, which lasts hitchSeconds.
    if (_options.headless) {
        frameTime =
            _scene->GetTime().frameCount + 1 == _options.hitchFrame ? _options.hitchSeconds : kHeadlessFrame;
    }
    _scene->Frame(frameTime);
    // Done after the scene has run, so sound is heard from where the camera stands in this frame.
    // Without a main camera the listener stays where it was.
    if (Camera* camera = Camera::Main()) {
        const SceneObject& eye = camera->Object();
        AudioSystem::Current().SetListener(eye.WorldPosition(), eye.TransformDirection({0, 0, -1}),
                                           eye.TransformDirection({0, 1, 0}));
    }
    AudioSystem::Current().Advance(_scene->GetTime().realDeltaTime);
    if (_scene->GetTime().timeScale != timeScale) Trace::Emit("time_scale", {{"value", _scene->GetTime().timeScale}});
}

// The first bound reached ends the run, and a negative limit switches its test off. Won and failed
// levels both count towards --levels.
bool Game::ShouldStop() const {
    const Time& time = _scene->GetTime();
    if (_frameLimit >= 0 && time.frameCount >= _frameLimit) return true;
    if (_levelFrameLimit >= 0 && time.frameCount - _levelStartFrame >= _levelFrameLimit) return true;
    // Summed frame times can end up just short of the exact value; the 1e-9 keeps that from adding
    // one more frame.
    if (_options.seconds >= 0 && time.realTime + 1e-9 >= _options.seconds) return true;
    if (_options.levels > 0 && _won + _failed >= _options.levels) return true;
    // A full disk ends the run at once; CloseOutputs reports it.
    if (Trace::Failed() || _recorder.Failed() || AudioSystem::Current().RecordingFailed()) return true;
    return false;
}

// Quits the scene before reading the results and sets _finished so that the destructor does not
// quit it again. The summary is one line of JSON; a scene without a state machine reports "Start",
// and one without a level manager reports index 0 of 1. Seconds are rounded to four decimals, so
// 1/60 prints as 0.0167.
void Game::Finish(std::ostream& out) {
    _scene->Quit();
    _finished = true;
    const Time& time = _scene->GetTime();
    const LevelManager* levels = LevelManager::IsRegistered() ? &LevelManager::Default() : nullptr;
    out << fmt::format(
               R"({{"frames": {}, "sim_seconds": {}, "state": "{}", "level_index": {}, "level_count": {}, "money": {}, "won": {}, "failed": {}}})",
               time.frameCount, std::round(time.realTime * 10000.0) / 10000.0,
               UIManager::IsRegistered() ? ToString(UIManager::Default().CurentState()) : "Start",
               levels ? levels->CurrentLevelIndex : 0,
               levels ? levels->CurrentLevelCount() : 1, MoneyManager::GetMoney(), _won, _failed)
        << std::endl;
}

// Closes each output even if an earlier one failed, so each error gets its own line. A single
// failure is enough to make the exit code 2.
int Game::CloseOutputs(std::ostream& err) {
    int exitCode = 0;
    const auto report = [&](const std::string& error, const char* what) {
        if (error.empty()) return;
        err << "oobleck: " << error << " (" << what << ")\n";
        exitCode = 2;
    };
    report(Trace::Close(), "the trace");
    report(_recorder.Close(), "the record file");
    report(AudioSystem::Current().Close(), "the audio output");
    return exitCode;
}

}  // namespace oob
