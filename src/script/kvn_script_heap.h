// kvn_script_heap: one heap of the script engine with its main context,
// the program's services that native functions reach through it, its
// generation (every re-creation of the engine makes a heap of the next
// generation) and the time-out of script calls: a call armed with
// run_limited is stopped by the engine once it runs past time_limit_ms of
// the services' monotonic clock, as a script error (RangeError "execution
// timeout"); the time a native function waits on purpose does not count.
//
// GUI thread only.
#pragma once
#include <duktape.h>

#include <cstdint>
#include <string>

class kvn_script_services;

class kvn_script_heap {
public:
    static constexpr std::int64_t time_limit_ms = 500;

    kvn_script_heap(kvn_script_services& services, std::uint64_t generation);
    ~kvn_script_heap();
    kvn_script_heap(const kvn_script_heap&) = delete;
    kvn_script_heap& operator=(const kvn_script_heap&) = delete;

    duk_context* main() const { return main_; }
    kvn_script_services& services() const { return services_; }
    std::uint64_t generation() const { return generation_; }

    // The heap a context of it belongs to.
    static kvn_script_heap& of(duk_context* ctx);

    // Keeps the object on top of the main context's stack as the heap's kvn
    // object (what a script names kvn may be another thing of its own).
    void keep_kvn_object();
    // kvn.javascript_last_error of the heap's kvn object, from any context
    // of the heap: set to text, and read ("" before there is a kvn object).
    static void set_last_error(duk_context* ctx, const std::string& text);
    static std::string last_error(duk_context* ctx);

    // Runs call(ctx) (a protected engine call that returns DUK_EXEC_...)
    // with the time-out armed; true when it ran past the limit.
    template <class Call>
    duk_int_t run_limited(Call&& call, bool& timed_out);

    // The engine's check, many times a second while a script runs.
    bool is_past_deadline();
    // Moves the running call's deadline by ms: the time a native function
    // waited on purpose (a projector's answer) is not the script's.
    void extend_deadline(std::int64_t ms);

private:
    kvn_script_services& services_;
    std::uint64_t generation_;
    duk_context* main_ = nullptr;
    bool armed_ = false;
    bool expired_ = false;
    std::int64_t deadline_ms_ = 0;
    void arm();
    void disarm();
};

template <class Call>
duk_int_t kvn_script_heap::run_limited(Call&& call, bool& timed_out) {
    // A call from inside a running script (a handler that plays a cue)
    // keeps the outer call's deadline.
    const bool outer = !armed_;
    if (outer) arm();
    const duk_int_t result = call();
    timed_out = expired_;
    if (outer) disarm();
    return result;
}
