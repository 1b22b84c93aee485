// Turns the authored JSON of a described type into producers that set its fields on a new instance.
// Each field type of Describe.h has a reader here; TypeRegistry instantiates them for registered
// types and Content runs them while it checks a file, long before anything is built.
#pragma once

#include <algorithm>
#include <concepts>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/content/JsonPath.h"
#include "platform/content/ParseContext.h"
#include "platform/core/SceneObject.h"

namespace oob {

namespace content_detail {

// Depends on a template parameter, so a static_assert on it fails only when its branch is
// instantiated. A plain false could be rejected as soon as the template is parsed.
template <class>
inline constexpr bool kAlwaysFalse = false;

// Left without a Type member on purpose: IsRef looks for that member, so only the Ref<T>
// specialisation satisfies it. SharedTarget and VectorElement work the same way.
template <class T>
struct RefTarget {};
template <class T>
struct RefTarget<Ref<T>> {
    using Type = T;
};
template <class T>
concept IsRef = requires {
    typename RefTarget<T>::Type;
};

template <class T>
struct SharedTarget {};
template <class T>
struct SharedTarget<std::shared_ptr<T>> {
    using Type = T;
};
template <class T>
concept IsShared = requires {
    typename SharedTarget<T>::Type;
};

template <class T>
struct VectorElement {};
template <class T, class A>
struct VectorElement<std::vector<T, A>> {
    using Type = T;
};
template <class T>
concept IsVector = requires {
    typename VectorElement<T>::Type;
};

template <class T>
struct GlmVec : std::false_type {};
template <glm::length_t L, class E, glm::qualifier Q>
struct GlmVec<glm::vec<L, E, Q>> : std::true_type {
    // The length comes from the glm type itself, so one branch of ReadPlain serves every vector
    // size.
    static constexpr int kLength = L;
    using Element = E;
};

// Stands in for FieldReader when Described asks whether T::Describe(f) can be called. Its Field
// accepts arguments of any type and number and does nothing.
struct DescribeProbe {
    template <class... A>
    void Field(A&&...) {}
};
// Checks only that the call is well formed. Describe returns void, so its body is not instantiated
// here, and a mistake inside it shows up when FieldReader is passed in.
template <class T>
concept Described = requires(DescribeProbe& f) {
    T::Describe(f);
};

// A value type that reads itself from JSON (a number or a pair, say), reporting its own errors:
// static std::optional<T> Read(const nlohmann::json&, const JsonPath&, ParseContext&, const FieldRules&).
template <class T>
concept ReadsItself = requires(const nlohmann::json& j, const JsonPath& at, ParseContext& ctx,
                               const FieldRules& rules) {
    { T::Read(j, at, ctx, rules) } -> std::same_as<std::optional<T>>;
};

// A list takes a Range only when its elements are numbers themselves. A glm::vec3 field may have
// one, while std::vector<glm::vec3> may not.
template <class M>
constexpr bool TakesRange() {
    if constexpr (IsVector<M>)
        return std::is_arithmetic_v<typename VectorElement<M>::Type>;
    else
        return std::is_arithmetic_v<M> || GlmVec<M>::value || ReadsItself<M>;
}

// Runs once for each option of a field and records it in rules. An option that does not suit the
// field type M stops the build rather than a load. Required has no such check, since a field of
// any type can be demanded.
template <class M, class Option>
void AddRule(FieldRules& rules, const Option& option) {
    if constexpr (std::is_same_v<Option, Range>) {
        static_assert(TakesRange<M>(), "Range applies to numbers and to vectors of numbers");
        rules.range = option;
    } else if constexpr (std::is_same_v<Option, NonEmpty>) {
        static_assert(IsVector<M> || std::is_same_v<M, std::string>,
                      "NonEmpty applies to vectors and strings");
        rules.nonEmpty = true;
    } else if constexpr (std::is_same_v<Option, Required>) {
        rules.required = true;
    } else if constexpr (std::is_same_v<Option, Publishes>) {
        // For a list it is the element type that must be a shared_ptr, because the rule is handed
        // down to the entries.
        if constexpr (IsVector<M>)
            static_assert(IsShared<typename VectorElement<M>::Type>,
                          "Publishes applies to data asset fields");
        else
            static_assert(IsShared<M>, "Publishes applies to data asset fields");
        rules.publishes = true;
    } else {
        static_assert(kAlwaysFalse<Option>,
                      "a field option is Range{...}, NonEmpty{}, Required{} or Publishes{}");
    }
}

// The value is moved in once and copied out on each call, so one producer can fill any number of
// instances. For a shared_ptr the copies share one object.
template <class V>
Producer<V> Constant(V value) {
    return [value = std::move(value)](V& out, const BuildEnv&) { out = value; };
}

// Values read once into their C++ form: no references, nothing to resolve at build time.
template <class V>
constexpr bool kIsPlain =
    std::is_arithmetic_v<V> || std::is_enum_v<V> || std::is_same_v<V, std::string> || GlmVec<V>::value;

// Numbers, checked against the C++ type's range and the field's Range.
std::optional<long long> ReadInteger(const nlohmann::json& j, const JsonPath& at, ParseContext& ctx,
                                     const FieldRules& rules, long long lo, unsigned long long hi);
// One bound covers both signs, since floating types reach equally far below zero; their
// numeric_limits min() is the smallest positive normal value, not the lowest.
std::optional<double> ReadReal(const nlohmann::json& j, const JsonPath& at, ParseContext& ctx,
                               const FieldRules& rules, double maxMagnitude);
// Takes no FieldRules because none would matter: TakesRange refuses enums at compile time, and so
// does NonEmpty.
std::optional<long long> ReadEnum(const nlohmann::json& j, const JsonPath& at, ParseContext& ctx,
                                  std::type_index type, long long lo, unsigned long long hi);

}  // namespace content_detail

// A plain value (bool, number, enum, string, glm vector), or nothing after reporting why.
template <class V>
std::optional<V> ReadPlain(const nlohmann::json& j, const JsonPath& at, ParseContext& ctx,
                           const FieldRules& rules = {}) {
    using namespace content_detail;
    static_assert(kIsPlain<V>);
    // Must come before the integral branch: bool is an integral type too, and would otherwise be
    // read as a number.
    if constexpr (std::is_same_v<V, bool>) {
        if (!j.is_boolean()) {
            ctx.Error(at, "expected true or false, got " + Got(j));
            return std::nullopt;
        }
        return j.get<bool>();
    } else if constexpr (std::is_enum_v<V>) {
        using U = std::underlying_type_t<V>;
        // The limits are those of the underlying type, so the cast below cannot cut a value short.
        // An enum over std::uint8_t passes 0 and 255.
        const auto value =
            ReadEnum(j, at, ctx, typeid(V), static_cast<long long>(std::numeric_limits<U>::min()),
                     static_cast<unsigned long long>(std::numeric_limits<U>::max()));
        if (!value) return std::nullopt;
        return static_cast<V>(*value);
    } else if constexpr (std::is_integral_v<V>) {
        // The upper bound is unsigned because the maximum of a 64-bit unsigned field does not fit
        // in long long.
        const auto value =
            ReadInteger(j, at, ctx, rules, static_cast<long long>(std::numeric_limits<V>::min()),
                        static_cast<unsigned long long>(std::numeric_limits<V>::max()));
        if (!value) return std::nullopt;
        return static_cast<V>(*value);
    } else if constexpr (std::is_floating_point_v<V>) {
        const auto value = ReadReal(j, at, ctx, rules, static_cast<double>(std::numeric_limits<V>::max()));
        if (!value) return std::nullopt;
        return static_cast<V>(*value);
    } else if constexpr (std::is_same_v<V, std::string>) {
        if (!j.is_string()) {
            ctx.Error(at, "expected a string, got " + Got(j));
            return std::nullopt;
        }
        // Tested through a reference, so the string is copied only once it has been accepted.
        if (rules.nonEmpty && j.get_ref<const std::string&>().empty()) {
            ctx.Error(at, "must not be empty");
            return std::nullopt;
        }
        return j.get<std::string>();
    } else {
        constexpr int kLength = GlmVec<V>::kLength;
        // The length must match exactly: [1, 2, 3] is refused for a glm::vec4 instead of being
        // padded.
        if (!j.is_array() || j.size() != static_cast<std::size_t>(kLength)) {
            ctx.Error(at, "expected an array of " + std::to_string(kLength) + " numbers, got " + Got(j));
            return std::nullopt;
        }
        V value{};
        for (int i = 0; i < kLength; ++i) {
            const auto index = static_cast<std::size_t>(i);
            // Each component gets the field's own rules, so Range{0, 1} on a glm::vec4 bounds all
            // four numbers. The index in the path makes an error point at the component.
            const auto element =
                ReadPlain<typename GlmVec<V>::Element>(j[index], JsonPath(at, index), ctx, rules);
            // Stops at the first bad component, unlike a list, which goes on to report its other
            // entries.
            if (!element) return std::nullopt;
            value[i] = *element;
        }
        return value;
    }
}

// Declared ahead because the readers are mutually recursive: FieldReader::Field calls ReadValue,
// which for a record calls ReadDescribed, which makes another FieldReader.
template <class V>
std::optional<Producer<V>> ReadValue(const nlohmann::json& j, const JsonPath& at, ParseContext& ctx,
                                     const FieldRules& rules);

namespace content_detail {
// An authored null reference or file: empty, unless the field is Required.
template <class V>
std::optional<Producer<V>> NullValue(const JsonPath& at, ParseContext& ctx, const FieldRules& rules) {
    // An authored null is not the same as a missing key. It yields a producer that empties the
    // field, while a missing key leaves what the constructor set.
    if (!rules.required) return Constant(V{});
    ctx.Error(at, "may not be null: the game reads it");
    return std::nullopt;
}
}  // namespace content_detail

// Collects the producers of T's fields as Describe names them; keys it did not name are errors.
template <class T>
class FieldReader {
public:
    // The error count is noted before any field is read, so Finish can tell whether this object or
    // anything nested in it failed. The reader keeps references to object and at, so both must
    // outlive it.
    FieldReader(const nlohmann::json& object, const JsonPath& at, ParseContext& ctx)
        : _object(object), _at(at), _ctx(ctx), _errorsBefore(ctx.ErrorCount()), _partial(ctx.TakePartial()) {}

