// Timed routines: C++20 coroutines owned by a component and resumed by the frame loop.
// Write `Routine Tick() { co_await WaitSeconds(1); ... }` and start it with Component::StartRoutine.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

namespace oob {

class Routines;
class Component;

class Routine {
public:
    struct promise_type {
        enum class Wake { Now, GameTime, RealTime, Frame };
        Routines* scheduler = nullptr;
        Wake wake = Wake::Now;
        double until = 0;
        long frame = 0;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        // Nothing may throw through the frame loop.
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (_handle) _handle.destroy();
            _handle = std::exchange(other._handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (_handle) _handle.destroy();
    }

    Handle Release() { return std::exchange(_handle, {}); }

private:
    explicit Routine(Handle handle) : _handle(handle) {}
    Handle _handle;
};

using RoutineHandle = std::uint64_t;

// Awaitables. Every wait suspends until at least the next routine pass.
struct WaitSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) const;
    void await_resume() const noexcept {}
};

struct WaitRealSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) const;
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) const;
    void await_resume() const noexcept {}
};

// The scheduler of one scene: started routines in start order, resumed when their wait is over.
class Routines {
public:
    explicit Routines(const struct Time& time) : _time(time) {}
    ~Routines();
    Routines(const Routines&) = delete;
    Routines& operator=(const Routines&) = delete;

    // Runs the routine at once up to its first wait.
    RoutineHandle Start(Component* owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAll(const Component* owner);
    // Resumes every routine whose wait is over; routines started during the pass wait for the next.
    void Step();
    std::size_t RunningCount() const;
    // When the routine's current wait ends, in game or real seconds by the wait's kind; none when it
    // is not running or waits for a frame. Lets an owner show its timer to the step hash.
    std::optional<double> WaitEnd(RoutineHandle handle) const;

    const Time& GetTime() const { return _time; }

private:
    struct Entry {
        RoutineHandle id;
        const Component* owner;
        Routine::Handle handle;
        bool stopped;
    };
    void Resume(std::size_t index);
    void Cleanup();

    const Time& _time;
    std::vector<Entry> _entries;
    RoutineHandle _lastId = 0;
    int _stepping = 0;
};

}  // namespace oob
