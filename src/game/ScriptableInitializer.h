// Runs Init on every listed data asset, in list order, before every other creation step of the
// scene, so that GameData::Default and SoundHolder::Default exist before anything reads them.
#pragma once

#include "game/DataHolder.h"
#include "platform/content/FieldOptions.h"
#include "platform/core/Component.h"

#include <limits>
#include <memory>
#include <vector>

namespace oob {

class ScriptableInitializer : public Component {
public:
    using Component::Component;

    int CreationOrder() const override { return std::numeric_limits<int>::min(); }
    void OnCreated() override;

    std::vector<std::shared_ptr<DataHolder>> _dataHolders;  // authored; shared with the content cache

    template <class F>
    static void Describe(F& f) {
        f.Field("_dataHolders", &ScriptableInitializer::_dataHolders, Required{}, Publishes{});
    }
};

}  // namespace oob
