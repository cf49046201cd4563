// kvn_osc_reply_sender: the OSC object's reply port as code that builds its
// own reply packets uses it (a preview image travels as one bundle that no
// kvn_osc_reply can hold). Such code finds it on the message it answers
// (kvn_osc_received_message::reply_sender); a message without one came by
// no OSC object, and its reply is not built at all.
//
// Threads: GUI thread only (the OSC dispatch runs there).
#pragma once
#include <cstddef>

class kvn_osc_reply_sender {
public:
    virtual ~kvn_osc_reply_sender() = default;

    // Sends one finished OSC packet to the reply address and port, when
    // replies are switched on.
    virtual void send_reply(const char* packet, std::size_t size) = 0;
};
