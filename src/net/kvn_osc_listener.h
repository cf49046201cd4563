// OscListener: what the receive thread does with each datagram. A datagram
// that fails the structural check is logged (IO024, per sender address at
// most once a second) and dropped; any other is copied into the OSC
// object's incoming queue, whatever it holds.
//
// Threads: the receive thread.
#pragma once
#include <osc/OscPacketListener.h>

class kvn_osc_incoming_queue;
class kvn_osc_malformed_log;

class OscListener : public osc::OscPacketListener {
public:
    OscListener(kvn_osc_incoming_queue& queue, kvn_osc_malformed_log& malformed)
        : queue_(queue), malformed_(malformed) {}

    void ProcessPacket(const char* data, int size, const IpEndpointName& sender) override;

protected:
    // The master clock nudge belongs here; until machines synchronise,
    // single messages need nothing on this thread.
    void ProcessMessage(const osc::ReceivedMessage&, const IpEndpointName&) override {}

private:
    kvn_osc_incoming_queue& queue_;
    kvn_osc_malformed_log& malformed_;
};
