// kvn_osc_replier: the reply side of the OSC object, as widgets answering
// an "info" query use it. A widget finds it on the message it answers
// (kvn_osc_received_message::replier): the OSC object that received the
// message hands its own.
//
// Threads: GUI thread only (the OSC dispatch runs there).
#pragma once
#include <string>

#include "control/kvn_osc_received_message.h"
#include "control/kvn_osc_reply.h"

class kvn_osc_replier {
public:
    virtual ~kvn_osc_replier() = default;

    // Starts a reply to message: a bundle time-tagged with the frame clock
    // holding the message "/kvn/reply" with id (when not empty), the
    // received address and the frame clock as a 64-bit integer; the caller
    // appends its arguments. A reply left unfinished is dropped by the next
    // begin_reply.
    virtual kvn_osc_reply& begin_reply(const kvn_osc_received_message& message, const std::string& id) = 0;
    // Closes the reply, sends it on the reply port and frees it.
    virtual void finish_reply(kvn_osc_reply& reply) = 0;
};