    // Called by T::Describe once per field. A fault is reported and the call simply returns, so
    // Describe carries on and one load can list the faults of several fields. Nothing is set here:
    // each good value becomes a producer that runs later on a T.
    template <class C, class M, class... Options>
    void Field(std::string_view name, M C::*member, const Options&... options) {
        // C may be a base of T, which is what lets a derived Describe call Base::Describe(f) with
        // the base's member pointers.
        static_assert(std::is_base_of_v<C, T>, "Describe names a member of another class");
        static_assert(!std::is_function_v<M>, "Describe names fields, not member functions");
        // Recorded before the lookup and the read, so a field whose value is bad is not also
        // reported by Finish as unknown.
        _known.emplace_back(name);
        FieldRules rules;
        (content_detail::AddRule<M>(rules, options), ...);
        const auto it = _object.find(name);
        // No producer is added for a missing key, so the target keeps its present value. That is
        // an error for a Required field, except in an override, where the value may already come
        // from the template.
        if (it == _object.end()) {
            if (rules.required && !_partial)
                _ctx.Error(_at, _ctx.TypeName(typeid(T)) + " needs \"" + std::string(name) + "\"");
            return;
        }
        const JsonPath at(_at, name);
        // A plain value is stored in the producer directly, which saves wrapping one producer in
        // another.
        if constexpr (content_detail::kIsPlain<M>) {
            auto value = ReadPlain<M>(*it, at, _ctx, rules);
            if (!value) return;
            _producers.push_back([member, value = std::move(*value)](T& target, const BuildEnv&) {
                static_cast<C&>(target).*member = value;
            });
        } else {
            auto producer = ReadValue<M>(*it, at, _ctx, rules);
            if (!producer) return;
            // The inner producer writes straight into the member and gets env passed on, because
            // references can only be looked up while a scene is being built.
            _producers.push_back([member, p = std::move(*producer)](T& target, const BuildEnv& env) {
                p(static_cast<C&>(target).*member, env);
            });
        }
    }

