// kvn_osc: the program's OSC object, the one place where OSC enters and
// leaves. It owns the receive thread (when /osc/ receive or
// receive_universe_showcontrol is on), the incoming queue, the dispatcher,
// the senders and replies, and the serial line (when /osc/rs232/
// receive_osc_rs232 is on).
//
// Received packets reach the queue from the receive thread, the serial
// thread, the text input and the dispatcher itself; process(), once per
// frame on the GUI thread, takes everything waiting and dispatches it after
// releasing the queue, so the receivers never wait for dispatch. Packets
// the GUI thread queues during that drain run in the same drain.
//
// Threads: construct, destroy, process and every sending call on the GUI
// thread; enqueue_packet and parse_text_command from any thread.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <ip/IpEndpointName.h>

#include "net/osc/kvn_osc_dispatcher.h"
#include "net/osc/kvn_osc_incoming_queue.h"
#include "net/osc/kvn_osc_livesign.h"
#include "net/osc/kvn_osc_malformed_log.h"
#include "net/osc/kvn_osc_ping_list.h"
#include "net/osc/kvn_osc_replies.h"
#include "net/osc/kvn_osc_send_filter.h"
#include "net/osc/kvn_osc_sender.h"
#include "net/osc/kvn_osc_sync.h"
#include "net/osc/kvn_osc_updates.h"

class kvn_config;
class kvn_osc_clock_nudge;
class kvn_osc_frame_timer;
class kvn_osc_pinger;
class kvn_osc_targets;
class kvn_oscthread;
class kvn_osc_rs232_thread;
class OscListener;

class kvn_osc {
public:
    struct options {
        std::size_t queue_byte_bound = kvn_osc_incoming_queue::default_byte_bound;
        // Steady clocks for the once-a-second reports and the live sign
        // (tests pass their own).
        std::function<std::int64_t()> now_ms;
        std::function<std::int64_t()> now_ns;
        // The frame timer a master's clock nudges move; null: nudges are
        // ignored. It must outlive the object.
        kvn_osc_frame_timer* frame_timer = nullptr;
    };

    // targets: where received messages go and what state updates read;
    // config: the settings store. Both must outlive the object.
    kvn_osc(kvn_osc_targets& targets, kvn_config& config);
    kvn_osc(kvn_osc_targets& targets, kvn_config& config, options settings);
    ~kvn_osc();
    kvn_osc(const kvn_osc&) = delete;
    kvn_osc& operator=(const kvn_osc&) = delete;

    // The per-frame pump (GUI thread).
    void process();

    // Copies a packet into the incoming queue.
    void enqueue_packet(const char* data, std::size_t size, const IpEndpointName& sender);
    // Builds the packet of one text command in the calling thread's buffer
    // and queues it (sender: any address, any port).
    void parse_text_command(const std::string& text);

    // Sending.
    kvn_osc_sender& sender() { return sender_; }
    void request_state_update() { updates_.request_state_update(); }
    void set_send_filter(const std::string& text);
    std::string load_send_filter();
    bool passes_send_filter(const std::string& address) const { return send_filter_.passes(address); }

    // The bound receive port; nothing without a receive thread.
    std::optional<int> receive_port() const;
    bool serial_line_running() const;
    int frames_since_time_signal() const { return frames_since_time_signal_; }

    // Synchronised machines: this machine's master while it was heard in
    // the last 100 frames (else empty), and the clip positions it reports.
    std::string master_address() const { return sync_.master_address(frames_since_time_signal_); }
    kvn_osc_sync& sync() { return sync_; }
    // The echo times to the master.
    kvn_osc_ping_list& pings() { return pings_; }

private:
    void start_receiving();
    // With timesync on: a datagram this machine broadcast itself.
    bool is_own_broadcast(const IpEndpointName& sender);
    void start_serial_line();
    void drain_incoming_queue();
    void report_dropped_packets();
    void ping_master();

    kvn_osc_targets& targets_;
    kvn_config& config_;
    options options_;
    kvn_osc_incoming_queue queue_;
    kvn_osc_malformed_log malformed_log_;
    kvn_osc_sender sender_{config_};
    kvn_osc_sync sync_{sender_, config_};
    kvn_osc_replies replies_;
    kvn_osc_livesign livesign_;
    kvn_osc_send_filter send_filter_;
    kvn_osc_updates updates_;
    kvn_osc_dispatcher dispatcher_;
    kvn_osc_ping_list pings_;
    // Made when this machine first follows a master.
    std::unique_ptr<kvn_osc_pinger> pinger_;
    std::unique_ptr<kvn_osc_clock_nudge> nudge_;
    std::unique_ptr<OscListener> listener_;
    std::unique_ptr<kvn_oscthread> receive_thread_;
    std::unique_ptr<kvn_osc_rs232_thread> serial_thread_;

    // The GUI thread while it drains; its own packets then join the drain.
    std::atomic<std::thread::id> draining_thread_{};
    std::deque<kvn_osc_received_packet> drained_own_packets_;

    int frames_since_time_signal_ = 0;
    std::uint64_t unreported_drops_ = 0;
    std::optional<std::int64_t> last_drop_report_ms_;
};
