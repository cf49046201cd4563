#include "app/kvn_timer.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <porttime.h>

#include "app/kvn_frame_clock.h"
#include "audio/kvn_audiomanager.h"
#include "foundation/config/kvn_config.h"
#include "foundation/report/kvn_report.h"
#include "foundation/system/kvn_shell_state.h"

static_assert(std::is_same_v<decltype(kvn_timer_tick), PtCallback>, "kvn_timer_tick must be a PortTime callback");

namespace {

std::atomic<kvn_timer*> active_timer{nullptr};

// Held by a tick from before it looks up the active timer until its Notify
// has returned (and by a direct Notify), so that deactivate can wait for the
// tick in progress. Never destroyed: PortTime ticks until the process ends.
std::recursive_mutex& notify_lock() {
    static auto* const lock = new std::recursive_mutex;
    return *lock;
}

// The world as the due test sees it; nothing beyond the ready test is read
// while no frame can be rendered.
kvn_clock_inputs read_clock_inputs(kvn_config& config) {
    kvn_clock_inputs in;
    in.ready_to_render = kvn_is_ready_to_render();
    if (!in.ready_to_render) return in;
    in.frame_rate = config.get(kvn_settings::performance_framerate);
    in.prevent_queue_flood = config.get(kvn_settings::performance_prevent_queue_flood);
    in.now_ms = kvn_audiomanager::clock_ms();
    return in;
}

std::string_view file_name(std::string_view path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

// The timer resolution of this platform is fine enough without a request.
kvn_timer::kvn_timer(kvn_frame_clock& clock, kvn_config& config, std::function<void()> post_frame)
    : clock_(clock), config_(config), post_frame_(std::move(post_frame)) {}

kvn_timer::~kvn_timer() { deactivate(); }

bool kvn_timer::Start(int milliseconds, bool) {
    // A resolution below 1 ms would make the timer thread spin.
    const PtError error = Pt_Start(std::max(milliseconds, 1), kvn_timer_tick, nullptr);
    if (error != ptNoError && error != ptAlreadyStarted)
        throw std::runtime_error("PortTime did not start (error " + std::to_string(error) + ")");
    return true;
}

void kvn_timer::Notify() {
    const std::lock_guard guard(notify_lock());
    try {
        run_due_test();
    } catch (...) {
        log_info_once("S021: General severe fault in: " + std::string(file_name(__FILE__)) + " : " +
                      std::to_string(__LINE__));
    }
}

void kvn_timer::run_due_test() {
    if (!Pt_Started()) Start(1, false);
    if (!clock_.tick(read_clock_inputs(config_))) return;
    post_frame_();
    clock_.note_posted();
}

void kvn_timer::activate() { active_timer.store(this); }

void kvn_timer::deactivate() {
    kvn_timer* self = this;
    active_timer.compare_exchange_strong(self, nullptr);
    // A tick that found this timer before it was cleared finishes first.
    const std::lock_guard wait(notify_lock());
}

void kvn_timer_tick(std::int32_t, void*) {
    if (kvn_shell::is_shutting_down()) return;
    const std::lock_guard guard(notify_lock());
    if (kvn_timer* timer = active_timer.load()) timer->Notify();
}
