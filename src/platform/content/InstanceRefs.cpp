/*
 * Turns id paths that lead into template instances into slots of the file being compiled, and
 * override tables into setters aimed at those slots. ResolveInInstance descends through the
 * exports of one template after another and records an Import in the scope, which ties a place
 * deep inside an instance to a local slot. CompileOverrides relies on it for paths other than ".".
 * Both look the instance up in scope.instances, so it must be entered there first. Faults go to
 * the context; a faulty override entry is dropped while its siblings are still checked.
 */
#include "platform/content/InstanceRefs.h"

#include <nlohmann/json.hpp>

#include "platform/content/ParseContext.h"
#include "platform/content/Plan.h"
#include "platform/content/Template.h"
#include "platform/content/TypeRegistry.h"

namespace oob::content_detail {

namespace {

// Empty segments are kept: "a//b" gives "a", "" and "b", and an empty path gives one empty
// segment. The result therefore has at least one entry, and a stray slash surfaces as an unknown
// id.
std::vector<std::string> Split(const std::string& path) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = path.find('/', start);
        out.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) return out;
        start = slash + 1;
    }
}

std::vector<std::string> Keys(const std::unordered_map<std::string, int>& ids) {
    std::vector<std::string> out;
    for (const auto& entry : ids) out.push_back(entry.first);
    return out;
}

}  // namespace

// Expects shown to be one leading segment, a slash, then idPath, because walked is cut out by
// length: "player/body" with idPath "body" leaves 11 - 4 - 1 = 6 characters, "player".
std::optional<RefSlot> ResolveInInstance(ParseContext& ctx, IdScope& scope, int instanceSlot,
                                         const std::string& idPath, const ComponentType* type,
                                         const std::string& shown, const JsonPath& at) {
    const auto first = scope.instances.find(instanceSlot);
    if (first == scope.instances.end()) {
        ctx.Error(at, "\"" + shown + "\": \"" + shown.substr(0, shown.find('/')) +
                          "\" is not built from a template, so there is nothing inside it to name");
        return std::nullopt;
    }
    // A plain pointer is enough for the walk: the scope's map owns the outermost template, and the
    // exports of each template own those nested in it.
    const Template* templ = first->second.get();
    Import import;
    import.instance = instanceSlot;
    import.component = type != nullptr;
    const std::vector<std::string> segments = Split(idPath);
    std::string walked = shown.substr(0, shown.size() - idPath.size() - 1);
    int object = -1;
    // For "player/gun/muzzle" the first pass finds "gun" in the player's template, adds its slot
    // to the chain and moves to the gun's template; the second finds "muzzle" there and stops.
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const Exports& exports = templ->Plan().exports;
        const auto found = exports.ids.find(segments[i]);
        if (found == exports.ids.end()) {
            ctx.Error(at, "\"" + shown + "\": no object with id \"" + segments[i] + "\" inside \"" + walked +
                              "\" (" + templ->Path() + ")" + DidYouMean(segments[i], Keys(exports.ids)));
            return std::nullopt;
        }
        walked += "/" + segments[i];
        object = found->second;
        // The last segment leaves before the instance test, so a path may end on a plain object.
        // Its slot goes to import.inner and not to the chain, which holds only the instances
        // passed through.
        if (i + 1 == segments.size()) break;
        const auto inner = exports.instances.find(object);
        if (inner == exports.instances.end()) {
            ctx.Error(at, "\"" + shown + "\": \"" + walked +
                              "\" is not built from a template, so there is nothing inside it to name");
            return std::nullopt;
        }
        import.chain.push_back(object);
        templ = inner->second.get();
    }
    import.inner = object;
    // With a type given, inner changes meaning from object slot to component slot. The first
    // component of exactly that type wins; -1 marks that none was found.
    if (type) {
        import.inner = -1;
        for (const auto& [candidate, slot] :
             templ->Plan().exports.componentsOf[static_cast<std::size_t>(object)]) {
            if (candidate == type) {
                import.inner = slot;
                break;
            }
        }
        if (import.inner < 0) {
            ctx.Error(at, "object \"" + shown + "\" has no " + type->name + " component");
            return std::nullopt;
        }
    }
    // One slot per distinct target, however often the file names it.
    std::string key = std::to_string(instanceSlot);
    for (int link : import.chain) {
        key += '/';
        key += std::to_string(link);
    }
    // Objects and components are numbered separately, so the letter keeps equal numbers apart:
    // instance 2, chain 5 and inner 3 give "2/5#c3" for a component and "2/5#o3" for an object.
    key += type ? "#c" : "#o";
    key += std::to_string(import.inner);
    const auto known = scope.importKeys.find(key);
    if (known != scope.importKeys.end()) return RefSlot{known->second, type};
    import.slot = type ? scope.componentCount++ : scope.AddObject();
    scope.importKeys.emplace(key, import.slot);
    scope.imports.push_back(std::move(import));
    return RefSlot{scope.imports.back().slot, type};
}

