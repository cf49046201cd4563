/*
 * Joins the threads that receive OSC to the GUI thread that acts on it. Packets and text commands
 * are copied into a queue, and process() empties that queue through the dispatcher before it sends
 * this machine's own traffic for the frame, so what goes out already reflects what came in. The
 * dispatcher calls back into this object for text commands and time signals, which is why a drain
 * can produce further packets. The receive and serial threads start last and end first, because
 * their callbacks use the other members.
 */
#include "net/osc/kvn_osc.h"

#include <cassert>
#include <chrono>

#include <osc/OscException.h>
#include <wx/log.h>

#include "foundation/config/kvn_config.h"
#include "foundation/report/kvn_report.h"
#include "foundation/system/kvn_shell_state.h"
#include "net/osc/kvn_osc_clock_nudge.h"
#include "net/osc/kvn_osc_listener.h"
#include "net/osc/kvn_osc_packet_buffers.h"
#include "net/osc/kvn_osc_pinger.h"
#include "net/osc/kvn_osc_rs232_thread.h"
#include "net/osc/kvn_osc_targets.h"
#include "net/osc/kvn_osc_text_command.h"
#include "net/osc/kvn_oscthread.h"

namespace {

constexpr int universe_showcontrol_port = 7000;

// A steady clock, so setting the system time cannot disturb the gap between drop reports.
std::int64_t osc_object_steady_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

kvn_osc::kvn_osc(kvn_osc_targets& targets, kvn_config& config) : kvn_osc(targets, config, options{}) {}

// Members are built in the order the header declares them, not the order of this list. sender_ and
// sync_ must come before the replies, live sign, updates and dispatcher that use them, and pings_
// before nudge_. The settings are moved into options_ first, so the later initialisers read
// options_.
kvn_osc::kvn_osc(kvn_osc_targets& targets, kvn_config& config, options settings)
    : targets_(targets),
      config_(config),
      options_(std::move(settings)),
      queue_(options_.queue_byte_bound),
      malformed_log_(options_.now_ms),
      replies_(sender_),
      livesign_(sender_, targets, config_, options_.now_ns),
      updates_(sender_, targets),
      dispatcher_(
          sender_, replies_, targets, config_, [this](const std::string& text) { parse_text_command(text); },
          [this](const kvn_osc_received_message& message, std::size_t position, const IpEndpointName& sender) {
              if (sync_.receive(message, position, sender)) frames_since_time_signal_ = 0;
              return true;
          },
          [this](const IpEndpointName& sender) { return is_own_broadcast(sender); }),
      nudge_(options_.frame_timer
                 ? std::make_unique<kvn_osc_clock_nudge>(sync_.node_id(), sync_.peers(), pings_, *options_.frame_timer)
                 : nullptr),
      listener_(std::make_unique<OscListener>(queue_, malformed_log_, nudge_.get())) {
    // report_dropped_packets() calls now_ms without testing it, so it must hold a function from
    // here on.
    if (!options_.now_ms) options_.now_ms = osc_object_steady_ms;
    // The threads start only now because a packet can arrive at once, and its callback needs
    // listener_ and the queue.
    start_receiving();
    start_serial_line();
    load_send_filter();
}

kvn_osc::~kvn_osc() {
    // The threads must go while the members their callbacks use still exist. draining_thread_ is
    // declared after them and read by enqueue_packet(), so leaving this to the default destruction
    // order would destroy it first.
    receive_thread_.reset();
    serial_thread_.reset();
    // Packets still queued go with the queue.
}

void kvn_osc::start_receiving() {
    IpEndpointName endpoint;
    std::string started;
    // The general receive setting wins when both are on; just one endpoint is ever opened.
    if (config_.get(kvn_settings::osc_receive)) {
        const int address = config_.get(kvn_settings::osc_receiving_address);
        // The address is held as a signed int, so one with its top bit set is negative and the
        // cast restores it: -2 becomes 4294967294. -1 is reserved for any address.
        endpoint = IpEndpointName(address == -1 ? IpEndpointName::ANY_ADDRESS : static_cast<std::uint32_t>(address),
                                  config_.get(kvn_settings::osc_receiving_port));
        started = "Started listening osc on port ";
    } else if (config_.get(kvn_settings::osc_receive_universe_showcontrol)) {
        endpoint = IpEndpointName(IpEndpointName::ANY_ADDRESS, universe_showcontrol_port);
        started = "Started listening to UNIVERSE Show Control on port ";
    } else {
        return;
    }
    // If the thread's constructor throws, receive_thread_ stays null: receive_port() then gives
    // nothing, while the serial line and sending carry on.
    try {
        receive_thread_ = std::make_unique<kvn_oscthread>(
            endpoint, [this](const char* data, std::size_t size, const IpEndpointName& sender) {
                listener_->ProcessPacket(data, static_cast<int>(size), sender);
            });
        KVN_INFO(started + std::to_string(receive_thread_->port()));
    } catch (const std::runtime_error& error) {
        KVN_ERROR(std::string("OSC init error: ") + error.what() + " (Port already in use?)");
    } catch (...) {
        KVN_ERROR("severe exception at kvn_osc");
    }
}

void kvn_osc::start_serial_line() {
    const bool wanted = config_.get(kvn_settings::osc_rs232_receive_osc_rs232);
    if (!wanted) return;
    serial_thread_ = std::make_unique<kvn_osc_rs232_thread>(
        config_, [this](const std::string& command) { parse_text_command(command); }, sender_.packet_capacity());
}

void kvn_osc::enqueue_packet(const char* data, std::size_t size, const IpEndpointName& sender) {
    // Only the draining thread reaches drained_own_packets_, so that deque needs no lock. Outside
    // a drain draining_thread_ holds the default id, which equals no running thread, and the
    // packet goes to the bounded queue.
    if (draining_thread_.load() == std::this_thread::get_id()) {
        drained_own_packets_.push_back({std::vector<char>(data, data + size), sender});
        return;
    }
    queue_.push(data, size, sender);
}

bool kvn_osc::is_own_broadcast(const IpEndpointName& sender) {
    // Text commands of this program come from no address.
    if (sender.address == 0 || sender.address == IpEndpointName::ANY_ADDRESS) return false;
    if (!config_.get(kvn_settings::osc_broadcast_timesync)) return false;
    // The dispatcher asks this to avoid replaying simulated events that this machine sent out and
    // heard back.
    return sync_.is_own(sender);
}

void kvn_osc::parse_text_command(const std::string& text) {
    const bool translate_int = config_.get(kvn_settings::osc_rs232_translate_int);
    char* buffer = sender_.thread_packet_buffer();
    const std::size_t size = build_osc_text_command(text, translate_int, buffer, sender_.packet_capacity());
    // The packet is built in the calling thread's own buffer and copied on queueing, so several
    // threads can do this at once. The default endpoint is what is_own_broadcast() recognises as a
    // local command.
    enqueue_packet(buffer, size, IpEndpointName());
}

void kvn_osc::process() {
    assert(kvn_shell::is_gui_thread_or_unrecorded() && "the OSC pump runs on the GUI thread");
    // Counted before the drain, so a time signal taken in this frame leaves 0: from 41 the count
    // goes to 42, the drain resets it, and broadcast() and master_address() both see 0.
    ++frames_since_time_signal_;
    drain_incoming_queue();
    report_dropped_packets();
    sync_.broadcast(frames_since_time_signal_, targets_);
    ping_master();
    // The exception is caught here so that a live sign that does not fit cannot cost the frame its
    // state updates.
    try {
        livesign_.send_livesign([this](const std::string& text) {
            if (serial_thread_ && serial_thread_->is_running()) serial_thread_->write(text);
        });
    } catch (const osc::Exception& error) {
        wxLogDebug("osc exception: %s", error.what());  // a packet size too small for the live sign
    }
    const bool sending = config_.get(kvn_settings::osc_send);
    if (sending) updates_.send_updates(send_filter_);
}

void kvn_osc::ping_master() {
    if (!config_.get(kvn_settings::osc_broadcast_timesync)) return;
    const std::string master = master_address();
    if (master.empty()) return;
    // The pinger fills the same pings_ list from which the clock nudge takes its echo delay. It is
    // kept once made, even if the master falls silent.
    if (!pinger_) pinger_ = std::make_unique<kvn_osc_pinger>(pings_);
    pinger_->step(master);
}

void kvn_osc::drain_incoming_queue() {
    draining_thread_.store(std::this_thread::get_id());
    std::deque<kvn_osc_received_packet> batch = queue_.take_all();
    // Packets that dispatch queues on this thread go to drained_own_packets_, never into the batch
    // being walked, whose iterators they would invalidate. Each round then swaps them in, and the
    // loop ends when a round adds none. Packets from other threads wait for the next frame.
    while (!batch.empty()) {
        for (const kvn_osc_received_packet& packet : batch)
            dispatcher_.dispatch_packet(packet.bytes.data(), packet.bytes.size(), packet.sender);
        batch.clear();
        batch.swap(drained_own_packets_);
    }
    // From here on this thread's packets go to the queue again. The line is reached even after a
    // bad packet, since dispatch_packet() catches what dispatch throws.
    draining_thread_.store(std::thread::id());
}

void kvn_osc::report_dropped_packets() {
    // Drops add up until a report is due. If 5 are reported at 10000 ms and 3 and 4 more follow at
    // 10400 and 10900, both wait, and a frame at 11000 reports 7. The first report has no
    // predecessor and goes out at once.
    unreported_drops_ += queue_.take_dropped_count();
    if (unreported_drops_ == 0) return;
    const std::int64_t now = options_.now_ms();
    if (last_drop_report_ms_ && now - *last_drop_report_ms_ < 1000) return;
    KVN_INFO("IO025: OSC input queue full, dropped " + std::to_string(unreported_drops_) + " packets");
    unreported_drops_ = 0;
    last_drop_report_ms_ = now;
}

void kvn_osc::set_send_filter(const std::string& text) {
    config_.set(kvn_settings::osc_sending_filter_out, text);
    send_filter_.set_text(text);
}

// The stored setting replaces whatever filter was active, and the text is returned so that a
// caller can show it.
std::string kvn_osc::load_send_filter() {
    const std::string text = config_.get(kvn_settings::osc_sending_filter_out);
    send_filter_.set_text(text);
    return text;
}

std::optional<int> kvn_osc::receive_port() const {
    if (!receive_thread_) return std::nullopt;
    return receive_thread_->port();
}

bool kvn_osc::serial_line_running() const { return serial_thread_ && serial_thread_->is_running(); }
