/*
 * Turns the stored list of sender entries into one set of addresses per kind. Both public makers
 * read the list from the configuration and pass it through the same collector, so NDI and Spout
 * follow the same rules.
 */
#include "render/kvn_virtual_sender_entries.h"

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/config/kvn_virtual_sender_item.h"

namespace {

std::set<std::string> stored_sender_addresses(kvn_config& config, kvn_virtual_sender_kind kind) {
    return collect_virtual_sender_addresses(config.get(kvn_settings::media_live_virtual_senders), kind);
}

}  // namespace

std::set<std::string> collect_virtual_sender_addresses(const std::vector<std::string>& entries,
                                                       kvn_virtual_sender_kind kind) {
    std::set<std::string> addresses;
    for (const std::string& entry : entries) {
        const kvn_virtual_sender_item item = kvn_virtual_sender_item::parse(entry);
        if (!item.publishes()) continue;
        // Each kind looks only at its own field, so an entry that selects both appears in both
        // sets. An address listed twice is kept once.
        if (kind == kvn_virtual_sender_kind::ndi ? item.ndi : item.spout) addresses.insert(item.address);
    }
    return addresses;
}

std::set<std::string> make_ndi_sender_entry(kvn_config& config) {
    return stored_sender_addresses(config, kvn_virtual_sender_kind::ndi);
}

std::set<std::string> make_spout_sender_entry(kvn_config& config) {
    return stored_sender_addresses(config, kvn_virtual_sender_kind::spout);
}
