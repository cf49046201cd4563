// The list of virtual video senders (/media/live virtual_senders) as the
// master output publishes it. Each entry is read by
// kvn_virtual_sender_item (a kind is selected by its own field only);
// entries with fewer than three ";" or an empty address publish nothing,
// and the entries themselves stay as written.
//
// Any thread; the configuration store is taken around each read.
#pragma once
#include <set>
#include <string>
#include <vector>

class kvn_config;

enum class kvn_virtual_sender_kind { ndi, spout };

// The addresses of entries that select kind, unique and sorted by byte
// value.
std::set<std::string> collect_virtual_sender_addresses(const std::vector<std::string>& entries,
                                                       kvn_virtual_sender_kind kind);
// The same over the list stored in config.
std::set<std::string> make_ndi_sender_entry(kvn_config& config);
std::set<std::string> make_spout_sender_entry(kvn_config& config);