std::vector<OverridePlan> CompileOverrides(const nlohmann::json& overrides, const JsonPath& at,
                                           int instanceSlot, ParseContext& ctx, IdScope& scope) {
    std::vector<OverridePlan> out;
    if (!scope.instances.count(instanceSlot)) {
        ctx.Error(at, "only an object built from a \"template\" has overrides");
        return out;
    }
    if (!overrides.is_object()) {
        ctx.Error(at, "expected {\"id path\": {\"ComponentType\": {field: value}}}, got " + Got(overrides));
        return out;
    }
    // The library's default object type sorts its keys, so plans come out ordered by id path and
    // then type name, not in the order written in the file.
    for (const auto& [idPath, components] : overrides.items()) {
        const JsonPath pathAt(at, idPath);
        if (!components.is_object()) {
            ctx.Error(pathAt, "expected {\"ComponentType\": {field: value}}, got " + Got(components));
            continue;
        }
        for (const auto& [typeName, fields] : components.items()) {
            const JsonPath typeAt(pathAt, typeName);
            const ComponentType* type = ctx.Registry().FindComponent(typeName);
            if (!type) {
                ctx.Error(typeAt, "unknown component type \"" + typeName + "\"" +
                                      DidYouMean(typeName, ctx.Registry().ComponentNames()));
                continue;
            }
            if (!fields.is_object()) {
                ctx.Error(typeAt,
                          "expected the fields of " + typeName + " {field: value}, got " + Got(fields));
                continue;
            }
            if (fields.contains("type")) {
                ctx.Error(JsonPath(typeAt, "type"), "the component type is the key above; remove \"type\"");
                continue;
            }
            int slot = -1;
            // The instance's root is an object of this file, so its components already have local
            // slots and need no import. They must be listed in scope.componentsOf before this
            // runs, or the override is refused as naming a missing component.
            if (idPath == ".") {
                for (const auto& [candidate, candidateSlot] :
                     scope.componentsOf[static_cast<std::size_t>(instanceSlot)]) {
                    if (candidate == type) {
                        slot = candidateSlot;
                        break;
                    }
                }
                if (slot < 0) {
                    ctx.Error(typeAt, "the instance's root has no " + typeName + " component");
                    continue;
                }
            } else {
                const auto target =
                    ResolveInInstance(ctx, scope, instanceSlot, idPath, type, "./" + idPath, typeAt);
                if (!target) continue;
                slot = target->slot;
            }
            // What a component builds was counted where it is authored, and stays as counted there.
            if (type->copies) {
                // Both fields are tested before the entry is given up, so an author who set both
                // sees two errors at once. An empty field name in copies is passed over.
                bool fixed = false;
                for (const std::string* field : {&type->copies->pieceField, &type->copies->countField}) {
                    if (field->empty() || !fields.contains(*field)) continue;
                    ctx.Error(JsonPath(typeAt, *field), "\"" + *field + "\" sets what " + typeName +
                                                            " builds, which an override may not change; "
                                                            "make it a parameter of the template instead");
                    fixed = true;
                }
                if (fixed) continue;
            }
            OverridePlan plan{slot, {}};
            ctx.SetPartial();
            // Reading can succeed and still leave no setter, in which case there is nothing to
            // apply and no plan is kept. An import made above for this entry stays in the scope
            // either way.
            if (type->read(fields, typeAt, ctx, plan.setter) && plan.setter) out.push_back(std::move(plan));
        }
    }
    return out;
}

}  // namespace oob::content_detail
