// kvn_playlistitem_kinds: the table of cell kinds by type code: class
// name, file element, colour setting key, default colour text and title.
// Codes 21 and 24 name no kind (they summarise a selection).
#pragma once
#include <cstdint>
#include <span>

struct kvn_playlistitem_kind {
    std::int32_t code;
    const char* class_name;
    const char* element;
    const char* color_key;
    int red, green, blue;  // default colour bytes (the none cell: 0.45 grey)
    const char* title;
};

std::span<const kvn_playlistitem_kind> kvn_playlistitem_kinds();
// The kind of the code, or null for a code outside the table.
const kvn_playlistitem_kind* kvn_find_playlistitem_kind(std::int32_t code);
