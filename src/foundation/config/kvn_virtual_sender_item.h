// kvn_virtual_sender_item: one entry of the list of virtual video senders
// (/media/live virtual_senders): a widget address, ";", "ndi" or nothing,
// ";", "spout" or nothing, ";". A kind is selected by its own field only
// (the second for NDI, the third for Spout), so an address that happens to
// contain "ndi" or "spout" selects nothing. The address is the text before
// the first ";" (the whole entry when it holds none). An entry is complete
// when it holds the three ";"; only a complete entry with an address
// publishes anything.
//
// Any thread; plain values.
#pragma once
#include <string>
#include <string_view>

struct kvn_virtual_sender_item {
    std::string address;
    bool ndi = false;
    bool spout = false;
    bool complete = false;

    // Reads one stored entry; never fails.
    static kvn_virtual_sender_item parse(std::string_view stored);
    // The entry in its stored form, always with three ";".
    std::string stored() const;
    // Whether the master output publishes the address.
    bool publishes() const { return complete && !address.empty(); }
};
