// kvn_osc_reply: an OSC reply under construction. The OSC object starts it
// (kvn_osc_replier::begin_reply) with its own leading arguments; a widget's
// osc_append_reply appends what the widget answers; the OSC object then
// finishes and sends it. GUI thread only.
#pragma once
#include <string>

class kvn_osc_reply {
public:
    virtual ~kvn_osc_reply() = default;

    // One 32-bit float argument.
    virtual void append_float(float value) = 0;
    // One OSC string argument, in 8-bit text.
    virtual void append_string(const std::string& text) = 0;
};
