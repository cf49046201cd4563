// Discovery of NDI senders on the network, on a thread of its own that
// starts with the object and waits until the program's start-up is over.
//
// The thread then reads /media/live/ ndi_discovery_extra_ips, starts the
// NDI runtime and its finder (failures leave the list empty), and while it
// runs polls the finder every cycle when /media/live/ ndi_try_receive is
// set: whenever the senders' names differ from the stored list, the list is
// rebuilt as "NDI:" followed by each sender's name, in the finder's order.
//
// Threads: get_sources from any thread (under the discovery lock); stop from
// the owner (the media cache's destruction, or the object's own destructor
// when nobody stopped it), never from the discovery thread.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/kvn_ndi.h"

class kvn_config;

class kvn_ndi_source_discovery_thread_t {
public:
    struct timing {
        std::chrono::milliseconds cycle{500};            // start-up wait and poll interval
        std::chrono::milliseconds shutdown_pause{2000};  // pause after the runtime's shutdown
    };

    // starting_up answers whether the program's start-up is still going on;
    // it is asked from the discovery thread. The store (the NDI settings)
    // outlives the object.
    kvn_ndi_source_discovery_thread_t(kvn_ndi_runtime& runtime, kvn_config& config, std::function<bool()> starting_up,
                                      timing times);
    // Stops discovery the way stop does when nobody has stopped it yet.
    ~kvn_ndi_source_discovery_thread_t();
    kvn_ndi_source_discovery_thread_t(const kvn_ndi_source_discovery_thread_t&) = delete;
    kvn_ndi_source_discovery_thread_t& operator=(const kvn_ndi_source_discovery_thread_t&) = delete;

    // A copy of the "NDI:" source names.
    std::vector<std::string> get_sources() const;

    // Ends the loop, joins the thread (std::system_error when called from the
    // thread itself), shuts the NDI runtime down and then pauses for the
    // shutdown pause. Once stopped, further calls do nothing.
    void stop();

private:
    static void update_sources(kvn_ndi_source_discovery_thread_t* self);
    void discover();
    // Sleeps one cycle; returns early when stop is called. False once stopped.
    bool wait_one_cycle();
    void wait_for_startup();
    void start_finder(const std::string& extra_ips);
    void poll_finder();

    kvn_ndi_runtime& runtime_;
    kvn_config& config_;
    const std::function<bool()> starting_up_;
    const timing times_;
    std::unique_ptr<kvn_ndi_finder> finder_;  // discovery thread only
    std::atomic<bool> running_{true};
    std::vector<std::string> sources_;
    mutable std::mutex discovery_lock_;  // guards sources_
    std::mutex wake_lock_;
    std::condition_variable wake_;
    // Last: the thread starts once every member above exists.
    std::thread thread_;
};

// A discovery object on the system's NDI runtime, waiting for the program's
// start-up to end. The application owns it from before its start-up and
// destroys it (joining the thread) when it exits, while the toolkit still
// runs: the thread logs through it. The runtime and the store outlive it.
std::unique_ptr<kvn_ndi_source_discovery_thread_t> kvn_make_ndi_source_discovery(kvn_ndi_runtime& runtime,
                                                                                 kvn_config& config);
