// Runs Init on every listed data asset, in list order, before every other creation step of the
// scene, so that GameData::Default and SoundHolder::Default exist before anything reads them.
#pragma once

#include "game/DataHolder.h"
#include "platform/core/Component.h"

#include <limits>
#include <vector>

namespace oob {

class ScriptableInitializer : public Component {
public:
    using Component::Component;

    int CreationOrder() const override { return std::numeric_limits<int>::min(); }
    void OnCreated() override;

    std::vector<DataHolder*> _dataHolders;  // authored; assets live for the whole process
};

}  // namespace oob
