/*
 * Converts a virtual sender entry between its stored text and its fields; the address and kinds
 * survive a round trip as long as the address holds no semicolon.
 */
#include "foundation/config/kvn_virtual_sender_item.h"

kvn_virtual_sender_item kvn_virtual_sender_item::parse(std::string_view stored) {
    kvn_virtual_sender_item item;
    std::string_view fields[3];
    std::size_t start = 0;
    int ended = 0;
    for (std::string_view& field : fields) {
        const std::size_t end = stored.find(';', start);
        if (end == std::string_view::npos) {
            // Unterminated text counts only when there is no semicolon at all: "a;ndi" leaves
            // ended at 1, so ndi stays false.
            if (ended == 0) field = stored;
            break;
        }
        field = stored.substr(start, end - start);
        start = end + 1;
        ++ended;
    }
    item.address = std::string(fields[0]);
    item.ndi = ended >= 2 && fields[1] == "ndi";
    item.spout = ended >= 3 && fields[2] == "spout";
    item.complete = ended == 3;
    return item;
}

std::string kvn_virtual_sender_item::stored() const {
    std::string text = address;
    text += ';';
    if (ndi) text += "ndi";
    text += ';';
    if (spout) text += "spout";
    text += ';';
    return text;
}
