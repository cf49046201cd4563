// kvn_io_show_parts: the receivers' mappings as parts of the show file. A
// receiver's part is named by the receiver's name ("dmx", "midi",
// "keyboard", "wii", "timer", "tuio"); a receiver of another name packs no
// part. While show parts are attached (the editor's, from its making to its
// end), every receiver of the list and every receiver made later fills its
// slot, and a receiver that goes empties it; the show file then saves and
// loads the receiver's mapping file with the show.
//
// GUI thread only.
#pragma once
#include <optional>
#include <string>

#include "showfile/kvn_show_parts.h"

class kvn_iobase;
class kvn_io_receivers;

class kvn_io_show_parts {
public:
    // The part of the receiver with this name, none for other names.
    static std::optional<kvn_show_part> part_of(const std::string& receiver_name);

    // Empties the slots of the parts attached before, then fills those of
    // parts (null: none) with the receivers of the list.
    void attach(kvn_show_parts* parts, const kvn_io_receivers& receivers);
    void receiver_entered(kvn_iobase& receiver);
    void receiver_leaving(kvn_iobase& receiver);

private:
    kvn_show_parts* parts_ = nullptr;
};
