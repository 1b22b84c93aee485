// Weak, checked references to scene objects and components. Anything that can outlive its
// target (fields, tween bindings, routine captures) holds a Ref, which reads empty once the target is gone.
#pragma once

#include <memory>

namespace oob {

// Base of everything a Ref can point at: owns the token whose expiry marks destruction.
class Lifetime {
public:
    Lifetime() : _token(std::make_shared<char>(0)) {}
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;
    virtual ~Lifetime() = default;

    bool IsAlive() const { return _token != nullptr; }
    std::weak_ptr<char> Token() const { return _token; }

protected:
    void EndLifetime() { _token.reset(); }

private:
    std::shared_ptr<char> _token;
};

template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : _target(target), _token(target ? target->Token() : std::weak_ptr<char>{}) {}
    template <typename U>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

    T* Get() const { return _token.expired() ? nullptr : _target; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }

private:
    T* _target = nullptr;
    std::weak_ptr<char> _token;
};

}  // namespace oob
