#include "net/kvn_osc_malformed_log.h"

#include <chrono>

#include "foundation/report/kvn_report.h"

namespace {

std::int64_t malformed_log_steady_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

std::string osc_endpoint_text(const IpEndpointName& endpoint) {
    char text[IpEndpointName::ADDRESS_AND_PORT_STRING_LENGTH];
    endpoint.AddressAndPortAsString(text);
    return text;
}

kvn_osc_malformed_log::kvn_osc_malformed_log(std::function<std::int64_t()> now_ms)
    : now_ms_(now_ms ? std::move(now_ms) : malformed_log_steady_ms) {}

void kvn_osc_malformed_log::report(const IpEndpointName& sender, const std::string& reason) {
    const std::int64_t now = now_ms_();
    std::string line;
    {
        std::lock_guard guard(lock_);
        auto [it, first] = senders_.try_emplace({sender.address, sender.port});
        sender_state& state = it->second;
        if (!first && now - state.last_line_ms < 1000) {
            ++state.unreported;
            return;
        }
        line = "IO024: Malformed OSC packet from " + osc_endpoint_text(sender) + " dropped: " + reason;
        if (state.unreported > 0)
            line += " (" + std::to_string(state.unreported) + " more from this sender since its last line)";
        state.last_line_ms = now;
        state.unreported = 0;
    }
    KVN_INFO(line);
}
