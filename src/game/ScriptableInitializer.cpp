#include "game/ScriptableInitializer.h"

namespace oob {

void ScriptableInitializer::OnCreated() {
    for (DataHolder* holder : _dataHolders) holder->Init();
}

}  // namespace oob
