// Timed sequences on C++20 coroutines: a routine that waits for game seconds, real seconds, one
// frame, a scene load or another sequence, and is resumed by the world's scheduler at step (6).
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <utility>

namespace engine {

class World;
class Component;

/// Progress of an asynchronous scene load.
struct AsyncOperation : std::enable_shared_from_this<AsyncOperation> {
    float progress = 0;
    bool isDone = false;
};

struct WaitSeconds {
    float seconds;
};
struct WaitRealSeconds {
    float seconds;
};
struct WaitFrame {};
/// Holds a plain pointer on purpose: g++ 12 may destroy temporaries of a co_await expression
/// twice, which must not touch a reference count. The sequence keeps the operation alive.
struct WaitUntilDone {
    const AsyncOperation* operation;
    explicit WaitUntilDone(const std::shared_ptr<const AsyncOperation>& op) : operation(op.get()) {}
};

class Sequence {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    enum class WaitKind { None, Frame, GameSeconds, RealSeconds, Operation, Child };

    struct promise_type {
        WaitKind wait = WaitKind::None;
        double until = 0;       // game or real clock value to wait for
        std::int64_t frame = 0; // frame in which the wait began: nothing resumes in that frame
        std::shared_ptr<const AsyncOperation> operation;
        std::uint64_t child = 0; // id of the awaited sequence
        World* world = nullptr;  // set by the scheduler before the first resume
        Component* owner = nullptr;
        std::uint64_t id = 0;
        std::exception_ptr error;

        Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        // Never hand control straight to an awaiting parent: the scheduler resumes it, which
        // keeps the stack flat however many sequences finish at once.
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        struct Suspend {
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };
        Suspend await_transform(WaitSeconds w);
        Suspend await_transform(WaitRealSeconds w);
        Suspend await_transform(WaitFrame);
        Suspend await_transform(WaitUntilDone w);

        struct ChildAwait {
            bool finished;
            bool await_ready() const noexcept { return finished; }
            void await_suspend(std::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };
        /// Start the child now under the same owner; resume when it has finished.
        ChildAwait await_transform(Sequence child);
    };

    Sequence() = default;
    explicit Sequence(Handle h) : m_handle(h) {}
    Sequence(Sequence&& o) noexcept : m_handle(std::exchange(o.m_handle, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            if (m_handle) m_handle.destroy();
            m_handle = std::exchange(o.m_handle, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() {
        if (m_handle) m_handle.destroy();
    }

    bool valid() const { return static_cast<bool>(m_handle); }
    /// Gives the coroutine to the scheduler.
    Handle release() { return std::exchange(m_handle, {}); }

private:
    Handle m_handle;
};

/// Identifies a running sequence for stopping it; 0 is none.
using SequenceId = std::uint64_t;

} // namespace engine
