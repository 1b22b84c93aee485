/*
 * Fills one data asset, then creates a canvas with four panels, a state machine holding pointers
 * to them, analytics and an initializer. The asset is shared between the caller's SceneAssets and
 * the initializer.
 */
#include "app/CodeScene.h"

#include "game/Analytics.h"
#include "game/GameData.h"
#include "game/ScriptableInitializer.h"
#include "game/UIManager.h"
#include "platform/ui/OpacityGroup.h"
#include "ui/Panel.h"

namespace oob {
namespace {
Panel& AddPanel(Scene& scene, SceneObject& canvas, const char* name, bool hideOnStart) {
    auto& object = scene.CreateObject(name, &canvas);
    object.AddComponent<OpacityGroup>();
    auto& panel = object.AddComponent<Panel>();
    panel._hideOnStart = hideOnStart;
    return panel;
}
}  // namespace

void BuildCodeScene(Scene& scene, SceneAssets& assets) {
    auto data = std::make_shared<GameData>();
    data->playerSpeed = 6;
    data->enableTutorial = true;
    assets.dataHolders.push_back(data);

    // Lives until the function returns, so fields such as _hideOnStart and _startPanel are set on
    // components added while the build is still open.
    Scene::Build build(scene);
    auto& canvas = scene.CreateObject("Canvas");
    auto& uiManager = scene.CreateObject("UIManager").AddComponent<UIManager>();
    // The start panel is the one not hidden at the start; the other three wait for their state.
    uiManager._startPanel = &AddPanel(scene, canvas, "StartPanel", false);
    uiManager._processPanel = &AddPanel(scene, canvas, "ProcessPanel", true);
    uiManager._winPanel = &AddPanel(scene, canvas, "WinPanel", true);
    uiManager._failPanel = &AddPanel(scene, canvas, "FailPanel", true);
    scene.CreateObject("Analytics").AddComponent<Analytics>();
    // Last in the hierarchy on purpose: its creation step still runs first.
    scene.CreateObject("ScriptableInitializer").AddComponent<ScriptableInitializer>()._dataHolders = {data};
}

}  // namespace oob