    // Call it last and once: it needs the names collected from Describe, and it moves the
    // producers out. Keys in skip are ones the caller deals with itself, so they are not reported.
    std::optional<Producer<T>> Finish(std::initializer_list<std::string_view> skip) {
        for (const auto& [key, value] : _object.items()) {
            if (std::find(skip.begin(), skip.end(), key) != skip.end()) continue;
            if (std::find(_known.begin(), _known.end(), key) != _known.end()) continue;
            const std::vector<std::string> known(_known.begin(), _known.end());
            _ctx.Error(JsonPath(_at, key), "unknown field \"" + key + "\" in " + _ctx.TypeName(typeid(T)) +
                                               DidYouMean(key, known));
        }
        // One error anywhere in the object discards all its producers, so a half-read object is
        // never handed on.
        if (_ctx.ErrorCount() != _errorsBefore) return std::nullopt;
        // A single producer is returned unwrapped. With none, the lambda below is still a callable
        // producer that does nothing.
        if (_producers.size() == 1) return std::move(_producers.front());
        return Producer<T>([producers = std::move(_producers)](T& target, const BuildEnv& env) {
            for (const auto& producer : producers) producer(target, env);
        });
    }

private:
    // References, not copies: the reader is meant to live only for the duration of one
    // ReadDescribed call.
    const nlohmann::json& _object;
    const JsonPath& _at;
    ParseContext& _ctx;
    std::size_t _errorsBefore;
    bool _partial;                         // an override: fields left out keep their values
    std::vector<std::string_view> _known;  // Describe's names: literals that outlive the reader
    std::vector<Producer<T>> _producers;
};

// All authored fields of a described type (none when it has no Describe), keys in skip aside.
template <class T>
std::optional<Producer<T>> ReadDescribed(const nlohmann::json& object, const JsonPath& at, ParseContext& ctx,
                                         std::initializer_list<std::string_view> skip) {
    // Without a Describe no names are collected, so each key outside skip is an unknown field.
    FieldReader<T> reader(object, at, ctx);
    if constexpr (content_detail::Described<T>) T::Describe(reader);
    return reader.Finish(skip);
}

// The order of the branches decides how a type is read: one with both a Read and a Describe goes
// through Read. Errors go to ctx and an empty result means the value was refused.
template <class V>
std::optional<Producer<V>> ReadValue(const nlohmann::json& j, const JsonPath& at, ParseContext& ctx,
                                     const FieldRules& rules) {
    using namespace content_detail;
    if constexpr (kIsPlain<V>) {
        auto value = ReadPlain<V>(j, at, ctx, rules);
        if (!value) return std::nullopt;
        return Constant(std::move(*value));
    } else if constexpr (IsRef<V>) {
        using Target = typename RefTarget<V>::Type;
        if (j.is_null()) return NullValue<V>(at, ctx, rules);
        if constexpr (std::is_same_v<Target, SceneObject>) {
            const auto ref = ctx.ResolveRef(j, false, at);
            if (!ref) return std::nullopt;
            // Captures the slot number, not a pointer: no object exists at load, and each build
            // supplies its own env.objects. In a preview there is no scene to index, so the
            // reference stays empty.
            return Producer<V>([slot = ref->slot](V& out, const BuildEnv& env) {
                out = env.preview ? V{} : V(env.objects[static_cast<std::size_t>(slot)]);
            });
        } else {
            static_assert(std::is_base_of_v<Component, Target>,
                          "a Ref field points at SceneObject or a component");
            const auto ref = ctx.ResolveRef(j, true, at);
            if (!ref) return std::nullopt;
            // Settles at load, without a component instance, whether the named type can serve as
            // Target. A null pointer stands in for the object, so the test is has_value and not
            // the pointer itself.
            const bool fits = ctx.Fits(*ref->type, typeid(Target), [](Thrower thrower) {
                return CatchAs<Target>(thrower, nullptr).has_value();
            });
            if (!fits) {
                ctx.Error(at, ref->type->name + " is not a " + ctx.TypeName(typeid(Target)) +
                                  ", which this field needs");
                return std::nullopt;
            }
            return Producer<V>([slot = ref->slot](V& out, const BuildEnv& env) {
                // The slot holds a pointer to a base type, and the cast turns it into the Target
                // the field wants.
                out = env.preview ? V{}
                                  : V(dynamic_cast<Target*>(env.components[static_cast<std::size_t>(slot)]));
            });
        }
    } else if constexpr (IsShared<V>) {
        using Target = std::remove_const_t<typename SharedTarget<V>::Type>;
        if (j.is_null()) return NullValue<V>(at, ctx, rules);
        // The asset is loaded while the file is being checked, so a missing or broken one is
        // reported before anything is built.
        auto loaded = ctx.LoadAsset(typeid(Target), j, at);
        if (!loaded) return std::nullopt;
        const auto cast = CatchAs<Target>(loaded->thrower, loaded->object.get());
        if (!cast) {
            ctx.Error(at, Got(j) + " is a " + loaded->typeName + ", not a " + ctx.TypeName(typeid(Target)));
            return std::nullopt;
        }
        // Noted only after the type check, so a file of the wrong type is not counted as present.
        ctx.NoteAsset(*loaded, rules.publishes);
        // Uses the shared_ptr aliasing constructor: it shares ownership of the loaded object but
        // points at its Target part, whose address may differ.
        return Constant(V(loaded->object, *cast));
    } else if constexpr (IsVector<V>) {
        using Element = typename VectorElement<V>::Type;
        if (!j.is_array()) {
            ctx.Error(at, "expected an array, got " + Got(j));
            return std::nullopt;
        }
        if (rules.nonEmpty && j.empty()) {
            ctx.Error(at, "must not be empty");
            return std::nullopt;
        }
        // NonEmpty is dropped because it concerns the list itself; a NonEmpty list of strings may
        // hold "". The other rules go down, so Required makes a null entry an error and Range
        // bounds each number.
        const FieldRules elementRules{rules.range, false, rules.required, rules.publishes};
        if constexpr (kIsPlain<Element>) {
            V values;
            values.reserve(j.size());
            bool ok = true;
            // Continues past a bad entry: in [1, "a", 2, "b"] for a list of numbers, entries 1 and
            // 3 are both reported.
            for (std::size_t i = 0; i < j.size(); ++i) {
                auto value = ReadPlain<Element>(j[i], JsonPath(at, i), ctx, elementRules);
                if (value)
                    values.push_back(std::move(*value));
                else
                    ok = false;
            }
            if (!ok) return std::nullopt;
            return Constant(std::move(values));
        } else {
            std::vector<Producer<Element>> elements;
            elements.reserve(j.size());
            bool ok = true;
            for (std::size_t i = 0; i < j.size(); ++i) {
                auto element = ReadValue<Element>(j[i], JsonPath(at, i), ctx, elementRules);
                if (element)
                    elements.push_back(std::move(*element));
                else
                    ok = false;
            }
            if (!ok) return std::nullopt;
            return Producer<V>([elements = std::move(elements)](V& out, const BuildEnv& env) {
                // An authored list replaces the old one instead of adding to it. A default of
                // three entries with two authored ends up with two.
                out.clear();
                out.reserve(elements.size());
                for (const auto& element : elements) {
                    // A fresh element each time, so record fields that were left out get the
                    // record's own defaults, not the values of the previous entry.
                    Element value{};
                    element(value, env);
                    out.push_back(std::move(value));
                }
            });
        }
    } else if constexpr (ReadsItself<V>) {
        auto value = V::Read(j, at, ctx, rules);
        if (!value) return std::nullopt;
        return Constant(std::move(*value));
    } else if constexpr (Described<V>) {
        if (!j.is_object()) {
            ctx.Error(at,
                      "expected an object with the fields of " + ctx.TypeName(typeid(V)) + ", got " + Got(j));
            return std::nullopt;
        }
        // Nothing is skipped for a nested record, so each of its keys must be named by its
        // Describe.
        auto producer = ReadDescribed<V>(j, at, ctx, {});
        if (producer && ctx.HasValidators(typeid(V))) {
            // References read empty here: validators judge the authored values, not the built scene.
            V preview{};
            (*producer)(preview, PreviewEnv());
            // Validators report through ctx, so a rise in the count is how a refusal is noticed.
            const auto before = ctx.ErrorCount();
            ctx.RunValidators(typeid(V), &preview, at);
            if (ctx.ErrorCount() != before) return std::nullopt;
        }
        return producer;
    } else {
        static_assert(kAlwaysFalse<V>,
                      "this field type is not one the content loader reads (see Describe.h)");
    }
}

}  // namespace oob
