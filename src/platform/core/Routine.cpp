/*
 * Runs coroutines in start order and resumes each when its wait is over. An awaitable's
 * await_suspend writes the wake kind, the deadline and the current frame number into the
 * coroutine's promise, and Step reads them there to decide what is due. Stopping only marks an
 * entry; Cleanup later destroys marked and finished coroutines together, so list positions hold
 * still while routines start or stop one another.
 */
#include "platform/core/Routine.h"

#include "platform/core/Time.h"

#include <algorithm>

namespace oob {

void WaitSeconds::await_suspend(Routine::Handle handle) const {
    auto& promise = handle.promise();
    promise.wake = Routine::promise_type::Wake::GameTime;
    // The deadline is absolute: waiting 1.5 seconds at game time 4.0 stores 5.5.
    promise.until = promise.scheduler->GetTime().gameTime + seconds;
    promise.frame = promise.scheduler->GetTime().frameCount;
}

void WaitRealSeconds::await_suspend(Routine::Handle handle) const {
    auto& promise = handle.promise();
    promise.wake = Routine::promise_type::Wake::RealTime;
    promise.until = promise.scheduler->GetTime().realTime + seconds;
    promise.frame = promise.scheduler->GetTime().frameCount;
}

void NextFrame::await_suspend(Routine::Handle handle) const {
    auto& promise = handle.promise();
    promise.wake = Routine::promise_type::Wake::Frame;
    promise.frame = promise.scheduler->GetTime().frameCount;
}

Routines::~Routines() {
    // Finished coroutines stay suspended at their end, so they too need an explicit destroy.
    for (auto& entry : _entries) entry.handle.destroy();
}

RoutineHandle Routines::Start(Component* owner, Routine routine) {
    Routine::Handle handle = routine.Release();
    if (!handle) return 0;
    handle.promise().scheduler = this;
    const RoutineHandle id = ++_lastId;
    // Must be in the list before the first resume, so that the routine's own first stretch can
    // already be stopped by owner.
    _entries.push_back({id, owner, handle, false});
    Resume(_entries.size() - 1);
    if (_stepping == 0) Cleanup();
    return id;
}

void Routines::Resume(std::size_t index) {
    Routine::Handle handle = _entries[index].handle;
    // While this is above zero, Start and Stop leave Cleanup alone: erasing would shift the
    // indices Step walks by and could destroy a coroutine that is still executing.
    ++_stepping;
    handle.resume();  // may start or stop routines, so _entries may move
    --_stepping;
}

void Routines::Stop(RoutineHandle handle) {
    for (auto& entry : _entries) {
        // A routine that stops itself runs on to its next suspension and is not resumed after
        // that.
        if (entry.id == handle) entry.stopped = true;
    }
    if (_stepping == 0) Cleanup();
}

void Routines::StopAll(const Component* owner) {
    for (auto& entry : _entries) {
        if (entry.owner == owner) entry.stopped = true;
    }
    if (_stepping == 0) Cleanup();
}

void Routines::Step() {
    using Wake = Routine::promise_type::Wake;
    const std::size_t count = _entries.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Entry& entry = _entries[i];
        if (entry.stopped || entry.handle.done()) continue;
        const auto& promise = entry.handle.promise();
        bool due = false;
        // A routine never resumes in the frame in which it went to sleep.
        const bool laterFrame = _time.frameCount > promise.frame;
        switch (promise.wake) {
            case Wake::Now: due = true; break;
            case Wake::Frame: due = laterFrame; break;
            // The 1e-9 absorbs rounding in summed frame times: a deadline of 3.0 is met at
            // 2.9999999995.
            case Wake::GameTime: due = laterFrame && _time.gameTime + 1e-9 >= promise.until; break;
            case Wake::RealTime: due = laterFrame && _time.realTime + 1e-9 >= promise.until; break;
        }
        if (due) Resume(i);
    }
    Cleanup();
}

void Routines::Cleanup() {
    std::erase_if(_entries, [](Entry& entry) {
        if (!entry.stopped && !entry.handle.done()) return false;
        entry.handle.destroy();
        return true;
    });
}

std::size_t Routines::RunningCount() const {
    return static_cast<std::size_t>(std::count_if(_entries.begin(), _entries.end(), [](const Entry& e) {
        return !e.stopped && !e.handle.done();
    }));
}

std::optional<double> Routines::WaitEnd(RoutineHandle handle) const {
    using Wake = Routine::promise_type::Wake;
    for (const Entry& entry : _entries) {
        if (entry.id != handle || entry.stopped || entry.handle.done()) continue;
        const auto& promise = entry.handle.promise();
        if (promise.wake == Wake::GameTime || promise.wake == Wake::RealTime) return promise.until;
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace oob
