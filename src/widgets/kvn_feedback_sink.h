// kvn_feedback_sink: a control-input receiver that can move its controls
// back to a value, such as the motorized faders of a MIDI desk. A widget
// whose value changes while "/io/midi/" "send_to_motorfader" is on (a
// layer's sliders) hands it the widget's remote-control address with the
// value; the receiver sends the value out through the key pair of the
// mapping line loaded last that targets that address, and does nothing for
// an address it has no mapping for. The composition implements it.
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
