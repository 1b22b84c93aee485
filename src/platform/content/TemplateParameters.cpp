/*
 * Turns a template file and the values one use gives it into plain JSON without parameters, in two
 * steps. ResolveTemplateArguments checks the declarations, starts from their defaults and lays the
 * use's values over them; SubstituteTemplateParameters then takes that finished set and puts the
 * values into a copy of the file. The first returns nullopt on an error, while the second still
 * returns its result, so its caller must look at the error list. Mistakes of the use are reported
 * at the use, mistakes of the template under its display name.
 */
#include "platform/content/TemplateParameters.h"

#include <vector>

namespace oob::content_detail {

using nlohmann::json;

namespace {

constexpr const char* kDeclarationShape =
    "expected {\"default\": value} with optional \"min\" and \"max\" for a number";

// Whole numbers are tested first because is_number() holds for them too.
std::string KindOf(const json& value) {
    if (value.is_number_integer()) return "a whole number";
    if (value.is_number()) return "a number";
    if (value.is_string()) return "a string";
    if (value.is_boolean()) return "true or false";
    if (value.is_array()) return "an array of " + std::to_string(value.size());
    return "a JSON object";
}

// The default sets the kind: 10 takes 12 but not 12.5, while 1.5 takes 2 as well. Arrays need the
// same length and are compared element by element, so [0, 0.5] takes [3, 1] but not [0.5, 0].
// Objects match by type alone; their keys are not compared.
bool SameKind(const json& declared, const json& given) {
    if (declared.is_number_integer()) return given.is_number_integer();
    if (declared.is_number()) return given.is_number();
    if (declared.is_array()) {
        if (!given.is_array() || given.size() != declared.size()) return false;
        for (std::size_t i = 0; i < given.size(); ++i)
            if (!SameKind(declared[i], given[i])) return false;
        return true;
    }
    return declared.type() == given.type();
}

// Starts with a space, or is empty without bounds, so it can follow the kind directly: a default
// of 10 with min 1 and max 80 reads "a whole number in [1, 80]".
std::string RangeText(const json& declaration) {
    const auto min = declaration.find("min"), max = declaration.find("max");
    if (min != declaration.end() && max != declaration.end())
        return " in [" + min->dump() + ", " + max->dump() + "]";
    if (min != declaration.end()) return " of at least " + min->dump();
    if (max != declaration.end()) return " of at most " + max->dump();
    return "";
}

// Both bounds are inclusive: with max 80, 80 passes and 81 does not. The bounds must already be
// known to be numbers, which DeclarationFault sees to.
bool InRange(const json& declaration, const json& value) {
    if (!value.is_number()) return true;
    const double v = value.get<double>();
    const auto min = declaration.find("min"), max = declaration.find("max");
    return (min == declaration.end() || v >= min->get<double>()) &&
           (max == declaration.end() || v <= max->get<double>());
}

// An empty string when the declaration is sound.
std::string DeclarationFault(const json& declaration) {
    if (!declaration.is_object() || !declaration.contains("default")) return kDeclarationShape;
    for (const auto& [key, bound] : declaration.items()) {
        if (key == "default") continue;
        if (key != "min" && key != "max") return "unknown key \"" + key + "\"; " + kDeclarationShape;
        if (!bound.is_number() || !declaration["default"].is_number())
            return "\"" + key + "\" bounds a number parameter and must be a number";
    }
    // Comes after the loop, which has shown each bound to be a number. A min above the max is
    // caught here too, since no default can satisfy both.
    if (!InRange(declaration, declaration["default"])) return "the default lies outside" + RangeText(declaration);
    return "";
}

// Only an object whose single key is "param" counts as a use; {"param": "length", "x": 1} stays
// ordinary data. The result points into value and dies when value is overwritten.
const json* ParameterName(const json& value) {
    if (!value.is_object() || value.size() != 1) return nullptr;
    const auto it = value.find("param");
    return it == value.end() ? nullptr : &*it;
}

void Substitute(json& value, const json& arguments, const std::string& pointer, const std::string& display,
                ContentErrors& errors) {
    if (const json* name = ParameterName(value)) {
        // The type test comes first because get<std::string>() throws on anything but a string.
        const auto found = name->is_string() ? arguments.find(name->get<std::string>()) : arguments.end();
        if (found != arguments.end()) {
            // This destroys the object that name points into, so name must not be used afterwards.
            // Returning here also leaves the inserted value unsearched: a {"param": ...} inside an
            // argument is not replaced.
            value = *found;
            return;
        }
        std::vector<std::string> names;
        for (const auto& [declared, unused] : arguments.items()) names.push_back(declared);
        errors.push_back({display, pointer,
                          name->is_string() ? "unknown parameter \"" + name->get<std::string>() + "\"" +
                                                  DidYouMean(name->get<std::string>(), names)
                                            : "expected a parameter name, got " + Got(*name)});
        return;
    }
    if (value.is_object()) {
        for (auto& [key, child] : value.items()) Substitute(child, arguments, JsonPointerAppend(pointer, key), display, errors);
    } else if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i)
            Substitute(value[i], arguments, JsonPointerAppend(pointer, i), display, errors);
    }
}

}  // namespace

