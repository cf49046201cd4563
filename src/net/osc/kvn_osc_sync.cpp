/*
 * Runs both directions of the show's synchronisation. An incoming message goes through receive,
 * which classifies its sender, then puts the master's frame rate into the settings and its clip
 * records into clips_. In the other direction, broadcast builds a time signal from the settings,
 * the frame clock and the clips of a source, and hands it to the sender. The two meet in peers_:
 * receive takes only what comes from the master named there, and broadcast stays quiet while it
 * names one.
 */
#include "net/osc/kvn_osc_sync.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>

#include <ip/UdpSocket.h>

#include "foundation/config/kvn_config.h"
#include "foundation/report/kvn_report.h"
#include "foundation/system/kvn_shell_state.h"
#include "net/osc/kvn_osc_packet_buffers.h"
#include "net/osc/kvn_osc_sender.h"
#include "net/osc/kvn_osc_time_signal.h"

namespace {

// The address this machine reaches peer from.
std::uint32_t sync_local_address_for(kvn_config& config, std::uint32_t peer) {
    const int receiving = config.get(kvn_settings::osc_receiving_address);
    if (receiving != -1) return static_cast<std::uint32_t>(receiving);
    try {
        // Asks the system which local endpoint it would use towards peer. The socket lives only
        // for this question, and no datagram goes out.
        UdpSocket socket;
        return socket.LocalEndpointFor(IpEndpointName(peer, 7)).address;
    } catch (const std::runtime_error& error) {
        report_peer_error(std::string("OSC broadcast: no local address for ") + kvn_osc_peers::dotted(peer) + ": " +
                          error.what());
        return 0;
    }
}

}  // namespace

kvn_osc_sync::kvn_osc_sync(kvn_osc_sender& sender, kvn_config& config) : sender_(sender), config_(config) {}

std::string kvn_osc_sync::make_node_id() {
    // The zero fill and the size less one keep the name terminated even when it is cut short. If
    // the call fails the host part stays empty, and the process id and the time still make up the
    // id.
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
    const auto started =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    return std::string(host) + "-" + std::to_string(::getpid()) + "-" + std::to_string(started);
}

int kvn_osc_sync::classify(const IpEndpointName& sender) {
    return peers_.classify(sender.address,
                           [this](std::uint32_t peer) { return sync_local_address_for(config_, peer); });
}

bool kvn_osc_sync::is_own(const IpEndpointName& sender) { return classify(sender) == 0; }

bool kvn_osc_sync::receive(const kvn_osc_received_message& message, std::size_t position,
                           const IpEndpointName& sender) {
    if (!config_.get(kvn_settings::osc_broadcast_timesync)) return false;
    const int sign = classify(sender);
    if (sign < 0) return false;
    kvn_osc_time_signal signal;
    const kvn_osc_time_signal::reading read = kvn_osc_time_signal::read(message, position, signal);
    if (!read.is_time_signal) return true;
    // A signal carrying this object's own node id returns false, so hearing itself does not pass
    // for a sign of life of the master.
    if (signal.node_id == node_id_) return false;
    // Only the master's time signal sets the pace and the clips.
    if (sign == 0 || peers_.master_number() != sender.address) return true;
    if (read.frame_rate) {
        const float rate = *read.frame_rate;
        // NaN fails both comparisons and is refused too. The setting is an integer, so the cast
        // drops the fraction: 59.94 is stored as 59.
        if (rate >= lowest_frame_rate && rate <= highest_frame_rate) {
            config_.set_int("/performance/", "framerate", static_cast<int>(rate));
        } else {
            report_peer_error("OSC broadcast: refused frame rate " + std::to_string(rate) + " from " +
                              kvn_osc_peers::dotted(sender.address));
        }
    }
    // Arrays of different lengths cannot be paired into records, so the clips held so far are
    // cleared as well. The frame rate has already been applied, and the message still counts as a
    // sign of life.
    if (!read.arrays_agree) {
        clips_.clear();
        KVN_INFO("Malformed io sync packet");
        return true;
    }
    clips_.receive(signal.clips, max_clip_records);
    return true;
}

