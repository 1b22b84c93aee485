/*
 * Turns raw JSON values of a content file into checked C++ values, or into an error at the value's
 * path and an empty result. The readers at the end handle integers, reals and enums, while the
 * context's methods resolve references against the file's id scope and pass file names to the
 * asset source. ResolveRef looks ids and components up in the scope, so both must be collected
 * before fields are read. Failures here append to one error list that the context borrows from its
 * creator, and reading can go on after them, so one pass may report several.
 */
#include "platform/content/ParseContext.h"

#include <fmt/format.h>

#include <cmath>

#include "platform/content/FieldReader.h"
#include "platform/content/TypeRegistry.h"

namespace oob {

using nlohmann::json;

// One shared environment with no objects and no components. Being a function-local static, it is
// built on the first call and can be used from other static initialisers.
const BuildEnv& PreviewEnv() {
    static const BuildEnv env{{}, {}, true};
    return env;
}

// The replace handler matters: with the default one, dump throws on invalid UTF-8, and reporting a
// bad value would itself fail. Text over 40 bytes is cut to 37 plus three dots, so the result
// stays within 40.
std::string Got(const json& value) {
    std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
    constexpr std::size_t kMax = 40;
    if (text.size() > kMax) text = text.substr(0, kMax - 3) + "...";
    return text;
}

// The list may already hold errors of other files, so its size says nothing about this one. The
// separate counter is what ErrorCount returns, and it has to grow with each push.
void ParseContext::Error(std::string pointer, std::string message) {
    _errors.push_back({_file, std::move(pointer), std::move(message)});
    ++_reported;
}

void ParseContext::Error(const JsonPath& at, std::string message) {
    Error(at.ToString(), std::move(message));
}

// Counted here as well as in the context, so that HasErrors speaks for this one validated value
// and not for the whole file.
void ValidationContext::Error(std::string_view field, std::string message) {
    _ctx.Error(JsonPath(_at, field), std::move(message));
    ++_count;
}

const EnumNames* ParseContext::FindEnum(std::type_index type) const { return _registry.FindEnum(type); }
std::string ParseContext::TypeName(std::type_index type) const { return _registry.NameOf(type); }
bool ParseContext::HasValidators(std::type_index type) const { return _registry.HasValidators(type); }

bool ParseContext::Fits(const ComponentType& type, std::type_index target, bool (*test)(Thrower)) {
    return _registry.Fits(type, target, test);
}

// Files are compared by the loaded object's address, not by path. One object noted both as
// published and as unpublished gives two entries, since the flag is part of the comparison.
void ParseContext::NoteAsset(const LoadedAsset& asset, bool published) {
    if (!_scope) return;
    for (const auto& named : _named) {
        if (named.asset.object == asset.object && named.published == published) return;
    }
    _named.push_back({asset, published});
}

// The validation context keeps a reference to the path and starts its count at zero, so it lives
// for this one call and must not be stored by a validator.
void ParseContext::RunValidators(std::type_index type, const void* value, const JsonPath& at) {
    ValidationContext validation(*this, at);
    _registry.Validate(type, value, validation);
}

// Reports one error at most by itself and stops there. An id such as "player/body" is split at the
// first slash: "player" is looked up in this file and "body" is left to ResolveInInstance.
std::optional<RefSlot> ParseContext::ResolveRef(const json& value, bool component, const JsonPath& pointer) {
    const char* shape = component ? "{\"ref\": id, \"component\": type}" : "{\"ref\": id}";
    if (!value.is_object() || !value.contains("ref") || !value["ref"].is_string()) {
        Error(pointer, std::string("expected a reference ") + shape + ", got " + Got(value));
        return std::nullopt;
    }
    // Unknown keys are refused before any lookup, so a misspelt "component" is reported as such
    // and not as a missing type.
    for (const auto& [key, item] : value.items()) {
        if (key != "ref" && key != "component") {
            Error(JsonPath(pointer, key), "unknown key \"" + key + "\" in a reference " + shape);
            return std::nullopt;
        }
    }
    if (!_scope) {
        Error(pointer, "references are only possible in scene and template files");
        return std::nullopt;
    }
    const auto& fullId = value["ref"].get_ref<const std::string&>();
    // Without a slash, find gives npos and substr(0, npos) keeps the whole id, so plain ids need
    // no branch of their own.
    const std::size_t slash = fullId.find('/');
    const std::string id = fullId.substr(0, slash);
    const auto found = _scope->ids.find(id);
    if (found == _scope->ids.end()) {
        std::vector<std::string> ids;
        for (const auto& entry : _scope->ids) ids.push_back(entry.first);
        Error(pointer, "no object with id \"" + id + "\" in this file" + DidYouMean(id, ids));
        return std::nullopt;
    }
    const int object = found->second.slot;
    const auto typeKey = value.find("component");
    if (!component) {
        if (typeKey != value.end()) {
            Error(JsonPath(pointer, "component"), "this field refers to an object, not to a component");
            return std::nullopt;
        }
        // Only the first slash splits: "a/b/c" passes on "b/c". The null type asks for an object
        // instead of a component.
        if (slash != std::string::npos)
            return content_detail::ResolveInInstance(*this, *_scope, object, fullId.substr(slash + 1),
                                                     nullptr, fullId, pointer);
        return RefSlot{object, nullptr};
    }
    if (typeKey == value.end() || !typeKey->is_string()) {
        Error(pointer,
              std::string("this field refers to a component: expected ") + shape + ", got " + Got(value));
        return std::nullopt;
    }
    const auto& typeName = typeKey->get_ref<const std::string&>();
    const ComponentType* type = _registry.FindComponent(typeName);
    if (!type) {
        Error(JsonPath(pointer, "component"), "unknown component type \"" + typeName + "\"" +
                                                  DidYouMean(typeName, _registry.ComponentNames()));
        return std::nullopt;
    }
    if (slash != std::string::npos)
        return content_detail::ResolveInInstance(*this, *_scope, object, fullId.substr(slash + 1), type,
                                                 fullId, pointer);
    // The match is on the exact registered type, so a component of a derived type is not found
    // under its base's name. If an object has two of the same type, the one added first wins.
    for (const auto& [candidate, slot] : _scope->componentsOf[static_cast<std::size_t>(object)]) {
        if (candidate == type) return RefSlot{slot, type};
    }
    Error(pointer, "object \"" + id + "\" has no " + typeName + " component");
    return std::nullopt;
}

std::optional<LoadedAsset> ParseContext::LoadAsset(std::type_index wanted, const json& value,
                                                   const JsonPath& pointer, const json* with,
                                                   const JsonPath* withAt) {
    if (!value.is_string()) {
        Error(pointer, "expected a file path relative to the content root, got " + Got(value));
        return std::nullopt;
    }
    if (!_assets) {
        Error(pointer, "files cannot be named here");
        return std::nullopt;
    }
    // When no separate place is given for the parameter values, errors about them fall back to the
    // path of the file name.
    return _assets->LoadForField(wanted, value.get<std::string>(), pointer, *this, with,
                                 withAt ? *withAt : pointer);
}

namespace content_detail {

namespace {

// An infinite bound means that side is open, and is left out of the text: 0 to infinity reads "at
// least 0".
std::string RangeText(double min, double max) {
    if (std::isfinite(min) && std::isfinite(max)) return fmt::format("{} to {}", min, max);
    if (std::isfinite(min)) return fmt::format("at least {}", min);
    return fmt::format("at most {}", max);
}

// Both bounds are inclusive. The message quotes the authored JSON, so the reader sees what stands
// in the file and not a converted number.
bool WithinRule(double value, const json& j, const JsonPath& pointer, ParseContext& ctx,
                const FieldRules& rules) {
    if (!rules.range || (value >= rules.range->min && value <= rules.range->max)) return true;
    ctx.Error(pointer, Got(j) + " is out of range (" + RangeText(rules.range->min, rules.range->max) + ")");
    return false;
}

}  // namespace

// lo and hi are the limits of the field's integer type and rules.range is the narrower authored
// rule, checked last. With lo 0 and hi 255, 300 fails on the type; with a rule of 1 to 10, 20
// passes the type and fails the rule.
std::optional<long long> ReadInteger(const json& j, const JsonPath& pointer, ParseContext& ctx,
                                     const FieldRules& rules, long long lo, unsigned long long hi) {
    if (!j.is_number()) {
        ctx.Error(pointer, "expected an integer, got " + Got(j));
        return std::nullopt;
    }
    bool inRange = true;
    long long value = 0;
    // Must come before the is_number_integer test, which is also true for unsigned values.
    if (j.is_number_unsigned()) {
        const auto u = j.get<unsigned long long>();
        // hi may exceed what the signed result can hold, hence the second limit. lo is not
        // compared, so this branch relies on lo being zero or less.
        inRange = u <= hi && u <= static_cast<unsigned long long>(std::numeric_limits<long long>::max());
        value = static_cast<long long>(u);
    } else if (j.is_number_integer()) {
        value = j.get<long long>();
        // The sign is tested before the cast, because -1 as unsigned would become the largest
        // value and fail against hi even in a signed field.
        inRange = value >= lo && (value < 0 || static_cast<unsigned long long>(value) <= hi);
    } else {
        // Whole numbers written as reals are accepted: 1e3 reads as 1000, while 2.5 is refused.
        const double d = j.get<double>();
        if (d != std::floor(d)) {
            ctx.Error(pointer, "expected an integer, got " + Got(j));
            return std::nullopt;
        }
        // As a double, hi can round up past the signed 64-bit limit, and casting such a value is
        // undefined. 9.2e18 lies just below that limit of about 9.223e18, so the cast below runs
        // only on values that fit.
        inRange = d >= static_cast<double>(lo) && d <= static_cast<double>(hi) && std::fabs(d) < 9.2e18;
        value = inRange ? static_cast<long long>(d) : 0;
    }
    if (!inRange) {
        ctx.Error(pointer, fmt::format("{} is out of range for an integer field ({} to {})", Got(j), lo, hi));
        return std::nullopt;
    }
    if (!WithinRule(static_cast<double>(value), j, pointer, ctx, rules)) return std::nullopt;
    return value;
}

// maxMagnitude is the largest finite value of the field's type and also picks the word in the
// message: anything below 1e300 is called a float. 1e39 is refused for a float field, whose limit
// is about 3.4e38, but fits a double.
std::optional<double> ReadReal(const json& j, const JsonPath& pointer, ParseContext& ctx,
                               const FieldRules& rules, double maxMagnitude) {
    if (!j.is_number()) {
        ctx.Error(pointer, "expected a number, got " + Got(j));
        return std::nullopt;
    }
    const double value = j.get<double>();
    if (std::fabs(value) > maxMagnitude) {
        ctx.Error(pointer, Got(j) + " is out of range for a " + (maxMagnitude < 1e300 ? "float" : "double") +
                               " field");
        return std::nullopt;
    }
    if (!WithinRule(value, j, pointer, ctx, rules)) return std::nullopt;
    return value;
}

// Accepts a registered name or a number. Without registered names only numbers work, and any that
// fits lo to hi is taken.
std::optional<long long> ReadEnum(const json& j, const JsonPath& pointer, ParseContext& ctx,
                                  std::type_index type, long long lo, unsigned long long hi) {
    const EnumNames* names = ctx.FindEnum(type);
    const std::string typeName = ctx.TypeName(type);
    std::vector<std::string> listed;
    if (names) {
        for (const auto& entry : names->values) listed.push_back(entry.first);
    }
    const auto expected = [&] {
        std::string out;
        for (const auto& name : listed) out += (out.empty() ? "" : ", ") + name;
        return " (expected one of " + out + ")";
    };
    if (j.is_string()) {
        const auto& name = j.get_ref<const std::string&>();
        if (!names) {
            ctx.Error(pointer, typeName + " has no registered names; give its number, got " + Got(j));
            return std::nullopt;
        }
        for (const auto& [candidate, value] : names->values) {
            if (candidate == name) return value;
        }
        // A close match replaces the full list of names in the message; the list appears only when
        // nothing is similar.
        const auto close = DidYouMean(name, listed);
        ctx.Error(pointer,
                  "unknown " + typeName + " \"" + name + "\"" + (close.empty() ? expected() : close));
        return std::nullopt;
    }
    if (!j.is_number()) {
        ctx.Error(pointer,
                  "expected a " + typeName + (names ? " name or number" : " number") + ", got " + Got(j));
        return std::nullopt;
    }
    // ReadInteger has already reported its own failure, so an empty result is passed on without a
    // second error.
    const auto value = ReadInteger(j, pointer, ctx, {}, lo, hi);
    if (!value || !names) return value;
    // A number must equal one registered value exactly. With names for 1 and 2, a combined 3 is
    // refused.
    for (const auto& entry : names->values) {
        if (entry.second == *value) return value;
    }
    ctx.Error(pointer, Got(j) + " is not a " + typeName + expected());
    return std::nullopt;
}

}  // namespace content_detail

}  // namespace oob
