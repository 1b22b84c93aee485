#include "app/Game.h"

#include "app/GameTypes.h"
#include "game/LevelManager.h"
#include "game/UIManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/camera/Camera.h"
#include "platform/core/Log.h"
#include "platform/core/Trace.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIRect.h"
#include "ui/MoneyManager.h"
#include "ui/Panel.h"

#include <fmt/format.h>

#include <cmath>
#include <filesystem>
#include <system_error>

namespace oob {
namespace {
constexpr int kScreenWidth = 540;
constexpr int kScreenHeight = 960;
constexpr double kHeadlessFrame = 1.0 / 60.0;
constexpr long kDefaultHeadlessFrames = 600;
// With --levels, until the levels have ended; bounded so that a level nobody can finish still ends the run.
constexpr long kMaxHeadlessLevelFrames = 60 * 60 * 10;

std::filesystem::path ExecutableDir() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : exe.parent_path();
}
}  // namespace

std::filesystem::path DefaultContentDir() {
    std::error_code ec;
    const auto exeDir = std::filesystem::weakly_canonical(ExecutableDir(), ec);
    const auto buildDir = std::filesystem::weakly_canonical(OOBLECK_BUILD_DIR, ec);
    const auto relative = exeDir.lexically_relative(buildDir);
    if (!relative.empty() && *relative.begin() != "..") return OOBLECK_SOURCE_CONTENT;
    return exeDir.parent_path() / "share" / "oobleck" / "content";
}

std::unique_ptr<Game> Game::Create(const Options& options, std::ostream& err, int& exitCode) {
    std::unique_ptr<Game> game(new Game());
    if (!game->Start(options, err)) {
        exitCode = 2;
        return nullptr;
    }
    exitCode = 0;
    return game;
}

Game::~Game() {
    if (_scene && !_finished) _scene->Quit();
    _scene.reset();
    Log::SetListener(nullptr);
    Trace::SetClock(nullptr);
    Trace::Close();
    if (Content::HasCurrent() && &Content::Current() == _content.get()) Content::SetCurrent(nullptr);
    if (const std::string error = AudioSystem::Current().Close(); !error.empty()) Log::Write(error);
    Store::SetCurrent(nullptr);
}

bool Game::Start(const Options& options, std::ostream& err) {
    _options = options;
    const std::filesystem::path dataDir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
    std::string error;
    _store = Store::Open(dataDir / "progress.sqlite", &error);
    if (!_store) {
        err << "oobleck: " << error << "\n";
        return false;
    }
    Store::SetCurrent(_store.get());

    if (!options.audioOut.empty()) {
        if (error = AudioSystem::Current().OpenLoopback(options.audioOut); !error.empty()) {
            err << "oobleck: " << error << "\n";
            return false;
        }
    } else if (!options.headless) {
        AudioSystem::Current().OpenDevice();
    }

    if (!options.traceFile.empty() && !Trace::Open(options.traceFile)) {
        err << "oobleck: cannot write the trace file " << options.traceFile << "\n";
        return false;
    }
    if (!options.recordFile.empty() && !_recorder.Open(options.recordFile)) {
        err << "oobleck: cannot write the record file " << options.recordFile << "\n";
        return false;
    }
    if (!options.inputFile.empty()) {
        auto script = ReadInputScript(options.inputFile, error);
        if (!script) {
            err << "oobleck: " << error << "\n";
            return false;
        }
        _script = std::move(*script);
    }

    const std::filesystem::path root = options.contentDir.empty() ? DefaultContentDir() : std::filesystem::path(options.contentDir);
    if (!std::filesystem::is_directory(root)) {
        err << "oobleck: " << root.string() << ": no content directory there\n";
        return false;
    }
    RegisterGameTypes(_registry);
    _content = std::make_unique<Content>(root, _registry);
    Content::SetCurrent(_content.get());

    if (ContentErrors errors; !PhysicsSettings::LoadProject(*_content, errors)) {
        err << FormatErrors(errors);
        return false;
    }
    _scene = std::make_unique<Scene>(options.seed);
    Trace::SetClock(&_scene->GetTime());
    Log::SetListener([](std::string_view text) { Trace::Emit("log", {{"text", text}}); });
    Canvas::SetScreenSize(kScreenWidth, kScreenHeight);
    Camera::SetScreenSize(kScreenWidth, kScreenHeight);

    LevelManager::RequestFirstLevel(options.level);
    if (ContentErrors errors = _content->LoadScene(options.scene, *_scene); !errors.empty()) {
        err << FormatErrors(errors);
        return false;
    }
    if (options.level >= 0 && (!LevelManager::IsRegistered() || LevelManager::FirstLevelRefused())) {
        const int count =
            LevelManager::IsRegistered() ? static_cast<int>(LevelManager::Default().Levels.size()) : 0;
        err << "oobleck: --level " << options.level << ": "
            << (count > 0 ? fmt::format("the level list of {} has entries 0 to {}",
                                        _content->Display(options.scene), count - 1)
                          : fmt::format("{} has no level list", _content->Display(options.scene)))
            << "\n";
        return false;
    }

    // Added now, before any first-enabled step subscribes, so the trace shows a change before its effects.
    // A sandbox scene may have no state machine at all.
    if (UIManager::IsRegistered()) {
        UIManager::Default().OnStateChanged.Add([this](UIManager::State from, UIManager::State to) {
            Trace::Emit("state", {{"from", ToString(from)}, {"to", ToString(to)}});
            if (to == UIManager::State::Win) ++_won;
            if (to == UIManager::State::Fail) ++_failed;
        });
    }
    for (std::size_t i = 0; i < _scene->RootCount(); ++i) {
        for (Panel* panel : _scene->Root(i).GetComponentsInChildren<Panel>(true)) {
            const std::string name = panel->Object().Name();
            panel->onPanelShow.Add([name] { Trace::Emit("panel", {{"name", name}, {"shown", true}}); });
            panel->onPanelHide.Add([name] { Trace::Emit("panel", {{"name", name}, {"shown", false}}); });
        }
    }

    _frameLimit = options.frames;
    if (_frameLimit < 0 && options.seconds >= 0 && options.headless) {
        _frameLimit = std::lround(options.seconds / kHeadlessFrame);
    }
    if (_frameLimit < 0 && options.headless) {
        _frameLimit = options.levels > 0 ? kMaxHeadlessLevelFrames : kDefaultHeadlessFrames;
    }
    return true;
}

