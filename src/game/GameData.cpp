/*
 * Holds the pointer behind GameData::Default; the last asset initialized wins.
 */
#include "game/GameData.h"

namespace oob {

GameData* GameData::_default = nullptr;

void GameData::Init() { _default = this; }

}  // namespace oob