std::optional<json> ResolveTemplateArguments(const json& source, const json* with, const JsonPath& withAt,
                                             ParseContext& ctx, const std::string& templateDisplay) {
    const auto declared = source.is_object() ? source.find("parameters") : source.end();
    json arguments = json::object();
    if (declared == source.end()) {
        // Tests the pointer, not the content, so even an empty "with" is refused here.
        if (with) {
            ctx.Error(withAt, templateDisplay + " takes no parameters");
            return std::nullopt;
        }
        return arguments;
    }
    if (!declared->is_object()) {
        ctx.Absorb({{templateDisplay, "/parameters",
                     "expected {\"name\": {\"default\": value}, ...}, got " + Got(*declared)}});
        return std::nullopt;
    }
    // The loop carries on after a fault, so one load reports the faulty declarations together.
    bool sound = true;
    std::vector<std::string> names;
    for (const auto& [name, declaration] : declared->items()) {
        names.push_back(name);
        if (const std::string fault = DeclarationFault(declaration); !fault.empty()) {
            ctx.Absorb({{templateDisplay, JsonPointerAppend("/parameters", name), fault}});
            sound = false;
            continue;
        }
        arguments[name] = declaration["default"];
    }
    if (!sound) return std::nullopt;
    if (!with) return arguments;
    if (!with->is_object()) {
        ctx.Error(withAt, "expected {\"parameter\": value, ...}, got " + Got(*with));
        return std::nullopt;
    }
    // ctx may already hold errors from elsewhere, so only a change in the count says that this use
    // failed.
    const auto errorsBefore = ctx.ErrorCount();
    for (const auto& [name, value] : with->items()) {
        const JsonPath at(withAt, name);
        const auto declaration = declared->find(name);
        if (declaration == declared->end()) {
            ctx.Error(at, "unknown parameter \"" + name + "\" of " + templateDisplay + DidYouMean(name, names));
            continue;
        }
        // The const operator[] needs the key to exist; the declarations were found sound above, so
        // "default" is there.
        const json& fallback = (*declaration)["default"];
        if (!SameKind(fallback, value) || !InRange(*declaration, value)) {
            ctx.Error(at, "expected " + KindOf(fallback) + RangeText(*declaration) + ", got " + Got(value));
            continue;
        }
        arguments[name] = value;
    }
    if (ctx.ErrorCount() != errorsBefore) return std::nullopt;
    return arguments;
}

json SubstituteTemplateParameters(const json& source, const json& arguments, const std::string& templateDisplay,
                                  ContentErrors& errors) {
    json result = source;
    // Must precede the walk: a template whose only parameter is called "param" would otherwise
    // have its declarations taken for a use. The object test is needed because erase by key throws
    // on other JSON types.
    if (result.is_object()) result.erase("parameters");
    Substitute(result, arguments, "", templateDisplay, errors);
    return result;
}

}  // namespace oob::content_detail
