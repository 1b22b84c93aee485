// "Is a T a U?" when T is only known at run time (a registered component or asset type) and U only
// where a field is read (Ref<Panel>, std::shared_ptr<DataHolder>). Used by the loader's checks.
#pragma once

#include <optional>

namespace oob {

// A thrown T* is caught by a handler for U* exactly when U is T or an unambiguous public base of T,
// with the pointer adjusted; so the registered type throws and the field's type catches, and neither
// an instance nor a list of base classes is needed.
using Thrower = void (*)(void*);

template <class T>
[[noreturn]] void ThrowAs(void* object) {
    throw static_cast<T*>(object);
}

// The object as a U, or nothing when its type does not derive from U.
template <class U>
std::optional<U*> CatchAs(Thrower thrower, void* object) {
    try {
        thrower(object);
    } catch (U* converted) {
        return converted;
    } catch (...) {
    }
    return std::nullopt;
}

}  // namespace oob
