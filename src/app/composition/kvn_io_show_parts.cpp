/*
 * Translates receiver names into show-file parts and fills or empties the matching slots as
 * receivers come and go or the attached show parts change.
 */
#include "app/composition/kvn_io_show_parts.h"

#include <array>
#include <utility>

#include "io/kvn_io_receivers.h"
#include "io/kvn_iobase.h"

namespace {

const std::array<std::pair<const char*, kvn_show_part>, 6> io_show_part_names{{
    {"dmx", kvn_show_part::dmx_mappings},
    {"midi", kvn_show_part::midi_mappings},
    {"keyboard", kvn_show_part::keyboard_mappings},
    {"wii", kvn_show_part::wii_mappings},
    {"timer", kvn_show_part::timer_mappings},
    {"tuio", kvn_show_part::tuio_mappings},
}};

}  // namespace

// Names are compared as whole text with case: "midi" gives midi_mappings, while "MIDI" gives
// nothing.
std::optional<kvn_show_part> kvn_io_show_parts::part_of(const std::string& receiver_name) {
    for (const auto& [name, part] : io_show_part_names)
        if (receiver_name == name) return part;
    return std::nullopt;
}

void kvn_io_show_parts::attach(kvn_show_parts* parts, const kvn_io_receivers& receivers) {
    // This pass must come before the assignment, since receiver_leaving works on parts_, which
    // still means the old parts here. On a first attachment parts_ is null and the pass does
    // nothing.
    for (kvn_iobase* receiver : receivers.list()) receiver_leaving(*receiver);
    parts_ = parts;
    for (kvn_iobase* receiver : receivers.list()) receiver_entered(*receiver);
}

void kvn_io_show_parts::receiver_entered(kvn_iobase& receiver) {
    const std::optional<kvn_show_part> part = part_of(receiver.name());
    if (parts_ && part) parts_->install(*part, &receiver);
}

// The receiver's name must be the one it entered with, or another slot would be addressed.
void kvn_io_show_parts::receiver_leaving(kvn_iobase& receiver) {
    const std::optional<kvn_show_part> part = part_of(receiver.name());
    if (parts_ && part) parts_->remove(*part, &receiver);
}
