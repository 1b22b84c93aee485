/*
 * Loads scenes, templates and assets, keeping each loaded template or asset in a cache together
 * with its errors. The path is resolved first; a scene is then compiled to a plan and built, while
 * the rest goes through Load, which looks in _cache and calls LoadFresh on a miss. Compiling a
 * file can come back in through LoadForField for a file that a field names, so Load nests, and
 * _loading holds the chain that reveals cycles and limits depth. _uses records which file asked
 * for which, and KeepUnchanged follows it to decide what a newer loader may take over.
 */
#include "platform/content/Content.h"

#include <algorithm>
#include <cassert>
#include <functional>
#include <set>

#include "platform/content/JsonFile.h"
#include "platform/content/NeedsCheck.h"
#include "platform/content/ObjectBuilder.h"
#include "platform/content/ObjectCompiler.h"
#include "platform/content/Template.h"
#include "platform/content/TemplateParameters.h"
#include "platform/core/Scene.h"

namespace oob {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
// Not owned: whoever calls SetCurrent keeps the Content alive, and its destructor clears the
// pointer.
Content* g_current = nullptr;
}

Content& Content::Current() {
    assert(g_current && "no content loader is current");
    return *g_current;
}
bool Content::HasCurrent() { return g_current != nullptr; }
void Content::SetCurrent(Content* content) { g_current = content; }

Content::Content(fs::path root, const TypeRegistry& registry) : _registry(registry) {
    std::error_code ec;
    _root = fs::weakly_canonical(fs::absolute(root, ec), ec);
    _rootName = _root.filename().string();
    // A root such as "/" has no last component, so errors then show the whole path instead.
    if (_rootName.empty()) _rootName = _root.string();
}

Content::~Content() {
    // Only the current loader clears the pointer, so a replacement can be made current before the
    // old one is destroyed.
    if (g_current == this) g_current = nullptr;
}

std::string Content::Display(std::string_view relPath) const {
    return _rootName + "/" + std::string(relPath);
}

// Keeps the first of equal errors in its place. Each error is compared with all those kept so far,
// so the cost grows with the square of the number of distinct errors.
void RemoveRepeatedErrors(ContentErrors& errors) {
    ContentErrors unique;
    for (auto& error : errors) {
        if (std::find(unique.begin(), unique.end(), error) == unique.end())
            unique.push_back(std::move(error));
    }
    errors = std::move(unique);
}

std::optional<content_detail::FilePlan> Content::CompileSceneFile(std::string_view relPath,
                                                                  const json* parsed, ContentErrors& errors) {
    std::string problem;
    const auto path = Resolve(relPath, problem);
    if (!path) {
        errors.push_back({Display(relPath), "", problem});
        return std::nullopt;
    }
    // Owns the JSON when the caller passed none; parsed then points into it, so it must live until
    // the plan is compiled and checked.
    std::optional<json> read;
    if (!parsed) {
        read = ReadContentJson(*path, Display(path->rel), errors);
        if (!read) return std::nullopt;
        parsed = &*read;
    }
    IdScope scope;
    ParseContext ctx(_registry, this, &scope, Display(path->rel), errors);
    auto plan = content_detail::CompileScene(*parsed, ctx, scope);
    if (plan) {
        // The caller's list may already hold errors of other files, as in CheckAll, so a failed
        // needs check shows as growth of the list, not as a list that is not empty.
        const auto before = errors.size();
        content_detail::CheckSceneNeeds(
            *plan, Display(path->rel), _registry, [this](const std::string& rel) { return Display(rel); },
            errors);
        if (errors.size() != before) plan.reset();
    }
    RemoveRepeatedErrors(errors);
    return plan;
}

