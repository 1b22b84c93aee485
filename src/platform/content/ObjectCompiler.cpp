/*
 * Compiles parsed JSON into a FilePlan, reporting faults through the ParseContext instead of
 * throwing. CompileScene and CompileTemplate run Compiler::Structure over each root, then hand the
 * half-filled plans to Finish, which counts objects, runs Compiler::Fields, counts again and
 * checks needs. Between those stages Finish compares the error count with the one taken at entry
 * and gives up if it rose, so each stage may rely on what the previous one checked. The IdScope
 * hands out object and component slots during the first pass and is copied into the finished plan
 * at the end.
 */
#include "platform/content/ObjectCompiler.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <glm/gtc/quaternion.hpp>

#include "platform/content/FieldReader.h"
#include "platform/content/NeedsCheck.h"
#include "platform/content/Template.h"
#include "platform/content/TypeRegistry.h"

namespace oob::content_detail {

using nlohmann::json;

// A quaternion product acts on a vector from its rightmost factor to its leftmost, so the order y
// * x * z written here is what makes Z apply first. Reordering the factors changes rotations that
// turn about more than one axis.
glm::quat EulerDegrees(glm::vec3 degrees) {
    const glm::vec3 r = glm::radians(degrees);
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

// Each copy costs its piece plus one holder object: 3 copies of a 4-object piece count 3 * (1 + 4)
// = 15. Until ReadCopies has set the piece the result is 0, so the first count in Finish does not
// include these objects.
long long ComponentPlan::ObjectsBuilt() const { return piece ? copies * (1 + piece->ObjectCount()) : 0; }

namespace {

// Structure reports keys outside this list, so a key newly read by Structure or Fields must be
// added here too. The list also feeds the spelling suggestions.
constexpr std::array<std::string_view, 13> kObjectKeys = {
    "name",  "id",         "active",   "layer",    "tag",       "position", "rotation",
    "scale", "components", "children", "template", "overrides", "with"};

// Stops counting just past the limit, so that a file of many large templates cannot overflow.
long long CountObjects(const ObjectPlan& plan) {
    // An object built from a template is itself the root of the copy, so it adds nothing beyond
    // the template's own count. A 5-object template with two plain children gives 5 + 1 + 1 = 7.
    long long count = plan.templ ? plan.templ->ObjectCount() : 1;
    for (const auto& component : plan.components) count += component.ObjectsBuilt();
    for (const auto& child : plan.children) {
        if (count > kMaxObjectsPerBuild) break;
        count += CountObjects(child);
    }
    return count;
}

std::string TooManyObjects() {
    return "one build would make more than " + std::to_string(kMaxObjectsPerBuild) +
           " objects (templates included)";
}

// Works on one file, with Structure run over the whole tree before Fields starts. Fields walks the
// same JSON again and finds each part through the jsonIndex that Structure stored.
class Compiler {
public:
    Compiler(ParseContext& ctx, IdScope& scope) : _ctx(ctx), _scope(scope) {}

    void Structure(const json& object, const JsonPath& at, ObjectPlan& plan) {
        // Slots are handed out parent first, in file order: a root gets 0, its first child 1, that
        // child's own child 2, and the root's second child 3.
        plan.slot = _scope.AddObject();
        if (!object.is_object()) {
            _ctx.Error(at, "expected an object {\"name\": ..., ...}, got " + Got(object));
            return;
        }
        for (const auto& [key, value] : object.items()) {
            if (std::find(kObjectKeys.begin(), kObjectKeys.end(), key) != kObjectKeys.end()) continue;
            _ctx.Error(JsonPath(at, key),
                       "unknown key \"" + key + "\" of an object" +
                           DidYouMean(key, std::vector<std::string>(kObjectKeys.begin(), kObjectKeys.end())));
        }
        const auto with = object.find("with");
        if (with != object.end() && !object.contains("template"))
            _ctx.Error(JsonPath(at, "with"), "\"with\" gives a template's parameters: it needs \"template\"");
        if (const auto it = object.find("template"); it != object.end()) {
            const JsonPath withAt(at, "with");
            // The values under "with" take part in the load because they are parameters of this
            // particular use; a null pointer tells the loader there are none.
            if (auto loaded = _ctx.LoadAsset(typeid(Template), *it, JsonPath(at, "template"),
                                             with != object.end() ? &*with : nullptr, &withAt)) {
                // The loaded object is a void pointer, and the cast is unchecked. It is right only
                // because the load asked for typeid(Template), so the two types must be changed
                // together.
                plan.templ = std::static_pointer_cast<const Template>(loaded->object);
                _scope.instances.emplace(plan.slot, plan.templ);
                // The components that the template's root brings get slots in this file as well,
                // ahead of the object's own components. With two on the template's root and one
                // authored here, a first object holds component slots 0, 1 and 2. Slots are
                // matched by position, so they must follow the order in which RootComponentTypes
                // lists them.
                std::vector<const ComponentType*> types;
                RootComponentTypes(plan.templ->Plan().roots.front(), types);
                for (const auto* type : types)
                    plan.mirroredSlots.push_back(_scope.AddComponent(plan.slot, type));
            }
        }
        if (const auto it = object.find("name"); it != object.end()) {
            if (auto name = ReadPlain<std::string>(*it, JsonPath(at, "name"), _ctx)) {
                plan.name = std::move(*name);
                plan.hasName = true;
            }
        } else if (!object.contains("template")) {
            _ctx.Error(at, "an object needs a \"name\"");
        }
        if (const auto it = object.find("id"); it != object.end()) ReadId(*it, JsonPath(at, "id"), plan);
        Optional(object, at, "active", plan.active);
        Optional(object, at, "layer", plan.layer);
        Optional(object, at, "tag", plan.tag);
        Optional(object, at, "position", plan.position);
        // Authored as three angles in degrees but kept in the plan as a quaternion, hence the
        // detour through a local.
        std::optional<glm::vec3> rotation;
        Optional(object, at, "rotation", rotation);
        if (rotation) plan.rotation = EulerDegrees(*rotation);
        if (const auto it = object.find("scale"); it != object.end()) {
            const JsonPath scaleAt(at, "scale");
            // A single number scales the three axes alike: 2 becomes (2, 2, 2).
            if (it->is_number()) {
                if (auto uniform = ReadPlain<float>(*it, scaleAt, _ctx)) plan.scale = glm::vec3(*uniform);
            } else if (it->is_array()) {
                plan.scale = ReadPlain<glm::vec3>(*it, scaleAt, _ctx);
            } else {
                _ctx.Error(scaleAt, "expected a number or an array of 3 numbers, got " + Got(*it));
            }
        }
        const JsonPath componentsAt(at, "components");
        if (const json* components = Array(object, componentsAt, "components")) {
            for (std::size_t i = 0; i < components->size(); ++i) {
                ReadComponentType((*components)[i], JsonPath(componentsAt, i), i, plan);
            }
        }
        const JsonPath childrenAt(at, "children");
        if (const json* children = Array(object, childrenAt, "children")) {
            // Reserving spares moving finished subtrees as the list grows. The reference to the
            // child stays valid through the recursion, which appends to the child's own list and
            // not to this one.
            plan.children.reserve(children->size());
            for (std::size_t i = 0; i < children->size(); ++i) {
                ObjectPlan& child = plan.children.emplace_back();
                child.jsonIndex = i;
                Structure((*children)[i], JsonPath(childrenAt, i), child);
            }
        }
    }

    // Needs a tree that passed Structure without errors, because the lookups by key and index
    // below do not check that the entry exists.
    void Fields(const json& object, const JsonPath& at, ObjectPlan& plan) {
        const JsonPath componentsAt(at, "components");
        for (auto& component : plan.components) {
            const json& authored = object["components"][component.jsonIndex];
            const JsonPath componentAt(componentsAt, component.jsonIndex);
            // The reader fills the setter. When it reports errors the copies are skipped, since
            // the fields that name the piece and the count cannot be relied on.
            if (component.type->read(authored, componentAt, _ctx, component.setter) && component.type->copies)
                ReadCopies(authored, componentAt, component);
        }
        if (const auto it = object.find("overrides"); it != object.end())
            plan.overrides = CompileOverrides(*it, JsonPath(at, "overrides"), plan.slot, _ctx, _scope);
        const JsonPath childrenAt(at, "children");
        for (auto& child : plan.children) {
            Fields(object["children"][child.jsonIndex], JsonPath(childrenAt, child.jsonIndex), child);
        }
    }

private:
    // The copies the component builds. Its fields were read without errors, so the piece loads from
    // the cache.
    void ReadCopies(const json& authored, const JsonPath& at, ComponentPlan& component) {
        const ComponentType& type = *component.type;
        const CopiesNeed& copies = *type.copies;
        const auto piece = authored.find(copies.pieceField);
        // With no piece authored the component builds no copies, and its count stays 0.
        if (piece == authored.end() || piece->is_null()) return;
        const auto loaded = _ctx.LoadAsset(typeid(Template), *piece, JsonPath(at, copies.pieceField));
        if (!loaded) return;
        component.piece = std::static_pointer_cast<const Template>(loaded->object);
        const Template& templ = *component.piece;
        // The type's maximum stands in when no number is authored, so the limit is checked against
        // the worst case.
        long long count = copies.most;
        const auto authoredCount = copies.countField.empty() ? authored.end() : authored.find(copies.countField);
        // Clamped as a double before the conversion, because a huge authored number would not fit
        // an integer. With a maximum of 50, 1e30 gives 50, -3 gives 0 and 2.7 gives 2.
        if (authoredCount != authored.end() && authoredCount->is_number())
            count = static_cast<long long>(std::clamp(authoredCount->get<double>(), 0.0, double(copies.most)));
        component.copies = count;
        const long long each = 1 + templ.ObjectCount();
        // Checked per component so that the error points at the one responsible: 1000 copies of a
        // 100-object piece make 101,000 objects. Several components that pass here but exceed the
        // limit together are caught by the second count in Finish.
        if (component.ObjectsBuilt() > kMaxObjectsPerBuild)
            _ctx.Error(at, fmt::format("{} builds {}{} copies of {} ({} objects each, its holder included): "
                                       "more than the {} objects one build may make",
                                       type.name, authoredCount == authored.end() ? "up to " : "", count,
                                       templ.Path(), each, kMaxObjectsPerBuild));
    }

    // An absent key leaves the field empty, which is how the plan tells "not authored" from an
    // authored value.
    template <class V>
    void Optional(const json& object, const JsonPath& at, const char* key, std::optional<V>& out) {
        if (const auto it = object.find(key); it != object.end())
            out = ReadPlain<V>(*it, JsonPath(at, key), _ctx);
    }

    // keyAt is the path of the key in object.
    const json* Array(const json& object, const JsonPath& keyAt, const char* key) {
        const auto it = object.find(key);
        if (it == object.end()) return nullptr;
        if (!it->is_array()) {
            _ctx.Error(keyAt, "expected an array, got " + Got(*it));
            return nullptr;
        }
        return &*it;
    }

    void ReadId(const json& value, const JsonPath& at, const ObjectPlan& plan) {
        if (!value.is_string() || value.get_ref<const std::string&>().empty()) {
            _ctx.Error(at, "expected a non-empty string, got " + Got(value));
            return;
        }
        const auto& id = value.get_ref<const std::string&>();
        // The first object to use an id keeps it. A repeat leaves that entry untouched, so its
        // stored position can be quoted in the error.
        const auto [it, added] = _scope.ids.try_emplace(id, IdScope::Id{plan.slot, {}});
        if (added)
            it->second.pointer = at.ToString();
        else
            _ctx.Error(at, "duplicate id \"" + id + "\" (first at " + it->second.pointer + ")");
    }

    void ReadComponentType(const json& component, const JsonPath& at, std::size_t index, ObjectPlan& plan) {
        const auto type = component.is_object() ? component.find("type") : component.end();
        if (!component.is_object() || type == component.end() || !type->is_string()) {
            _ctx.Error(at, "expected a component {\"type\": name, field: value, ...}, got " + Got(component));
            return;
        }
        const auto& name = type->get_ref<const std::string&>();
        const ComponentType* entry = _ctx.Registry().FindComponent(name);
        if (!entry) {
            _ctx.Error(JsonPath(at, "type"), "unknown component type \"" + name + "\"" +
                                                 DidYouMean(name, _ctx.Registry().ComponentNames()));
            return;
        }
        // The setter stays empty until Fields runs. The path is stored as text because errors
        // about needs are reported after this walk has ended.
        plan.components.push_back({entry, _scope.AddComponent(plan.slot, entry), {}, index, at.ToString()});
    }

    ParseContext& _ctx;
    IdScope& _scope;
};

// Reports the root at which one build passes the limit.
long long CountFileObjects(const std::vector<ObjectPlan>& roots, const JsonPath& at, bool single,
                           ParseContext& ctx) {
    // The loop ends once the limit is passed, so one error is reported at most. With roots of
    // 60,000, 50,000 and 10 objects the second is named and the third is not counted.
    long long count = 0;
    for (std::size_t i = 0; i < roots.size() && count <= kMaxObjectsPerBuild; ++i) {
        count += CountObjects(roots[i]);
        if (count > kMaxObjectsPerBuild) ctx.Error(single ? at : JsonPath(at, i), TooManyObjects());
    }
    return count;
}

// Each entry of objects must be the JSON that the root at the same index came from, and must
// outlive the call. Errors are compared with errorsBefore and not with zero, as the context may
// already have counted some.
std::optional<FilePlan> Finish(std::vector<ObjectPlan> roots, const std::vector<const json*>& objects,
                               const JsonPath& at, bool single, Compiler& compiler, ParseContext& ctx,
                               IdScope& scope, std::size_t errorsBefore) {
    CountFileObjects(roots, at, single, ctx);
    // Fields only once the structure is sound: their references need every id of the file.
    if (ctx.ErrorCount() != errorsBefore) return std::nullopt;
    for (std::size_t i = 0; i < roots.size(); ++i) {
        if (single)
            compiler.Fields(*objects[i], at, roots[i]);
        else
            compiler.Fields(*objects[i], JsonPath(at, i), roots[i]);
    }
    if (ctx.ErrorCount() != errorsBefore) return std::nullopt;
    // Again with the copies that components build, known once their fields are read.
    const long long objectCount = CountFileObjects(roots, at, single, ctx);
    if (ctx.ErrorCount() != errorsBefore) return std::nullopt;
    CheckObjectNeeds(roots, single, ctx);  // a single root: a template file
    if (ctx.ErrorCount() != errorsBefore) return std::nullopt;
    FilePlan plan;
    // This moves the list out of the context, so it can be taken once, after the fields that name
    // assets have been read.
    plan.namedAssets = ctx.TakeNamedAssets();
    plan.objectSlots = scope.ObjectCount();
    plan.componentSlots = scope.componentCount;
    // Unlike slots, this includes what lies inside templates: a sole object using a 5-object
    // template takes one slot in Structure but counts 5 here. The cast cannot overflow, since a
    // count above the limit has already ended the function.
    plan.objectCount = static_cast<int>(objectCount);
    // Other files need the slot alone; the position of an id served the duplicate message.
    for (const auto& [id, entry] : scope.ids) plan.exports.ids.emplace(id, entry.slot);
    plan.exports.componentsOf = scope.componentsOf;
    plan.exports.instances = scope.instances;
    plan.imports = scope.imports;
    // Moved last, because the counts and the needs check above still read the roots.
    plan.roots = std::move(roots);
    return plan;
}

// Extra keys do not stop the compilation, so other errors of the file show up in the same run.
// They still raise the error count, which makes Finish return no plan.
bool OnlyKey(const json& file, const char* key, const char* shape, ParseContext& ctx) {
    bool ok = true;
    for (const auto& [name, value] : file.items()) {
        if (name == key) continue;
        ctx.Error(JsonPath(JsonPath(), name), "unknown key \"" + name + "\"; this file is " + shape);
        ok = false;
    }
    return ok;
}

}  // namespace

std::optional<FilePlan> CompileScene(const json& file, ParseContext& ctx, IdScope& scope) {
    // Taken before the first check, so that an unknown top-level key also counts against this
    // file.
    const auto before = ctx.ErrorCount();
    const char* shape = "a scene {\"objects\": [...]}";
    OnlyKey(file, "objects", shape, ctx);
    const auto it = file.find("objects");
    if (it == file.end() || !it->is_array()) {
        ctx.Error(it == file.end() ? "" : "/objects",
                  std::string("expected ") + shape + (it == file.end() ? "" : ", got " + Got(*it)));
        return std::nullopt;
    }
    Compiler compiler(ctx, scope);
    const JsonPath top;
    const JsonPath objectsAt(top, "objects");
    // An empty array passes this stage and gives no roots.
    std::vector<ObjectPlan> roots(it->size());
    std::vector<const json*> objects;
    for (std::size_t i = 0; i < it->size(); ++i) {
        roots[i].jsonIndex = i;
        compiler.Structure((*it)[i], JsonPath(objectsAt, i), roots[i]);
        objects.push_back(&(*it)[i]);
    }
    return Finish(std::move(roots), objects, objectsAt, false, compiler, ctx, scope, before);
}

// Produces exactly one root, which Structure relies on when it takes the front root of a loaded
// template. The value's kind is left for Structure to check, and passing true to Finish makes
// errors point at "object" itself without an index.
std::optional<FilePlan> CompileTemplate(const json& file, ParseContext& ctx, IdScope& scope) {
    const auto before = ctx.ErrorCount();
    const char* shape = "a template {\"object\": {...}}";
    OnlyKey(file, "object", shape, ctx);
    const auto it = file.find("object");
    if (it == file.end()) {
        ctx.Error("", std::string("expected ") + shape);
        return std::nullopt;
    }
    Compiler compiler(ctx, scope);
    const JsonPath top;
    const JsonPath objectAt(top, "object");
    std::vector<ObjectPlan> roots(1);
    compiler.Structure(*it, objectAt, roots[0]);
    return Finish(std::move(roots), {&*it}, objectAt, true, compiler, ctx, scope, before);
}

}  // namespace oob::content_detail
