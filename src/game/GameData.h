// The tuning values of the game, reached everywhere as GameData::Default() once the data
// initializer has run Init. Fields are authored; unauthored numbers are 0 and switches false.
#pragma once

#include "game/DataHolder.h"
#include "platform/content/FieldOptions.h"

namespace oob {

class GameData : public DataHolder {
public:
    static GameData& Default() { return *_default; }
    static bool IsRegistered() { return _default != nullptr; }
    // A later registration replaces this one; a registered asset that goes (its game is over) leaves
    // none behind, so that nothing reads it freed.
    ~GameData() override {
        if (_default == this) _default = nullptr;
    }
    void Init() override;

    // Player Moves
    float playerSpeed = 0;
    float dashSpeed = 0;
    float jumpHeight = 0;
    float jumpHeightObleckExit = 0;
    float jumpDuration = 0;
    bool jumpOnClik = false;
    // Player Drown Settings
    float maxDrownSpeed = 0;
    float drownAcceleration = 0;
    float clickSpeedChange = 0;
    float maxAnimDrownSpeed = 0;  // carried, read by nothing
    // Obleck Settings
    float obleckSolidTimeSimple = 0;
    float obleckSolidTimeSnatch = 0;
    float playerDrownDuration = 0;  // carried, read by nothing
    float nonDrownBounds = 0;
    // Visual Effects
    bool useLandMarker = false;
    Color landMarkerColor{0, 0, 0, 0};
    // UI
    bool enableTutorial = false;
    bool enablePromo = false;

    template <class F>
    static void Describe(F& f) {
        f.Field("playerSpeed", &GameData::playerSpeed, Range{0});
        f.Field("dashSpeed", &GameData::dashSpeed, Range{0});
        f.Field("jumpHeight", &GameData::jumpHeight, Range{0.001});  // the exit jump's rise divides by it
        f.Field("jumpHeightObleckExit", &GameData::jumpHeightObleckExit, Range{0});
        f.Field("jumpDuration", &GameData::jumpDuration, Range{0.001});  // so is the jump's rise
        f.Field("jumpOnClik", &GameData::jumpOnClik);
        f.Field("maxDrownSpeed", &GameData::maxDrownSpeed, Range{0});  // bounds -max..max
        f.Field("drownAcceleration", &GameData::drownAcceleration, Range{0});
        f.Field("clickSpeedChange", &GameData::clickSpeedChange, Range{0});
        f.Field("maxAnimDrownSpeed", &GameData::maxAnimDrownSpeed, Range{0});
        f.Field("obleckSolidTimeSimple", &GameData::obleckSolidTimeSimple, Range{0});
        f.Field("obleckSolidTimeSnatch", &GameData::obleckSolidTimeSnatch, Range{0});
        f.Field("playerDrownDuration", &GameData::playerDrownDuration, Range{0});
        f.Field("nonDrownBounds", &GameData::nonDrownBounds, Range{0});
        f.Field("useLandMarker", &GameData::useLandMarker);
        f.Field("landMarkerColor", &GameData::landMarkerColor, Range{0});
        f.Field("enableTutorial", &GameData::enableTutorial);
        f.Field("enablePromo", &GameData::enablePromo);
    }

private:
    static GameData* _default;
};

}  // namespace oob
