// The scene built in code: initializer with its data asset, state machine, the four panels
// and analytics. Used until scenes are read from content files.
#pragma once

#include "game/DataHolder.h"
#include "platform/core/Scene.h"

#include <memory>
#include <vector>

namespace oob {

struct SceneAssets {
    std::vector<std::shared_ptr<DataHolder>> dataHolders;
};

void BuildCodeScene(Scene& scene, SceneAssets& assets);

}  // namespace oob
