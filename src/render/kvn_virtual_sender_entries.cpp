#include "render/kvn_virtual_sender_entries.h"

#include <string_view>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"

namespace {

// The first three ";"-ended fields of entry; false for fewer.
bool sender_entry_fields(std::string_view entry, std::string_view (&fields)[3]) {
    std::size_t start = 0;
    for (std::string_view& field : fields) {
        const std::size_t end = entry.find(';', start);
        if (end == std::string_view::npos) return false;
        field = entry.substr(start, end - start);
        start = end + 1;
    }
    return true;
}

std::set<std::string> stored_sender_addresses(kvn_config& config, kvn_virtual_sender_kind kind) {
    return collect_virtual_sender_addresses(config.get(kvn_settings::media_live_virtual_senders), kind);
}

}  // namespace

std::set<std::string> collect_virtual_sender_addresses(const std::vector<std::string>& entries,
                                                       kvn_virtual_sender_kind kind) {
    std::set<std::string> addresses;
    for (const std::string& entry : entries) {
        std::string_view fields[3];
        if (!sender_entry_fields(entry, fields) || fields[0].empty()) continue;
        const bool selected = kind == kvn_virtual_sender_kind::ndi ? fields[1] == "ndi" : fields[2] == "spout";
        if (selected) addresses.emplace(fields[0]);
    }
    return addresses;
}

std::set<std::string> make_ndi_sender_entry(kvn_config& config) {
    return stored_sender_addresses(config, kvn_virtual_sender_kind::ndi);
}

std::set<std::string> make_spout_sender_entry(kvn_config& config) {
    return stored_sender_addresses(config, kvn_virtual_sender_kind::spout);
}
