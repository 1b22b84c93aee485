/*
 * Checks the needs that component types declare, first within one file and later over a scene. The
 * file check descends through the objects with a chain of the component types on the current
 * object and those above it. The scene check walks each reachable template once to collect
 * authored places, published assets and templates named by fields, and separately counts how many
 * of each component get built. The two are kept apart because a component authored once in a
 * template may be built many times.
 */
#include "platform/content/NeedsCheck.h"

#include <algorithm>
#include <map>
#include <set>
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include "platform/content/Template.h"
#include "platform/content/TypeRegistry.h"

namespace oob::content_detail {

// Goes down to the innermost template first, then adds each outer object's own components. The
// order is a contract: the compiler assigns mirrored slots from this list, and the builder matches
// them by index with the components it really made. A template's plan must have a root.
void RootComponentTypes(const ObjectPlan& root, std::vector<const ComponentType*>& out) {
    if (root.templ) RootComponentTypes(root.templ->Plan().roots.front(), out);
    for (const auto& component : root.components) out.push_back(component.type);
}

namespace {

// "a SoundHolder", "an OpacityGroup" (type names that start with U read "you").
std::string WithArticle(const std::string& name) {
    const bool an = !name.empty() && std::string_view("AEIO").find(name.front()) != std::string_view::npos;
    return (an ? "an " : "a ") + name;
}

bool AnyFits(const TypeRegistry& registry, const std::vector<const ComponentType*>& types, const Need& need) {
    return std::any_of(types.begin(), types.end(),
                       [&](const ComponentType* type) { return registry.Fits(*type, need.type, need.fits); });
}

void WalkObjectNeeds(const ObjectPlan& plan, bool isTemplate, ParseContext& ctx,
                     std::vector<std::vector<const ComponentType*>>& chain) {
    // The reference is used only to fill the new entry. The recursion into children below may grow
    // chain and move its entries, so own must not be used after it.
    auto& own = chain.emplace_back();
    RootComponentTypes(plan, own);
    const TypeRegistry& registry = ctx.Registry();
    // Only components written on this object are examined; those that come with its template take
    // part as possible answers through the chain.
    for (const auto& component : plan.components) {
        for (const Need& need : component.type->needs) {
            if (need.kind == Need::Kind::OnObject && !AnyFits(registry, chain.back(), need)) {
                ctx.Error(component.pointer, component.type->name + " needs " +
                                                 WithArticle(registry.NameOf(need.type)) +
                                                 " on its own object");
            }
            // The chain ends with this object's own types, so a component beside the needy one
            // satisfies the need as well as one further up.
            if (need.kind == Need::Kind::InParents && !isTemplate &&
                std::none_of(chain.begin(), chain.end(),
                             [&](const auto& types) { return AnyFits(registry, types, need); })) {
                ctx.Error(component.pointer, component.type->name + " needs " +
                                                 WithArticle(registry.NameOf(need.type)) +
                                                 " on its own object or one above it");
            }
        }
    }
    for (const auto& child : plan.children) WalkObjectNeeds(child, isTemplate, ctx, chain);
    // Undoes the entry made above, so that the next sibling does not see this object's components
    // as its parents'.
    chain.pop_back();
}

using Counts = std::map<const ComponentType*, long long>;

void AddCounts(Counts& into, const Counts& from) {
    // Capped: a template tree that fans out must not overflow; "more than one" is all that is asked.
    constexpr long long kCap = 1'000'000'000;
    // A type not yet in the map starts at zero. Both operands are at most the cap, so their sum is
    // at most two billion before it is cut back and cannot overflow.
    for (const auto& [type, count] : from) into[type] = std::min(kCap, into[type] + count);
}

// One place where a component is authored. A component inside a template has a single site however
// many copies are built.
struct Site {
    const ComponentType* type;
    std::string file;
    std::string pointer;
};

// Everything one scene can hold. Each template file is walked once; counts keep how often it is built.
class SceneWalk {
public:
    SceneWalk(const TypeRegistry& registry, const std::function<std::string(const std::string&)>& display)
        : _registry(registry), _display(display) {}

    void File(const FilePlan& plan, const std::string& file) {
        for (const auto& root : plan.roots) Object(root, file);
        for (const auto& named : plan.namedAssets) {
            if (named.published) published.push_back(named.asset);
            // A field can name a template that no object in the file uses. It is walked for its
            // sites and also remembered, because CountsOf follows only the templates that objects
            // use.
            if (const auto templ = CatchAs<const Template>(named.asset.thrower, named.asset.object.get())) {
                fieldTemplates.insert(*templ);
                Walk(**templ);
            }
        }
    }

    Counts CountsOf(const FilePlan& plan) {
        Counts counts;
        for (const auto& root : plan.roots) AddCounts(counts, CountsOf(root));
        return counts;
    }