ContentErrors Content::LoadScene(std::string_view relPath, Scene& scene) {
    ContentErrors errors;
    const auto plan = CompileSceneFile(relPath, nullptr, errors);
    if (!plan) return errors;
    // Opened only once a full plan exists, so a file with errors leaves the scene untouched. The
    // build closes when this function returns, after BuildRoots has run.
    Scene::Build build(scene);
    content_detail::BuildRoots(*plan, scene);
    return errors;
}

ContentErrors Content::CheckScene(std::string_view relPath) {
    ContentErrors errors;
    CompileSceneFile(relPath, nullptr, errors);
    return errors;
}

std::shared_ptr<Template> Content::LoadTemplate(std::string_view relPath, ContentErrors& errors) {
    return LoadAsset<Template>(relPath, errors);
}

SceneObject& Content::Instantiate(const Template& templ, SceneObject* parent) {
    assert(parent && "Instantiate(template, scene) builds a root");
    Scene::Build build(parent->GetScene());
    return content_detail::BuildCopy(templ, parent->GetScene(), parent);
}

SceneObject& Content::Instantiate(const Template& templ, Scene& scene) {
    Scene::Build build(scene);
    return content_detail::BuildCopy(templ, scene, nullptr);
}

namespace {
// A cache key is "<kind>:<file>", and a template built with parameters adds "?<their values>".
std::string FileOfKey(const std::string& key) {
    // For "template:ui/a.json?{...}" the file starts at 9, after the first colon, and the question
    // mark is at 18, so nine characters are taken: "ui/a.json". A key without arguments is taken
    // to its end.
    const auto from = key.find(':') + 1;
    const auto arguments = key.find('?', from);
    return key.substr(from, arguments == std::string::npos ? std::string::npos : arguments - from);
}
}  // namespace

std::string Content::PathOf(const void* asset) const {
    for (const auto& [key, entry] : _cache) {
        if (entry.value && entry.value->object.get() == asset) return FileOfKey(key);
    }
    return {};
}

// Copies entries in three steps: find which files loaders read, sort the changes by what they can
// affect, then take over each Ready entry whose file isStale clears. Only _cache and _uses are
// filled; path answers and template sources are asked for afresh.
void Content::KeepUnchanged(const Content& previous, const std::vector<std::string>& changed) {
    const auto fileOf = FileOfKey;
    const auto folderOf = [](const std::string& file) { return fs::path(file).parent_path().generic_string(); };
    std::set<std::string> readByLoaders;
    for (const auto& [key, entry] : previous._cache)
        if (!key.starts_with("template:") && !key.starts_with("asset:")) readByLoaders.insert(fileOf(key));
    const std::set<std::string> changedFiles(changed.begin(), changed.end());
    // Changed files a loader may have read beside its own: JSON that no loader claimed (a model's
    // ragdoll file). Anything else but JSON (an image, a shader) may be read by any loader.
    std::set<std::string> sideFolders;
    bool onlyJson = true;
    for (const std::string& file : changed) {
        onlyJson = onlyJson && fs::path(file).extension() == ".json";
        // If "models/a.json" changed and no loader had read it, files that loaders read in
        // "models" become stale, while those in "sounds" may stay. One changed image makes
        // onlyJson false, and then every file read by a loader is stale.
        if (!readByLoaders.count(file)) sideFolders.insert(folderOf(file));
    }
    std::map<std::string, bool> stale;
    // Depth-first over what each file asked for; loads never form cycles, the loader refuses them.
    const std::function<bool(const std::string&)> isStale = [&](const std::string& file) {
        // Each file's answer is remembered, so one that many others name is worked out once.
        if (const auto known = stale.find(file); known != stale.end()) return known->second;
        bool result = changedFiles.count(file) != 0 ||
                      (readByLoaders.count(file) != 0 && (!onlyJson || sideFolders.count(folderOf(file)) != 0));
        // A file that did not change is still stale if something it asked for is, since its loaded
        // object was built from that.
        if (const auto uses = previous._uses.find(file); !result && uses != previous._uses.end())
            result = std::any_of(uses->second.begin(), uses->second.end(), isStale);
        stale[file] = result;
        return result;
    };
    for (const auto& [key, entry] : previous._cache) {
        const std::string file = fileOf(key);
        // Failed entries are left behind, so their files are loaded again and report their errors
        // anew.
        if (entry.state != CacheEntry::State::Ready || isStale(file)) continue;
        // The copied entry shares the loaded object with the previous loader instead of
        // duplicating it. An entry already present here is not replaced.
        _cache.emplace(key, entry);
        // A cache hit does not load the file again and so would not record its uses; without this
        // copy a later KeepUnchanged from this loader could not follow them.
        if (const auto uses = previous._uses.find(file); uses != previous._uses.end()) _uses.insert(*uses);
    }
}

