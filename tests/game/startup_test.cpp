/*
 * Checks two start-up rules: a ScriptableInitializer installs its assets as defaults before other
 * components' creation steps read them, and analytics is set up on a frame, not on creation.
 */
#include "game/Analytics.h"
#include "game/GameData.h"
#include "game/ScriptableInitializer.h"
#include "platform/analytics/AnalyticsService.h"
#include "platform/core/Scene.h"

#include <gtest/gtest.h>

namespace oob {
namespace {

// Reads GameData::Default in its creation step, as the in-game display does.
struct DataReader : Component {
    using Component::Component;
    GameData* seen = nullptr;
    void OnCreated() override { seen = &GameData::Default(); }
};

TEST(StartUp, InitializerRunsFirstWhateverTheOrderAndTheLaterAssetWins) {
    auto first = std::make_shared<GameData>();
    auto second = std::make_shared<GameData>();
    Scene scene;
    DataReader* reader;
    {
        // Creation steps have to wait for this scope to close: the reader is added first, and
        // _dataHolders is filled only after AddComponent returns.
        Scene::Build build(scene);
        reader = &scene.CreateObject("reader").AddComponent<DataReader>();
        auto& nested = scene.CreateObject("deep", &scene.CreateObject("holder"));
        nested.AddComponent<ScriptableInitializer>()._dataHolders = {first, second};
    }
    EXPECT_EQ(reader->seen, second.get());
    EXPECT_EQ(&GameData::Default(), second.get());
}

TEST(StartUp, AnalyticsIsSetUpOnceWhenFirstEnabled) {
    Scene scene;
    // The count is static and earlier tests may have raised it, so only the difference is checked.
    const int before = AnalyticsService::InitializeCount();
    scene.CreateObject("analytics").AddComponent<Analytics>();
    EXPECT_EQ(AnalyticsService::InitializeCount(), before);
    for (int i = 0; i < 3; ++i) scene.Frame(1.0 / 60);
    EXPECT_EQ(AnalyticsService::InitializeCount(), before + 1);
}

}  // namespace
}  // namespace oob
