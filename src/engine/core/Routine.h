#pragma once
// Routines: C++20 coroutines owned by a component.
//
//   Routine blink() { while (true) { co_await seconds(0.5f); ... } }
//   StartCoroutine(blink());
//
// A routine runs at once up to its first wait. Waiting on seconds (scaled game time) or next_frame
// resumes after every Update of a later frame; end_of_frame resumes after the frame is drawn.
// `co_await otherRoutine()` runs the inner routine to its end first. A routine stops when its object
// is deactivated or destroyed, or by StopCoroutine / StopAllCoroutines; one that throws is logged
// and ends.
#include <coroutine>
#include <exception>
#include <utility>

namespace engine {

struct RoutineState;

class Routine {
  public:
    struct promise_type {
        std::coroutine_handle<> continuation; // the routine awaiting this one, if any
        std::exception_ptr error;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct Final {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        Final final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Routine() { reset(); }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;

    bool valid() const { return static_cast<bool>(h_); }
    Handle release() { return std::exchange(h_, {}); }

    // Awaiting a routine runs it to its end inside the awaiting one.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept;
    void await_resume();

  private:
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

enum class WaitKind { None, Seconds, RealSeconds, NextFrame, EndOfFrame };

/// @brief Suspends the running routine with a wait condition.
struct WaitAwaiter {
    WaitKind kind;
    double amount;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) noexcept;
    void await_resume() const noexcept {}
};

/// @brief Waits this many seconds of scaled game time.
inline WaitAwaiter seconds(double s) {
    return {WaitKind::Seconds, s};
}
/// @brief Waits this many seconds of real time (ignores the time scale).
inline WaitAwaiter realtime_seconds(double s) {
    return {WaitKind::RealSeconds, s};
}
/// @brief Waits until after the Updates of the next frame.
inline WaitAwaiter next_frame() {
    return {WaitKind::NextFrame, 0};
}
/// @brief Waits until the end of the current frame, after drawing.
inline WaitAwaiter end_of_frame() {
    return {WaitKind::EndOfFrame, 0};
}

} // namespace engine