std::optional<LoadedAsset> Content::LoadTop(std::type_index wanted, std::string_view relPath,
                                            ContentErrors& errors) {
    std::string problem;
    const auto path = Resolve(relPath, problem);
    if (!path) {
        errors.push_back({Display(relPath), "", problem});
        return std::nullopt;
    }
    // Collected apart from the caller's list, so that repeats are dropped within this load only.
    ContentErrors found;
    auto loaded = Load(wanted, *path, nullptr, found, nullptr);
    RemoveRepeatedErrors(found);
    errors.insert(errors.end(), found.begin(), found.end());
    return loaded;
}

std::optional<ContentPath> Content::Resolve(std::string_view relPath, std::string& problem) {
    // Failures are remembered as well as successes, so a path refused once gets the same answer
    // here for the life of this Content. The problem text is written only on failure.
    auto found = _resolved.find(relPath);
    if (found == _resolved.end()) {
        Resolved answer;
        answer.path = ResolveContentPath(_root, relPath, answer.problem);
        found = _resolved.emplace(std::string(relPath), std::move(answer)).first;
    }
    if (!found->second.path) problem = found->second.problem;
    return found->second.path;
}

// The pointer stays valid as more sources are read, because map nodes do not move and nothing
// removes them. An unreadable file is remembered as empty and gives null each time.
const json* Content::TemplateSource(const ContentPath& path) {
    auto [it, fresh] = _templateSources.try_emplace(path.rel);
    if (fresh) {
        ContentErrors ignored;  // Load reports them with the file
        it->second = ReadContentJson(path, Display(path.rel), ignored);
    }
    return it->second ? &*it->second : nullptr;
}

std::optional<LoadedAsset> Content::LoadForField(std::type_index wanted, const std::string& relPath,
                                                 const JsonPath& pointer, ParseContext& ctx, const json* with,
                                                 const JsonPath& withAt) {
    std::string problem;
    const auto path = Resolve(relPath, problem);
    if (!path) {
        ctx.Error(pointer, problem);
        return std::nullopt;
    }
    std::optional<json> arguments;
    if (wanted == typeid(Template)) {
        // With no readable source there is nothing to check the values against; Load then runs
        // without arguments, fails to read the file and reports the reason.
        if (const json* source = TemplateSource(*path)) {
            arguments = content_detail::ResolveTemplateArguments(*source, with, withAt, ctx, Display(path->rel));
            // ResolveTemplateArguments has the context to report to, so the template is not loaded
            // with values that did not resolve.
            if (!arguments) return std::nullopt;
        }
    } else if (with) {
        ctx.Error(withAt, "only a template takes parameters");
        return std::nullopt;
    }
    ContentErrors found;
    std::string cycle;
    auto loaded = Load(wanted, *path, nullptr, found, &cycle, arguments ? &*arguments : nullptr);
    // A cycle or too deep a chain is an error of the field that closes it, so it is placed at the
    // field and not in the named file.
    if (!cycle.empty()) ctx.Error(pointer, cycle);
    // The named file's own errors, which also make this field fail.
    const bool templateFailed = !loaded && with && cycle.empty() && !found.empty();
    // Moves the errors out, so the test for whether there were any has to come before it.
    ctx.Absorb(std::move(found));
    // The template's own errors name only the template: say which use's values led to them.
    if (templateFailed)
        ctx.Error(withAt, Display(path->rel) + " does not build with these values (its errors are above)");
    return loaded;
}

