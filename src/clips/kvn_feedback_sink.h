// kvn_feedback_sink: a control-input receiver that can move its controls
// back to a value, such as the motorized faders of a MIDI desk. A layer
// hands it the remote-control address of a slider with the slider's value;
// the receiver sends the value out through every mapping whose target is
// that address, and does nothing for an address it has no mapping for.
//
// GUI thread only.
#pragma once
#include <string>

class kvn_feedback_sink {
public:
    virtual ~kvn_feedback_sink() = default;
    // address: lower case, the track and layer numbers of one digit given
    // as "active".
    virtual void send_feedback(const std::string& address, float value) = 0;
};
