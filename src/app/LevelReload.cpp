#include "app/LevelReload.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "game/LevelManager.h"
#include "game/ScriptableInitializer.h"
#include "game/UIManager.h"

namespace oob {
namespace {

// The same asset read afresh by the new loader, found by the file the old one read it from.
template <class T>
std::shared_ptr<T> Reread(const Content& old, Content& fresh, const std::shared_ptr<T>& asset,
                          const void* address, ContentErrors& errors) {
    if (!asset) return nullptr;
    const std::string path = old.PathOf(address);
    if (path.empty()) return asset;  // not from a file (built in code): kept as it is
    return fresh.LoadAsset<T>(path, errors);
}

std::vector<ScriptableInitializer*> Initializers(Scene& scene) {
    std::vector<ScriptableInitializer*> found;
    for (std::size_t i = 0; i < scene.RootCount(); ++i) {
        for (ScriptableInitializer* one : scene.Root(i).GetComponentsInChildren<ScriptableInitializer>(true))
            found.push_back(one);
    }
    return found;
}

}  // namespace

ContentErrors ReloadLevel(Scene& scene, std::unique_ptr<Content>& content, const TypeRegistry& registry,
                          const ReloadRequest& request) {
    auto fresh = std::make_unique<Content>(content->Root(), registry);
    if (!request.everything) fresh->KeepUnchanged(*content, request.changed);
    ContentErrors errors;
    if (request.everything) {
        errors = fresh->CheckAll();
    } else {
        std::error_code ec;
        // A file removed is only an error where something still names it, which the scene's check finds.
        for (const std::string& rel : request.changed)
            if (std::filesystem::exists(fresh->Root() / rel, ec)) fresh->CheckFile(rel, errors);
    }
    const ContentErrors sceneErrors = fresh->CheckScene(request.sceneFile);
    errors.insert(errors.end(), sceneErrors.begin(), sceneErrors.end());
    RemoveRepeatedErrors(errors);
    if (!errors.empty()) return errors;

    // Everything below reads the fresh loader's cache, which the scene's check has just filled.
    std::vector<std::vector<std::shared_ptr<DataHolder>>> holders;
    const std::vector<ScriptableInitializer*> initializers = Initializers(scene);
    for (const ScriptableInitializer* initializer : initializers) {
        auto& list = holders.emplace_back();
        for (const auto& holder : initializer->_dataHolders)
            list.push_back(Reread(*content, *fresh, holder, dynamic_cast<const void*>(holder.get()), errors));
    }
    std::vector<Level> levels;
    LevelManager* manager = LevelManager::IsRegistered() ? &LevelManager::Default() : nullptr;
    if (manager) {
        for (const Level& level : manager->Levels) {
            Level& copy = levels.emplace_back();
            copy.LevelTemplate =
                level.LevelTemplate ? fresh->LoadTemplate(level.LevelTemplate->Path(), errors) : nullptr;
            copy.SkyboxMaterial =
                Reread(*content, *fresh, level.SkyboxMaterial, level.SkyboxMaterial.get(), errors);
        }
    }
    if (!errors.empty()) return errors;

    // The old loader goes last, once nothing built from it is left in the level.
    const std::unique_ptr<Content> old = std::exchange(content, std::move(fresh));
    Content::SetCurrent(content.get());
    for (std::size_t i = 0; i < initializers.size(); ++i) {
        initializers[i]->_dataHolders = std::move(holders[i]);
        for (const auto& holder : initializers[i]->_dataHolders) holder->Init();
    }
    if (!manager) return errors;
    manager->Levels = std::move(levels);
    // As the fail screen's restart does it: the level first, then the state, whose change the level's
    // cameras and the screens follow.
    manager->SelectLevel(manager->CurrentLevelIndex, false);
    if (UIManager::IsRegistered()) UIManager::Default().SetCurentState(UIManager::State::Start);
    return errors;
}

}  // namespace oob
