// kvn_osc_reply_sender: the OSC object's reply port as code that builds its
// own reply packets uses it (a preview image travels as one bundle that no
// kvn_osc_reply can hold). The OSC object installs itself when it is
// created and removes itself when it goes; while none is installed there is
// no OSC object, and such replies are not built at all.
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

    // The installed sender, or null.
    static kvn_osc_reply_sender* current();
    // Installs sender (null removes the installed one).
    static void install(kvn_osc_reply_sender* sender);
};
