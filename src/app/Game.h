// One running game: the store, the content, the scene built from it, scripted or live input,
// the trace and the counts the summary line reports. The headless loop and the window loop both
// drive it frame by frame; end-to-end tests drive it directly.
#pragma once

#include "app/Autoplayer.h"
#include "app/InputScript.h"
#include "app/LevelReload.h"
#include "app/Options.h"
#include "app/Settings.h"
#include "platform/content/Content.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Event.h"
#include "platform/core/Scene.h"
#include "platform/store/Store.h"
#include "platform/watch/FileWatcher.h"

#include <glm/vec2.hpp>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace oob {

// Where the content is when no --content is given: the source tree's when running from the build
// tree, the installed copy otherwise.
std::filesystem::path DefaultContentDir();

// The stored replay of a level, relative to the content root: replays/<the template's file name>.jsonl.
std::string ReplayPath(const std::string& levelTemplate);

class Game {
public:
    // Null with the message written to err (and exitCode set) when it cannot start. With --watch, err
    // also gets the errors of bad saves, so it must outlive the game.
    static std::unique_ptr<Game> Create(const Options& options, std::ostream& err, int& exitCode);
    // Files named on the command line and --at, each problem on err; false if there was any. Create
    // checks them too; a run that starts threads checks them first, so that no thread opens a file
    // that would be refused.
    static bool CheckArguments(const Options& given, std::ostream& err);
    ~Game();

    Scene& GetScene() { return *_scene; }
    const Options& GetOptions() const { return _options; }

    // Live pointer input (window): position 0..1 from the top left. Recorded when --record is on.
    void PointerDown(glm::vec2 position);
    void PointerUp(glm::vec2 position);
    void PointerMove(glm::vec2 position);

    // One frame of the given real length: scripted input due now, autoplay, the scene, the audio clock.
    void Frame(double realFrameTime);
    // The scripted input from the next frame on; what the new script holds for frames already played is
    // not played.
    void ReplaceScript(std::vector<InputEvent> script);
    // A frame limit, a time limit or the autoplay level count was reached.
    bool ShouldStop() const;

    // Application quit, then the summary line.
    void Finish(std::ostream& out);
    // Puts the trace, the replay and the WAV in place after Finish: 0, or 2 with each failed
    // write (a full disk) reported on err.
    int CloseOutputs(std::ostream& err);

    int Won() const { return _won; }
    const Autoplayer& GetAutoplayer() const { return _autoplayer; }

    // The M key: all sound off or on again, written to the settings file at once (a failed write is
    // logged; the game goes on).
    void ToggleMute();
    bool Muted() const { return _settings.Muted(); }

    // --watch: what is wrong with the last save, one error a line, for the screen; empty when the
    // content on disk is the content being played.
    const std::string& WatchMessage() const { return _watchMessage; }
    // Raised after a rebuild with the files saved (the window reloads the shaders among them).
    Event<const std::vector<std::string>&> OnContentReloaded;
    int Failed() const { return _failed; }
    // With --benchmark: the level template whose replay plays.
    const std::string& ReplayLevel() const { return _replayLevel; }

private:
    Game() = default;
    bool Start(const Options& options, std::ostream& err);
    // The options as the run uses them: a benchmark plays one level.
    static Options RunOptions(const Options& given);
    // Frames of a headless or offscreen run, -1 when only the window's close ends it.
    static long FrameLimit(const Options& options);
    static std::filesystem::path ContentRoot(const Options& options);
    void ApplyScriptedInput(long frame);
    void Push(const InputEvent& event);
    void Autoplay();
    void TraceStepHash();
    bool ReadReplay(const std::filesystem::path& root, std::ostream& err);
    // Once a frame with --watch: a batch of saves checked and the level rebuilt from it.
    void Watch();
    glm::vec2 ToPixels(glm::vec2 position01) const;

    Options _options;
    std::unique_ptr<Store> _store;
    TypeRegistry _registry;
    std::unique_ptr<Content> _content;
    std::unique_ptr<Scene> _scene;
    std::vector<InputEvent> _script;
    std::size_t _nextScripted = 0;
    std::vector<InputEvent> _pendingReleases;
    InputRecorder _recorder;
    Autoplayer _autoplayer;
    long _frameLimit = -1;
    // Headless --levels runs without a frame or time limit: each level gets at most this many frames.
    long _levelFrameLimit = -1;
    long _levelStartFrame = 0;
    long _fixedSteps = 0;
    int _won = 0;
    int _failed = 0;
    bool _finished = false;
    std::ostream* _err = nullptr;
    Settings _settings;
    std::filesystem::path _settingsFile;
    std::unique_ptr<FileWatcher> _watcher;
    std::string _watchMessage;
    bool _started = false;
    std::string _replayLevel;
};

}  // namespace oob