glm::vec2 Game::ToPixels(glm::vec2 p) const {
    const glm::ivec2 size = Canvas::ScreenSize();
    return {p.x * static_cast<float>(size.x), (1 - p.y) * static_cast<float>(size.y)};
}

void Game::Push(const InputEvent& event) {
    Input& input = _scene->GetInput();
    if (event.kind == InputEvent::Kind::Tap) {
        const auto centre = ScreenCentre01(*_scene, event.target);
        if (!centre) {
            Log::Format("input: no UI object named \"{}\" to tap", event.target);
            return;
        }
        input.PushDown(ToPixels(*centre));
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

void Game::PointerDown(glm::vec2 p) { Push({_scene->GetTime().frameCount + 1, InputEvent::Kind::Down, p, {}}); }
void Game::PointerUp(glm::vec2 p) { Push({_scene->GetTime().frameCount + 1, InputEvent::Kind::Up, p, {}}); }
void Game::PointerMove(glm::vec2 p) { Push({_scene->GetTime().frameCount + 1, InputEvent::Kind::Move, p, {}}); }

void Game::ApplyScriptedInput(long frame) {
    // Releases of taps are not recorded: the recorded tap replays them.
    std::erase_if(_pendingReleases, [&](const InputEvent& release) {
        if (release.frame > frame) return false;
        _scene->GetInput().PushUp(ToPixels(release.position));
        return true;
    });
    while (_nextScripted < _script.size() && _script[_nextScripted].frame <= frame) {
        Push(_script[_nextScripted++]);
    }
}

void Game::Autoplay() {
    if (!_options.autoplay || !_pendingReleases.empty() || !UIManager::IsRegistered()) return;
    const char* button = nullptr;
    switch (UIManager::Default().CurentState()) {
        case UIManager::State::Start: button = "StartButton"; break;
        case UIManager::State::Win: button = "NextButton"; break;
        case UIManager::State::Fail: button = "RestartButton"; break;
        case UIManager::State::Process: return;
    }
    SceneObject* object = _scene->FindObject(button);
    Button* target = object ? object->GetComponent<Button>() : nullptr;
    if (!target || !target->TakesInput()) return;
    Push({_scene->GetTime().frameCount + 1, InputEvent::Kind::Tap, {}, button});
}

void Game::Frame(double realFrameTime) {
    const double timeScale = _scene->GetTime().timeScale;
    ApplyScriptedInput(_scene->GetTime().frameCount + 1);
    Autoplay();
    _scene->Frame(_options.headless ? kHeadlessFrame : realFrameTime);
    if (Camera* camera = Camera::Main()) {
        const SceneObject& eye = camera->Object();
        AudioSystem::Current().SetListener(eye.WorldPosition(), eye.TransformDirection({0, 0, -1}),
                                           eye.TransformDirection({0, 1, 0}));
    }
    AudioSystem::Current().Advance(_scene->GetTime().realDeltaTime);
    if (_scene->GetTime().timeScale != timeScale) Trace::Emit("time_scale", {{"value", _scene->GetTime().timeScale}});
}

bool Game::ShouldStop() const {
    const Time& time = _scene->GetTime();
    if (_frameLimit >= 0 && time.frameCount >= _frameLimit) return true;
    if (_options.seconds >= 0 && time.realTime + 1e-9 >= _options.seconds) return true;
    if (_options.levels > 0 && _won + _failed >= _options.levels) return true;
    return false;
}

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

}  // namespace oob
