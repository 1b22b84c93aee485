// The game's content loader: scenes, templates and data assets under one content root, each file
// checked in full before anything is built, so a bad file never leaves a half-built scene. The app
// makes one at start (with its TypeRegistry) and sets it Current; gameplay builds templates through it.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/content/ContentError.h"
#include "platform/content/JsonFile.h"
#include "platform/content/ParseContext.h"
#include "platform/content/Template.h"
#include "platform/content/TypeRegistry.h"

namespace oob {

class Scene;
class SceneObject;

class Content : private AssetSource {
public:
    Content(std::filesystem::path root, const TypeRegistry& registry);
    ~Content() override;
    Content(const Content&) = delete;
    Content& operator=(const Content&) = delete;

    static Content& Current();
    static bool HasCurrent();
    static void SetCurrent(Content* content);

    const std::filesystem::path& Root() const { return _root; }
    const TypeRegistry& Registry() const { return _registry; }
    // A path inside the root as errors show it: "<root folder name>/<path>".
    std::string Display(std::string_view relPath) const;

    // Builds every object of the file inside one Scene::Build: all constructors, then the fields and
    // references, then the creation steps in CreationOrder as the build closes. Nothing is built when
    // the file has errors; they are returned (empty on success).
    ContentErrors LoadScene(std::string_view relPath, Scene& scene);
    // Checks a scene file without building it.
    ContentErrors CheckScene(std::string_view relPath);

    // Loaded once per path and kept; null with errors appended when the file (or one it names) is bad.
    std::shared_ptr<Template> LoadTemplate(std::string_view relPath, ContentErrors& errors);
    template <class T>
    std::shared_ptr<T> LoadAsset(std::string_view relPath, ContentErrors& errors);

    // A fresh copy as the last child of parent (or a root of scene), the template root's authored
    // transform taken as local to the parent. Its creation steps run before this returns (in a nested
    // Scene::Build), its first-enabled steps before the next frame. References resolve within the copy.
    SceneObject& Instantiate(const Template& templ, SceneObject* parent);
    SceneObject& Instantiate(const Template& templ, Scene& scene);

    // Checks every JSON file under the root (scenes, templates, data assets) and every file a loader
    // claims; all their errors, each once.
    ContentErrors CheckAll();
    // CheckAll's check of one file, by what it holds or the loader that claims it; errors appended.
    void CheckFile(const std::string& relPath, ContentErrors& errors);
    // The files the registry says the game always reads that are not regular files or too large, and
    // with missingToo those that are missing, each by name. A run checks them at start (a missing one
    // is left to its user: a sandbox without pools needs no kernel); the game's --check refuses all.
    ContentErrors CheckRequiredFiles(bool missingToo) const;
    // The loader whose check patterns take the file, or null.
    const AssetLoaderEntry* ClaimedBy(const std::string& relPath) const;
    bool ClaimedOrJson(const std::string& relPath) const;

    // The file an asset or template loaded here came from (relative to the root), or empty.
    std::string PathOf(const void* asset) const;

    // Takes over what previous (a loader of the same root and registry) loaded well from files that
    // are not among changed and do not name one, so checking a save re-reads only what it touches.
    // A file one of the registry's loaders read (a model, a sound, a material, a shader) may depend on
    // files the loader opened itself: it is taken over only when every changed file is JSON and none
    // of its folder is a JSON file that no loader claimed (a model's ragdoll file beside it).
    void KeepUnchanged(const Content& previous, const std::vector<std::string>& changed);

private:
    struct CacheEntry {
        enum class State { Loading, Ready, Failed } state = State::Loading;
        std::optional<LoadedAsset> value;
        ContentErrors errors;
    };
    std::optional<LoadedAsset> LoadForField(std::type_index wanted, const std::string& path,
                                            const JsonPath& at, ParseContext& ctx, const nlohmann::json* with,
                                            const JsonPath& withAt) override;
    std::optional<LoadedAsset> LoadTop(std::type_index wanted, std::string_view relPath,
                                       ContentErrors& errors);
    // The cached file, loaded now if need be; cycle is set (and nothing returned) when it is being loaded.
    // arguments: a template's resolved parameters (TemplateParameters.h); each set is its own entry.
    std::optional<LoadedAsset> Load(std::type_index wanted, const ContentPath& path,
                                    const nlohmann::json* parsed, ContentErrors& errors, std::string* cycle,
                                    const nlohmann::json* arguments = nullptr);
    void LoadFresh(std::type_index wanted, const ContentPath& path, const nlohmann::json* parsed,
                   const nlohmann::json* arguments, CacheEntry& entry);
    // A template file as read, once per path (null when it cannot be read; Load then reports why).
    const nlohmann::json* TemplateSource(const ContentPath& path);
    // ResolveContentPath, asked once per authored path: a level names the same material many times,
    // and each answer costs a walk of the file system.
    std::optional<ContentPath> Resolve(std::string_view relPath, std::string& problem);
    std::optional<content_detail::FilePlan> CompileSceneFile(std::string_view relPath,
                                                             const nlohmann::json* parsed,
                                                             ContentErrors& errors);
    std::string TypeNameOf(std::type_index type) const { return _registry.NameOf(type); }

    std::filesystem::path _root;
    std::string _rootName;
    const TypeRegistry& _registry;
    std::map<std::string, CacheEntry> _cache;
    std::vector<std::string> _loading;  // files being loaded now, outermost first
    std::map<std::string, std::vector<std::string>> _uses;  // file -> the files its load asked for
    std::map<std::string, std::optional<nlohmann::json>> _templateSources;
    struct Resolved {
        std::optional<ContentPath> path;
        std::string problem;
    };
    std::map<std::string, Resolved, std::less<>> _resolved;
};

// The scene the game starts from, relative to the content root.
inline constexpr const char* kGameScene = "scenes/main.json";

// The same check for a root.
ContentErrors CheckAll(const std::filesystem::path& root, const TypeRegistry& registry);
// The check as `oobleck --check` runs it: CheckAll, and a root without kGameScene is refused.
ContentErrors CheckGameContent(const std::filesystem::path& root, const TypeRegistry& registry);

// Drops repeats (a bad file named from several places reports its errors once), keeping the order.
void RemoveRepeatedErrors(ContentErrors& errors);

template <class T>
std::shared_ptr<T> Content::LoadAsset(std::string_view relPath, ContentErrors& errors) {
    auto loaded = LoadTop(typeid(T), relPath, errors);
    if (!loaded) return nullptr;
    const auto cast = CatchAs<T>(loaded->thrower, loaded->object.get());
    if (!cast) {
        errors.push_back(
            {Display(relPath), "", "is a " + loaded->typeName + ", not a " + TypeNameOf(typeid(T))});
        return nullptr;
    }
    return std::shared_ptr<T>(loaded->object, *cast);
}

}  // namespace oob