    // Counts are kept per template, so one used in many places is added up once. If U holds 3
    // components of a type and T has two children built from U, T's count is 3 + 3 = 6. References
    // into the map stay valid while nested calls add entries.
    const Counts& CountsOf(const Template& templ) {
        if (const auto it = _counts.find(&templ); it != _counts.end()) return it->second;
        Counts counts = CountsOf(templ.Plan());
        return _counts.emplace(&templ, std::move(counts)).first->second;
    }

    std::vector<Site> sites;
    std::vector<LoadedAsset> published;
    std::set<const Template*> fieldTemplates;

private:
    void Object(const ObjectPlan& plan, const std::string& file) {
        if (plan.templ) Walk(*plan.templ);
        for (const auto& component : plan.components)
            sites.push_back({component.type, file, component.pointer});
        for (const auto& child : plan.children) Object(child, file);
    }

    void Walk(const Template& templ) {
        // A template already seen contributes no further sites, which keeps the walk short when
        // many objects share it.
        if (!_walked.insert(&templ).second) return;
        File(templ.Plan(), _display(templ.Path()));
    }

    Counts CountsOf(const ObjectPlan& plan) {
        Counts counts;
        if (plan.templ) AddCounts(counts, CountsOf(*plan.templ));
        for (const auto& component : plan.components) AddCounts(counts, {{component.type, 1}});
        for (const auto& child : plan.children) AddCounts(counts, CountsOf(child));
        return counts;
    }

    const TypeRegistry& _registry;
    // Held by reference, so the function passed in must outlive the walk.
    const std::function<std::string(const std::string&)>& _display;
    std::set<const Template*> _walked;
    std::map<const Template*, Counts> _counts;
};

}  // namespace

void CheckObjectNeeds(const std::vector<ObjectPlan>& roots, bool isTemplate, ParseContext& ctx) {
    std::vector<std::vector<const ComponentType*>> chain;
    // The chain is empty again after each root, so roots do not count as parents of one another.
    for (const auto& root : roots) WalkObjectNeeds(root, isTemplate, ctx, chain);
}

void CheckSceneNeeds(const FilePlan& scene, const std::string& sceneFile, const TypeRegistry& registry,
                     const std::function<std::string(const std::string&)>& display, ContentErrors& errors) {
    SceneWalk walk(registry, display);
    walk.File(scene, sceneFile);
    // Each template a field names is built at least once into this scene.
    Counts counts = walk.CountsOf(scene);
    // Relies on the walk above having finished, since that is what fills fieldTemplates, including
    // those named inside other templates.
    for (const Template* templ : walk.fieldTemplates) AddCounts(counts, walk.CountsOf(*templ));

    std::set<const ComponentType*> reported;
    std::unordered_map<std::type_index, bool> inScene;
    for (const Site& site : walk.sites) {
        for (const Need& need : site.type->needs) {
            // The built count decides, not the number of sites: one component in a template used
            // by two objects has one site but a count of 2. The insert comes last in the
            // condition, so a type is marked only when it is about to be reported, and then just
            // once.
            if (need.kind == Need::Kind::Single && counts[site.type] > 1 &&
                reported.insert(site.type).second) {
                // At the second place it is authored, when there is one: that is the one to remove.
                const auto second = std::find_if(
                    walk.sites.begin(), walk.sites.end(),
                    [&](const Site& other) { return other.type == site.type && &other != &site; });
                const Site& at = second != walk.sites.end() ? *second : site;
                errors.push_back({at.file, at.pointer,
                                  "a scene holds at most one " + site.type->name + ", and " + sceneFile +
                                      " builds " + std::to_string(counts[site.type])});
            }
            if (need.kind != Need::Kind::InScene) continue;
            // Many sites need the same few types: look for each once, not once per site.
            auto [found, fresh] = inScene.try_emplace(need.type, false);
            if (fresh)
                found->second =
                    std::any_of(
                        walk.sites.begin(), walk.sites.end(),
                        [&](const Site& other) { return registry.Fits(*other.type, need.type, need.fits); }) ||
                    std::any_of(walk.published.begin(), walk.published.end(),
                                [&](const LoadedAsset& asset) { return need.fits(asset.thrower); });
            // The answer is shared between sites, but each site that lacks the type gets an error
            // at its own place.
            if (!found->second) {
                errors.push_back(
                    {site.file, site.pointer,
                     site.type->name + " needs " + WithArticle(registry.NameOf(need.type)) +
                         " in the scene, and " + sceneFile +
                         " has none (as a component, or as a data asset in a field that publishes "
                         "it)"});
            }
        }
    }
}

}  // namespace oob::content_detail