// Returns the cached result or loads it now, appending the entry's errors in both cases. Arguments
// are part of the key, so one template with {"w":1} and with {"w":2} makes two entries; null and
// empty arguments share the plain key.
std::optional<LoadedAsset> Content::Load(std::type_index wanted, const ContentPath& path, const json* parsed,
                                         ContentErrors& errors, std::string* cycle, const json* arguments) {
    const bool isTemplate = wanted == typeid(Template);
    const AssetLoaderEntry* loader = isTemplate ? nullptr : _registry.FindLoader(wanted);
    // A path may be asked for as a template, a data asset or by a loader: each is its own entry.
    const std::string key = (isTemplate ? "template:"
                             : loader   ? std::string(loader->type.name()) + ":"
                                        : "asset:") +
                            path.rel + (arguments && !arguments->empty() ? "?" + arguments->dump() : "");
    // Recorded before the cache is looked at, so a hit counts as a use too. The asker is the
    // innermost file being loaded; a top-level load has none.
    if (!_loading.empty()) {
        auto& uses = _uses[_loading.back()];
        if (std::find(uses.begin(), uses.end(), path.rel) == uses.end()) uses.push_back(path.rel);
    }
    auto [it, fresh] = _cache.try_emplace(key);
    // The reference survives the nested loads below, which add entries to the same map, because
    // std::map does not move its nodes.
    CacheEntry& entry = it->second;
    // An entry still in state Loading belongs to a load further up the call stack. If a names b
    // and b names a, the chain reads "a -> b -> a".
    if (!fresh && entry.state == CacheEntry::State::Loading) {
        std::string chain;
        const auto start = std::find(_loading.begin(), _loading.end(), path.rel);
        for (auto at = start; at != _loading.end(); ++at) chain += *at + " -> ";
        if (cycle) *cycle = std::string(isTemplate ? "template" : "file") + " cycle: " + chain + path.rel;
        return std::nullopt;
    }
    // Only a fresh load adds a level, so a cached file is accepted at any depth. A template that
    // names itself with different values gets a new key each time, so the cycle test misses it and
    // this limit ends it.
    if (fresh && _loading.size() >= static_cast<std::size_t>(kMaxTemplateDepth)) {
        // Not cached: the same file may well load from a shallower place.
        _cache.erase(it);
        if (cycle) {
            *cycle = "files nest deeper than " + std::to_string(kMaxTemplateDepth) +
                     " levels: " + _loading.front() + " -> " + _loading[1] + " -> ... -> " + _loading.back() +
                     " -> " + path.rel;
        } else {
            errors.push_back({Display(path.rel), "",
                              "files nest deeper than " + std::to_string(kMaxTemplateDepth) + " levels"});
        }
        return std::nullopt;
    }
    if (fresh) {
        // Pushed for just the time of LoadFresh, so nested calls see this file as their asker and
        // as the last link of the chain.
        _loading.push_back(path.rel);
        LoadFresh(wanted, path, parsed, arguments, entry);
        _loading.pop_back();
        RemoveRepeatedErrors(entry.errors);
        // Both are required: an object that came with errors counts as failed and is not handed
        // out.
        entry.state =
            entry.errors.empty() && entry.value ? CacheEntry::State::Ready : CacheEntry::State::Failed;
    }
    // Repeated for every asker, so each caller learns the cause even when the failure happened
    // earlier; callers remove the repeats.
    errors.insert(errors.end(), entry.errors.begin(), entry.errors.end());
    return entry.state == CacheEntry::State::Ready ? entry.value : std::nullopt;
}