double kvn_osc_sync::clip_step(float frame_duration_ms, unsigned frame_count, float frame_rate) {
    // The negated comparisons also catch NaN. With 40 ms per media frame, 100 frames and 50 output
    // frames per second, 1000 / 40 / 50 gives 0.5 media frames per output frame, and 0.5 / 100
    // gives a step of 0.005.
    if (!(frame_duration_ms > 0.0f) || frame_count == 0 || !(frame_rate > 0.0f)) return 0.0;
    const float frames_per_output_frame = 1000.0f / frame_duration_ms / frame_rate;
    return static_cast<double>(frames_per_output_frame) * (1.0 / static_cast<double>(frame_count));
}

std::vector<kvn_osc_clip_sync::report> kvn_osc_sync::collect_clips(kvn_osc_clip_source& source, float frame_rate) {
    std::vector<kvn_osc_clip_sync::report> reports;
    if (!config_.get(kvn_settings::osc_broadcast_synchronize_clips)) return reports;
    // Zero means the counts are not taken yet, so a source without tracks is asked again at the
    // next call. The layer count is fixed together with the track count, even when it is 0.
    if (reported_tracks_ == 0) {
        reported_tracks_ = std::max(source.clip_sync_track_count(), 0);
        reported_layers_ = reported_tracks_ > 0 ? std::max(source.clip_sync_layer_count(), 0) : 0;
    }
    for (int track = 1; track <= reported_tracks_; ++track) {
        for (int layer = 1; layer <= reported_layers_; ++layer) {
            const std::optional<kvn_osc_clip_state> clip = source.clip_state(track, layer);
            if (!clip) continue;
            reports.push_back(
                {"/kvn/track/" + std::to_string(track) + "/layer/" + std::to_string(layer) + "/clip/position",
                 clip->position, clip->speed, clip_step(clip->frame_duration_ms, clip->frame_count, frame_rate)});
        }
    }
    return reports;
}

float kvn_osc_sync::signal_frame_rate(int configured) {
    // A configured 0 becomes 1 and 500 becomes 240, so the division by the rate in broadcast never
    // meets zero.
    return std::clamp(static_cast<float>(configured), lowest_frame_rate, highest_frame_rate);
}

bool kvn_osc_sync::broadcast(int frames_since_time_signal, kvn_osc_clip_source& source) {
    if (!config_.get(kvn_settings::osc_broadcast_timesync) || follows_master()) return false;
    const int rate = config_.get(kvn_settings::performance_framerate);
    kvn_osc_time_signal signal;
    const float frame_rate = signal_frame_rate(rate);
    if (frame_rate != static_cast<float>(rate))
        log_info_once("OSC broadcast: the frame rate " + std::to_string(rate) + " is outside 1..240, sent as " +
                      std::to_string(static_cast<int>(frame_rate)));
    const std::int64_t clock = kvn_frame_clock_ms();
    signal.next_frame_ms = static_cast<std::int64_t>(static_cast<float>(clock) + 1000.0f / frame_rate);
    signal.node_id = node_id_;
    signal.frame_rate = frame_rate;
    signal.frame_counter = kvn_shell::frame_counter();
    signal.master_address = master_address(frames_since_time_signal);
    signal.clips = collect_clips(source, frame_rate);
    const kvn_osc_time_signal::written written =
        signal.write(sender_.thread_packet_buffer(), sender_.packet_capacity(), static_cast<std::uint64_t>(clock));
    if (written.left_out > 0 && !left_out_logged_) {
        left_out_logged_ = true;
        KVN_INFO("OSC broadcast: " + std::to_string(written.left_out) +
                 " clips left out of the time signal, the packet is too small");
    }
    if (written.size == 0) return false;
    // The signal lies in the calling thread's shared packet buffer, so no other packet may be
    // built on this thread between write and this send.
    sender_.send_broadcast(sender_.thread_packet_buffer(), written.size);
    return true;
}

double kvn_osc_sync::clip_position(const std::string& address) {
    if (!config_.get(kvn_settings::osc_broadcast_synchronize_clips)) return kvn_osc_clip_sync::no_position;
    return clips_.position(address);
}
