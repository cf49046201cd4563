// kvn_osc_sync: this machine in a synchronised show (/osc/broadcast/
// timesync). Until it hears a master it broadcasts a time signal every
// frame; a time signal from a lower address makes that machine its master
// (kvn_osc_peers): it stops broadcasting, takes the master's frame rate
// (1..240 only, from the master only) and queues the master's clip
// positions (kvn_osc_clip_sync), which clips ask for with
// /osc/broadcast/ synchronize_clips on. With that setting on, a leading
// machine reports the position, speed and step of every clip on its layers.
//
// Peers are told apart by the address this machine reaches them from: the
// /osc/receiving/ address when set, else the system's choice of local
// address for the peer. The node id (host name, process id, start time)
// tells this process's own time signals apart.
//
// Threads: GUI thread, except clip_position and remove_clip (any thread,
// under the table's lock) and master_address.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <ip/IpEndpointName.h>

#include "net/osc/kvn_osc_clip_source.h"
#include "net/osc/kvn_osc_clip_sync.h"
#include "net/osc/kvn_osc_peers.h"

class kvn_osc_received_message;
class kvn_config;
class kvn_osc_sender;

class kvn_osc_sync {
public:
    static constexpr float lowest_frame_rate = 1.0f;
    static constexpr float highest_frame_rate = 240.0f;
    // Clip records a slave keeps at most.
    static constexpr std::size_t max_clip_records = 1024;

    // The sender and the store outlive the object.
    kvn_osc_sync(kvn_osc_sender& sender, kvn_config& config);

    // A "/kvn/broadcast" message from sender; true when it counts as a
    // sign of life of the master (the caller then restarts its count of
    // silent frames).
    bool receive(const kvn_osc_received_message& message, std::size_t position, const IpEndpointName& sender);
    // Once per frame: the time signal, while timesync is on and this
    // machine follows no master, with the clips of source.
    bool broadcast(int frames_since_time_signal, kvn_osc_clip_source& source);
    // The reports of the clips that have media on the layers of source's
    // tracks, at frame_rate; none while synchronize_clips is off. The
    // tracks and layers per track are taken at the first call that finds
    // tracks and kept: tracks added later are not reported.
    std::vector<kvn_osc_clip_sync::report> collect_clips(kvn_osc_clip_source& source, float frame_rate);
    // The fraction of the media one output frame advances at speed 1; 0
    // for media without frames or a frame duration.
    static double clip_step(float frame_duration_ms, unsigned frame_count, float frame_rate);
    // The rate a time signal carries for the configured frame rate: kept
    // within 1..240, as the frame clock keeps it.
    static float signal_frame_rate(int configured);

    // -33 while clips are not synchronised or none is queued for address.
    double clip_position(const std::string& address);
    void remove_clip(const std::string& address) { clips_.remove(address); }

    std::string master_address(int frames_since_time_signal) const {
        return peers_.master_address(frames_since_time_signal);
    }
    bool follows_master() const { return !peers_.master().empty(); }
    // True for a datagram this machine sent itself.
    bool is_own(const IpEndpointName& sender);
    const std::string& node_id() const { return node_id_; }
    kvn_osc_peers& peers() { return peers_; }
    kvn_osc_clip_sync& clips() { return clips_; }

    static std::string make_node_id();

private:
    int classify(const IpEndpointName& sender);

    kvn_osc_sender& sender_;
    kvn_config& config_;
    std::string node_id_ = make_node_id();
    kvn_osc_peers peers_;
    kvn_osc_clip_sync clips_;
    bool left_out_logged_ = false;
    int reported_tracks_ = 0;
    int reported_layers_ = 0;
};
