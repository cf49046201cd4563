/*
 * Runs one worker thread through a fixed course: wait for start-up to end, start the runtime and
 * finder, then poll once per cycle until stopped. Names leave the worker through a list guarded by
 * one lock and handed out as copies; a second lock and a condition variable serve to wake the
 * worker early.
 */
#include "startup/kvn_ndi_source_discovery_thread_t.h"

#include <exception>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/report/kvn_crash_dumps.h"
#include "foundation/report/kvn_report.h"
#include "startup/kvn_startup_flag.h"

kvn_ndi_source_discovery_thread_t::kvn_ndi_source_discovery_thread_t(kvn_ndi_runtime& runtime, kvn_config& config,
                                                                     std::function<bool()> starting_up, timing times)
    : runtime_(runtime),
      config_(config),
      starting_up_(std::move(starting_up)),
      times_(times),
      thread_(update_sources, this) {}

kvn_ndi_source_discovery_thread_t::~kvn_ndi_source_discovery_thread_t() {
    if (!thread_.joinable()) return;
    if (thread_.get_id() == std::this_thread::get_id()) {
        // Destroyed by its own thread: nothing can join it any more.
        running_ = false;
        thread_.detach();
        return;
    }
    stop();
}

std::vector<std::string> kvn_ndi_source_discovery_thread_t::get_sources() const {
    std::lock_guard guard(discovery_lock_);
    return sources_;
}

void kvn_ndi_source_discovery_thread_t::stop() {
    if (!thread_.joinable()) return;  // stopped before
    {
        std::lock_guard guard(wake_lock_);
        // Changed under the wake lock so that it cannot fall between the worker's check of the
        // flag and its going to sleep; the notification would then be missed and the worker would
        // sleep a full cycle.
        running_ = false;
    }
    wake_.notify_all();
    thread_.join();
    // Comes after the join, when the worker can no longer call into the runtime.
    runtime_.shutdown();
    std::this_thread::sleep_for(times_.shutdown_pause);
}

bool kvn_ndi_source_discovery_thread_t::wait_one_cycle() {
    std::unique_lock guard(wake_lock_);
    // wait_for returns the predicate's value: false after a full cycle while running, true once
    // stopped. The negation turns that into "carry on".
    return !wake_.wait_for(guard, times_.cycle, [this] { return !running_.load(); });
}

void kvn_ndi_source_discovery_thread_t::wait_for_startup() {
    // A program that ends during its start-up stops the thread here too.
    while (running_ && starting_up_()) wait_one_cycle();
}

void kvn_ndi_source_discovery_thread_t::start_finder(const std::string& extra_ips) {
    // Discovery carries on with an empty list when NDI cannot be started.
    try {
        runtime_.initialize();
    } catch (const std::exception& error) {
        log_info_once(error.what());
    }
    try {
        // Tried even when initialize failed. If this fails too, finder_ stays null and each poll
        // returns at once.
        finder_ = runtime_.create_finder({true, std::string(), extra_ips});
    } catch (const std::exception& error) {
        log_info_once(error.what());
    }
}

void kvn_ndi_source_discovery_thread_t::poll_finder() {
    // Held during the finder's query as well, so get_sources can wait for a poll to end.
    std::lock_guard guard(discovery_lock_);
    if (!finder_) return;
    std::vector<std::string> listed;
    for (const std::string& name : finder_->current_sources()) listed.push_back("NDI:" + name);
    // Order counts: the same names listed in another order replace the stored list.
    if (listed == sources_) return;
    debug_printf("Network sources (%u found)\n", static_cast<unsigned>(listed.size()));
    sources_ = std::move(listed);
}

void kvn_ndi_source_discovery_thread_t::update_sources(kvn_ndi_source_discovery_thread_t* self) {
    install_se_translator();
    set_thread_name("kvn_ndi_source_discovery_thread_t::update_sources");
    // The thread's boundary: a fault ends discovery with a note, never the
    // process.
    try {
        self->discover();
    } catch (const std::exception& error) {
        KVN_INFO(std::string("NDI source discovery stopped: ") + error.what());
    }
}

void kvn_ndi_source_discovery_thread_t::discover() {
    wait_for_startup();
    if (!running_) return;
    // Read once, so a later change of the extra addresses does not reach this finder, while the
    // receive switch below is asked again every cycle. Switching it off keeps the last list.
    start_finder(config_.get(kvn_settings::media_live_ndi_discovery_extra_ips));
    // The first poll comes at once, without waiting a cycle.
    do {
        if (config_.get(kvn_settings::media_live_ndi_try_receive)) poll_finder();
    } while (wait_one_cycle());
    // Released on this thread, so that the finder is gone before stop joins and shuts the runtime
    // down.
    finder_.reset();
}

std::unique_ptr<kvn_ndi_source_discovery_thread_t> kvn_make_ndi_source_discovery(kvn_ndi_runtime& runtime,
                                                                                 kvn_config& config) {
    return std::make_unique<kvn_ndi_source_discovery_thread_t>(runtime, config, is_starting_up,
                                                               kvn_ndi_source_discovery_thread_t::timing{});
}
