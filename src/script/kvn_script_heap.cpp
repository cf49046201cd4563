/*
 * Creates and destroys one Duktape heap and ties it to its C++ owner. The constructor hands its
 * own address to the engine as user data, and both the time-out check and of() get back to the
 * object through it. The kvn object sits in the heap stash, where the last-error functions find it
 * from whichever context they are given. arm(), is_past_deadline(), extend_deadline() and disarm()
 * share the deadline state of the running call.
 */
#include "script/kvn_script_heap.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "foundation/report/kvn_report.h"
#include "script/kvn_script_services.h"

namespace {

// The heap stash's entry of the kvn object.
constexpr const char* kvn_object_key = "kvn";

// Pushes the heap's kvn object (undefined before there is one).
void push_kvn_object(duk_context* ctx) {
    duk_push_heap_stash(ctx);
    duk_get_prop_string(ctx, -1, kvn_object_key);
    duk_remove(ctx, -2);
}

void duk_fatal_error_callback(void* /*udata*/, const char* message) {
    debug_printf("*** FATAL ERROR: %s\n", message ? message : "no message");
    std::abort();
}

}  // namespace

// The engine's time-out check (its configuration names it).
extern "C" int kvn_duk_exec_timeout_check(void* udata) {
    return udata && static_cast<kvn_script_heap*>(udata)->is_past_deadline() ? 1 : 0;
}

kvn_script_heap::kvn_script_heap(kvn_script_services& services, std::uint64_t generation)
    : services_(services), generation_(generation) {
    main_ = duk_create_heap(nullptr, nullptr, nullptr, this, duk_fatal_error_callback);
    if (!main_)
        throw std::runtime_error(std::string("S021: General severe fault in: ") + __FILE__ + " " +
                                 std::to_string(__LINE__));
}

kvn_script_heap::~kvn_script_heap() { duk_destroy_heap(main_); }

kvn_script_heap& kvn_script_heap::of(duk_context* ctx) {
    duk_memory_functions functions{};
    duk_get_memory_functions(ctx, &functions);
    return *static_cast<kvn_script_heap*>(functions.udata);
}

// The stash entry gets a duplicate, so the object stays on top of the main stack for the caller.
void kvn_script_heap::keep_kvn_object() {
    duk_push_heap_stash(main_);
    duk_dup(main_, -2);
    duk_put_prop_string(main_, -2, kvn_object_key);
    duk_pop(main_);
}

void kvn_script_heap::set_last_error(duk_context* ctx, const std::string& text) {
    push_kvn_object(ctx);
    if (duk_is_object(ctx, -1)) {
        duk_push_lstring(ctx, text.data(), text.size());
        duk_put_prop_string(ctx, -2, "javascript_last_error");
    }
    duk_pop(ctx);
}

std::string kvn_script_heap::last_error(duk_context* ctx) {
    std::string text;
    push_kvn_object(ctx);
    if (duk_is_object(ctx, -1)) {
        duk_get_prop_string(ctx, -1, "javascript_last_error");
        duk_size_t length = 0;
        // Copied before the pops, since the bytes belong to the engine. A value that is not a
        // string yields null and leaves text empty.
        if (const char* bytes = duk_get_lstring(ctx, -1, &length)) text.assign(bytes, length);
        duk_pop(ctx);
    }
    duk_pop(ctx);
    return text;
}

// Armed at 1000, the deadline is 1500: a check at 1500 passes, one at 1501 expires. The result
// then sticks until disarm(), so a script that catches the error is stopped again.
bool kvn_script_heap::is_past_deadline() {
    if (!armed_) return false;
    if (!expired_ && services_.monotonic_ms() > deadline_ms_) expired_ = true;
    return expired_;
}

// An expired call cannot be revived by a later extension.
void kvn_script_heap::extend_deadline(std::int64_t ms) {
    if (armed_ && !expired_ && ms > 0) deadline_ms_ += ms;
}

void kvn_script_heap::arm() {
    armed_ = true;
    expired_ = false;
    deadline_ms_ = services_.monotonic_ms() + time_limit_ms;
}

void kvn_script_heap::disarm() {
    armed_ = false;
    expired_ = false;
}
