// OscListener: what the receive thread does with each datagram. A datagram
// that fails the structural check is logged (IO024, per sender address at
// most once a second) and dropped; any other is copied into the OSC
// object's incoming queue, whatever it holds. A datagram that is a single
// message also goes to the master's clock nudge, when there is one.
//
// Threads: the receive thread.
#pragma once
#include <osc/OscPacketListener.h>

class kvn_osc_clock_nudge;
class kvn_osc_incoming_queue;
class kvn_osc_malformed_log;

class OscListener : public osc::OscPacketListener {
public:
    // nudge: null for none; it must outlive the listener.
    OscListener(kvn_osc_incoming_queue& queue, kvn_osc_malformed_log& malformed, kvn_osc_clock_nudge* nudge = nullptr)
        : queue_(queue), malformed_(malformed), nudge_(nudge) {}

    void ProcessPacket(const char* data, int size, const IpEndpointName& sender) override;

protected:
    // The master's clock nudge.
    void ProcessMessage(const osc::ReceivedMessage& message, const IpEndpointName& sender) override;

private:
    kvn_osc_incoming_queue& queue_;
    kvn_osc_malformed_log& malformed_;
    kvn_osc_clock_nudge* nudge_;
};
