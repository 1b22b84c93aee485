// Chooses which level is played, builds it from its template as this object's child and remembers
// the player's progress in the store. The start, win and fail screens drive it through Default().
#pragma once

#include "platform/content/ComponentNeeds.h"
#include "platform/content/FieldOptions.h"
#include "platform/content/Template.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/render/Material.h"

#include <memory>
#include <vector>

namespace oob {

struct Level {
    std::shared_ptr<Template> LevelTemplate;
    std::shared_ptr<Material> SkyboxMaterial;

    template <class F>
    static void Describe(F& f) {
        f.Field("LevelTemplate", &Level::LevelTemplate);
        f.Field("SkyboxMaterial", &Level::SkyboxMaterial);
    }
};

class LevelManager : public Component {
public:
    static constexpr const char* PREFS_KEY_LEVEL_ID = "CurrentLevelCount";
    static constexpr const char* PREFS_KEY_LAST_INDEX = "LastLevelIndex";

    // Registered at construction, so every creation step of the scene can already find it.
    explicit LevelManager(SceneObject& object) : Component(object) { _default = this; }
    static LevelManager& Default() { return *_default.Get(); }
    static bool IsRegistered() { return static_cast<bool>(_default); }

    void OnCreated() override;
    void OnDestroyed() override;
    void OnQuit() override;

    // The next LevelManager to be created builds this entry first instead of the stored one, leaving the
    // stored count as it is (tests, replays, designers). Outside its list it builds nothing and
    // FirstLevelRefused() tells the caller, which stops. Negative: no request.
    static void RequestFirstLevel(int levelIndex);
    static bool FirstLevelRefused() { return _firstLevelRefused; }

    int CurrentLevelCount() const;
    void SelectLevel(int levelIndex, bool indexCheck);
    void NextLevel();
    void RestartLevel();
    void PrevLevel();
    int GetCorrectedIndex(int levelIndex);
    void SelLevelParams(const Level& level);
    void ClearChilds();
    void ClearListAtIndex(int levelIndex);

    bool editorMode = false;
    int CurrentLevelIndex = 0;
    std::vector<Level> Levels;

    template <class F>
    static void Describe(F& f) {
        f.Field("editorMode", &LevelManager::editorMode);
        f.Field("CurrentLevelIndex", &LevelManager::CurrentLevelIndex);
        f.Field("Levels", &LevelManager::Levels, Required{}, NonEmpty{});
    }
    static void Needs(ComponentNeeds& n) { n.Single(); }

private:
    static Ref<LevelManager> _default;
    static int _requestedFirstLevel;
    static bool _firstLevelRefused;
    // The stored count of passed levels; a damaged store's negative value counts as none.
    static int PassedLevels();
    // GetCorrectedIndex as if c levels had been passed.
    int CorrectedIndex(int levelIndex, int c);
};

}  // namespace oob
