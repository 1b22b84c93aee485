// A multicast callback: handlers run synchronously in the order they were added.
// Gameplay components raise and subscribe to these; adding or removing during a raise is safe.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace oob {

using EventHandle = std::uint64_t;

template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    EventHandle Add(Handler handler) {
        EventHandle handle = ++_lastHandle;
        _entries.push_back({handle, std::move(handler)});
        return handle;
    }

    // Removing a handler that has not yet run in the current raise keeps it from running.
    void Remove(EventHandle handle) {
        for (auto& entry : _entries) {
            if (entry.handle == handle) {
                entry.handle = 0;
                _dirty = true;
            }
        }
        if (_raising == 0) Compact();
    }

    // Handlers added during a raise run from the next raise on.
    void Raise(Args... args) {
        ++_raising;
        const std::size_t count = _entries.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (_entries[i].handle == 0) continue;
            // Copy: the handler may add handlers and so move the vector.
            Handler handler = _entries[i].handler;
            handler(args...);
        }
        if (--_raising == 0) Compact();
    }

    std::size_t HandlerCount() const {
        std::size_t count = 0;
        for (const auto& entry : _entries) count += entry.handle != 0;
        return count;
    }
    bool HasHandlers() const { return HandlerCount() > 0; }

private:
    struct Entry {
        EventHandle handle;
        Handler handler;
    };

    void Compact() {
        if (!_dirty) return;
        std::erase_if(_entries, [](const Entry& e) { return e.handle == 0; });
        _dirty = false;
    }

    std::vector<Entry> _entries;
    EventHandle _lastHandle = 0;
    int _raising = 0;
    bool _dirty = false;
};

}  // namespace oob
