/*
 * Calls through the DataHolder interface, so new asset types need no change here.
 */
#include "game/ScriptableInitializer.h"

namespace oob {

void ScriptableInitializer::OnCreated() {
    for (const auto& holder : _dataHolders) holder->Init();
}

}  // namespace oob
