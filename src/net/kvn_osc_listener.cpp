/*
 * Checks each received packet, reports a faulty one with its sender and queues the rest.
 */
#include "net/kvn_osc_listener.h"

#include "net/kvn_osc_incoming_queue.h"
#include "net/kvn_osc_malformed_log.h"
#include "net/kvn_osc_packet_check.h"

void OscListener::ProcessPacket(const char* data, int size, const IpEndpointName& sender) {
    // Converted directly, a negative size would become a huge byte count.
    const std::size_t bytes = size < 0 ? 0 : static_cast<std::size_t>(size);
    if (const auto fault = osc_packet_fault(data, bytes)) {
        malformed_.report(sender, *fault);
        return;
    }
    queue_.push(data, bytes, sender);
}
