#include "game/LevelManager.h"

#include "platform/content/Content.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Trace.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/RenderSettings.h"
#include "platform/store/Store.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace oob {

Ref<LevelManager> LevelManager::_default;
int LevelManager::_requestedFirstLevel = -1;
bool LevelManager::_firstLevelRefused = false;

void LevelManager::RequestFirstLevel(int levelIndex) {
    _requestedFirstLevel = levelIndex;
    _firstLevelRefused = false;
}

int LevelManager::PassedLevels() { return std::max(0, Store::Current().GetInt(PREFS_KEY_LEVEL_ID)); }

int LevelManager::CurrentLevelCount() const {
    const int passed = PassedLevels();
    return passed == std::numeric_limits<int>::max() ? passed : passed + 1;
}

void LevelManager::OnCreated() {
    editorMode = false;
    if (const int requested = std::exchange(_requestedFirstLevel, -1); requested >= 0) {
        if (requested < static_cast<int>(Levels.size())) {
            SelectLevel(requested, false);
        } else {
            // Nothing built; the stored index is written back unchanged when this manager goes.
            _firstLevelRefused = true;
            CurrentLevelIndex = Store::Current().GetInt(PREFS_KEY_LAST_INDEX);
        }
        return;
    }
    SelectLevel(Store::Current().GetInt(PREFS_KEY_LAST_INDEX), true);
}

void LevelManager::OnDestroyed() { Store::Current().SetInt(PREFS_KEY_LAST_INDEX, CurrentLevelIndex); }
void LevelManager::OnQuit() { Store::Current().SetInt(PREFS_KEY_LAST_INDEX, CurrentLevelIndex); }

void LevelManager::SelectLevel(int levelIndex, bool indexCheck) {
    if (indexCheck) levelIndex = GetCorrectedIndex(levelIndex);
    // A restart reuses CurrentLevelIndex, which a damaged store or authored value may put outside the list.
    const int count = static_cast<int>(Levels.size());
    if (levelIndex < 0 || levelIndex >= count) levelIndex = 0;
    const Level& level = Levels[static_cast<std::size_t>(levelIndex)];
    if (!level.LevelTemplate) {
        Log::Write("<color=red>There is no template attached!</color>");
        return;
    }
    SelLevelParams(level);
    CurrentLevelIndex = levelIndex;
    Trace::Emit("level", {{"index", CurrentLevelIndex}, {"count", CurrentLevelCount()}});
}

void LevelManager::NextLevel() {
    const int passed = PassedLevels();
    const int counted = !editorMode && passed < std::numeric_limits<int>::max() ? passed + 1 : passed;
    const int levelIndex = CorrectedIndex(CurrentLevelIndex + 1, counted);
    // Departure: an entry without a template cannot be played, so the won level is played again from
    // its start under its own number, rather than left as it was won with the next number on it.
    if (!Levels[static_cast<std::size_t>(levelIndex)].LevelTemplate) {
        Log::Write("<color=red>There is no template attached!</color>");
        RestartLevel();
        return;
    }
    if (counted != passed) Store::Current().SetInt(PREFS_KEY_LEVEL_ID, counted);
    SelectLevel(levelIndex, false);
}

void LevelManager::RestartLevel() { SelectLevel(CurrentLevelIndex, false); }

void LevelManager::PrevLevel() { SelectLevel(CurrentLevelIndex - 1, true); }

int LevelManager::GetCorrectedIndex(int levelIndex) { return CorrectedIndex(levelIndex, PassedLevels()); }

int LevelManager::CorrectedIndex(int levelIndex, int c) {
    const int n = static_cast<int>(Levels.size());
    if (editorMode) return levelIndex >= 1 && levelIndex <= n - 1 ? levelIndex : 0;
    if (c <= n - 1) return c;
    if (n < 2) return GetRandom().Range(0, n);
    int drawn;
    do {
        drawn = GetRandom().Range(0, n);
    } while (drawn == CurrentLevelIndex);
    return drawn;
}

void LevelManager::SelLevelParams(const Level& level) {
    if (level.LevelTemplate) {
        ClearChilds();
        // A level plays the same whatever was played before it only in a world that forgot the last one.
        PhysicsWorld::Reset(GetScene());
        Content::Current().Instantiate(*level.LevelTemplate, &Object());
    }
    if (level.SkyboxMaterial) RenderSettings::SetSkybox(level.SkyboxMaterial);
}

void LevelManager::ClearChilds() {
    while (Object().ChildCount() > 0) Object().Child(Object().ChildCount() - 1).DestroyImmediate();
}

void LevelManager::ClearListAtIndex(int levelIndex) {
    if (levelIndex < 0 || levelIndex >= static_cast<int>(Levels.size())) return;
    Levels[static_cast<std::size_t>(levelIndex)].LevelTemplate.reset();
}

}  // namespace oob
