// kvn_osc_targets: what the OSC object needs from the program above it: the
// destinations of received messages (widget addresses, TUIO, simulated IO
// events, MIDI time code, show, keystone and track loads) and the state it
// sends (the current track, the values of the addresses, the media memory counter and the render size), and the clips
// a master reports to its slaves (kvn_osc_clip_source). The composition
// implements it and hands it to the OSC object, which keeps the reference
// for its life.
//
// Threads: every call on the GUI thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <ip/IpEndpointName.h>

#include "control/kvn_osc_received_message.h"
#include "net/osc/kvn_osc_clip_source.h"

class TiXmlElement;

// What became of a message sent to a widget address.
enum class kvn_osc_address_delivery {
    unresolved,  // the address names nothing
    taken,       // the addressed object took the message
    refused,     // the address names an object that did not take it
};

class kvn_osc_targets : public kvn_osc_clip_source {
public:
    virtual ~kvn_osc_targets() = default;

    // Dispatch.
    // Resolves the message's address and hands it the message; message_id is
    // the "MSGID<number>" the message began with, else empty.
    virtual kvn_osc_address_delivery deliver_to_address(const kvn_osc_received_message& message,
                                                        const std::string& message_id) = 0;
    virtual void tuio_message(const kvn_osc_received_message& message) = 0;
    virtual void simulate_events(const std::string& events) = 0;
    virtual void midi_timecode(const std::vector<std::int32_t>& words) = 0;
    // A show, set or show list by path that a peer asked for; sender: its
    // address and port ("127.0.0.1:9000").
    virtual void load_showfile(const std::string& path, const std::string& sender) = 0;
    virtual void load_keystone_file(const std::string& path) = 0;
    // Loads a received "Track" element into the current track.
    virtual void load_tracks_xml(TiXmlElement& track) = 0;

    // State updates.
    // Fills track with the current track's state; false when there is no
    // track state to send.
    virtual bool save_current_track_xml(TiXmlElement& track) = 0;
    virtual void register_addresses(const std::string& prefix, std::map<std::string, float>& values) = 0;
    virtual void publish_play_state(const std::string& prefix, std::map<std::string, float>& values) = 0;

    // Live sign.
    virtual std::int64_t media_memory_counter() = 0;
    // Width and height; 0 and 0 without a render size.
    virtual std::pair<int, int> render_size() = 0;
};
