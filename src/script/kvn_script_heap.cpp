#include "script/kvn_script_heap.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "foundation/report/kvn_report.h"
#include "script/kvn_script_services.h"

namespace {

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

bool kvn_script_heap::is_past_deadline() {
    if (!armed_) return false;
    if (!expired_ && services_.monotonic_ms() > deadline_ms_) expired_ = true;
    return expired_;
}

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