// Fills entry.value by one of three routes: a registered loader, which gets the path and not the
// parsed JSON; a template, compiled to a plan; or a data asset, read by the type it names. A
// return without a value leaves the entry to be marked Failed.
void Content::LoadFresh(std::type_index wanted, const ContentPath& path, const json* parsed,
                        const json* arguments, CacheEntry& entry) {
    const std::string display = Display(path.rel);
    ContentErrors& errors = entry.errors;
    if (wanted != typeid(Template)) {
        if (const AssetLoaderEntry* loader = _registry.FindLoader(wanted)) {
            ContentError error{display, "", ""};
            auto object = loader->load(LoadContext{path.rel, path.full, _root, display}, error);
            if (!object) {
                // A loader may return null without saying why, so blank fields are filled in to
                // give the failure a file and a message.
                if (error.file.empty()) error.file = display;
                if (error.message.empty()) error.message = "cannot be loaded as " + loader->name;
                errors.push_back(std::move(error));
                return;
            }
            entry.value = LoadedAsset{std::move(object), loader->thrower, loader->name};
            return;
        }
    }
    std::optional<json> read;
    // A template built with many sets of values is read and parsed once.
    if (!parsed && wanted == typeid(Template)) parsed = TemplateSource(path);
    // Also reached when TemplateSource gave null: it discards its read errors, and reading again
    // here puts them in the entry.
    if (!parsed) {
        read = ReadContentJson(path, display, errors);
        if (!read) return;
        parsed = &*read;
    }
    if (wanted == typeid(Template)) {
        IdScope scope;
        ParseContext ctx(_registry, this, &scope, display, errors);
        // Loaded on its own (a level from the list, CheckAll): its parameters take their defaults.
        std::optional<json> defaults;
        if (!arguments && parsed->is_object() && parsed->contains("parameters")) {
            defaults = content_detail::ResolveTemplateArguments(*parsed, nullptr, JsonPath(), ctx, display);
            if (!defaults) return;
            arguments = &*defaults;
        }
        std::optional<json> substituted;
        // The values go into a separate document, which leaves the shared source as it was for the
        // next set. It must outlive CompileTemplate, since parsed points to it.
        if (arguments && parsed->is_object() && parsed->contains("parameters")) {
            substituted = content_detail::SubstituteTemplateParameters(*parsed, *arguments, display, errors);
            // The list belongs to this fresh entry, so anything in it comes from this load.
            if (!errors.empty()) return;
            parsed = &*substituted;
        }
        auto plan = content_detail::CompileTemplate(*parsed, ctx, scope);
        if (!plan) return;
        auto templ = std::make_shared<Template>(path.rel,
                                                std::make_unique<content_detail::FilePlan>(std::move(*plan)));
        entry.value = LoadedAsset{std::move(templ), &ThrowAs<Template>, "Template"};
        return;
    }
    ParseContext ctx(_registry, this, nullptr, display, errors);
    // For JSON that is not an object, find gives end, so an array or a number gets the same error
    // as a missing "type".
    const auto type = parsed->find("type");
    if (type == parsed->end() || !type->is_string()) {
        ctx.Error(type == parsed->end() ? "" : "/type",
                  "a data asset needs \"type\": the name of a registered asset type" +
                      (type == parsed->end() ? std::string() : ", got " + Got(*type)));
        return;
    }
    const auto& name = type->get_ref<const std::string&>();
    const AssetType* assetType = _registry.FindAsset(name);
    if (!assetType) {
        ctx.Error("/type", "unknown asset type \"" + name + "\"" + DidYouMean(name, _registry.AssetNames()));
        return;
    }
    // The file's own "type" picks the reader; wanted is not compared with it here. LoadAsset makes
    // that check afterwards through the thrower, which is why it is stored beside the object.
    auto object = assetType->read(*parsed, ctx);
    if (object) entry.value = LoadedAsset{std::move(object), assetType->thrower, assetType->name};
}

}  // namespace oob
