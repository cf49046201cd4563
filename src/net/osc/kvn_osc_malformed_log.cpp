/*
 * Passes the sender's address and port separately to the shared drop log, and formats an endpoint
 * as text for other callers.
 */
#include "net/osc/kvn_osc_malformed_log.h"

std::string osc_endpoint_text(const IpEndpointName& endpoint) {
    char text[IpEndpointName::ADDRESS_AND_PORT_STRING_LENGTH];
    endpoint.AddressAndPortAsString(text);
    return text;
}

void kvn_osc_malformed_log::report(const IpEndpointName& sender, const std::string& reason) {
    log_.report(static_cast<std::uint32_t>(sender.address), sender.port, reason);
}
