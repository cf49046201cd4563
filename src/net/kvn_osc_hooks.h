// kvn_osc_hooks: what the OSC object calls in subsystems above it or not
// built yet (TUIO, MIDI time code, simulated IO events, master/slave time
// signal, show and keystone loads, track manager, playlist, media cache,
// render size). The application installs the ones it has; a missing hook
// does nothing (a missing query answers 0 or nothing).
//
// Threads: the hooks are called on the GUI thread; install them before the
// OSC object is made.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <ip/IpEndpointName.h>

#include "control/kvn_osc_received_message.h"

class TiXmlElement;

struct kvn_osc_hooks {
    // Dispatch.
    std::function<void(const kvn_osc_received_message&)> tuio_message;
    std::function<void(const std::string& events)> simulate_events;
    std::function<void(const std::vector<std::int32_t>& words)> midi_timecode;
    // True when the time signal was accepted.
    std::function<bool(const kvn_osc_received_message&, std::size_t position, const IpEndpointName& sender,
                       const std::string& message_id)>
        time_signal;
    std::function<void(const std::string& path)> load_showfile;
    std::function<void(const std::string& path)> load_keystone_file;
    // Loads a received "Track" element into the current track.
    std::function<void(TiXmlElement& track)> load_tracks_xml;

    // State updates.
    std::function<void(TiXmlElement& track)> save_current_track_xml;
    std::function<void(const std::string& prefix, std::map<std::string, float>& values)> register_addresses;
    std::function<void(const std::string& prefix, std::map<std::string, float>& values)> publish_play_state;

    // Live sign.
    std::function<std::int64_t()> media_memory_counter;
    std::function<std::pair<int, int>()> render_size;
};

kvn_osc_hooks& osc_hooks();
