/*
 * Checks each datagram, queues it for later dispatch and then, on the receive thread, lets the
 * clock nudge see single messages. Queueing comes first, so a parser exception in the nudge step
 * is logged but does not take the packet back.
 */
#include "net/osc/kvn_osc_listener.h"

#include <osc/OscException.h>
#include <osc/OscReceivedElements.h>

#include "net/osc/kvn_osc_clock_nudge.h"
#include "net/osc/kvn_osc_incoming_queue.h"
#include "net/osc/kvn_osc_malformed_log.h"
#include "net/osc/kvn_osc_packet_check.h"

void OscListener::ProcessPacket(const char* data, int size, const IpEndpointName& sender) {
    // A negative size becomes zero, which the check reports as an empty packet.
    const std::size_t bytes = size < 0 ? 0 : static_cast<std::size_t>(size);
    if (const auto fault = osc_packet_fault(data, bytes)) {
        malformed_.report(sender, *fault);
        return;
    }
    queue_.push(data, bytes, sender);
    // The check passed: a packet that is no bundle is one whole message.
    if (!nudge_ || bytes == 0 || data[0] == '#') return;
    try {
        ProcessMessage(osc::ReceivedMessage(osc::ReceivedPacket(data, size)), sender);
    } catch (const osc::Exception& error) {
        malformed_.report(sender, error.what());
    }
}

void OscListener::ProcessMessage(const osc::ReceivedMessage& message, const IpEndpointName& sender) {
    if (nudge_) nudge_->receive(message, sender);
}
