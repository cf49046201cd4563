/*
 * Passes each beep to the installed replacement or, without one, to the toolkit's bell, which
 * takes neither pitch nor length.
 */
#include "foundation/report/kvn_beep.h"

#include <utility>

#include <wx/utils.h>

namespace {
kvn_beep_function replacement;
}  // namespace

void kvn_beep(int frequency_hz, int duration_ms) {
    if (replacement)
        replacement(frequency_hz, duration_ms);
    else
        wxBell();
}

kvn_beep_function set_beep_function(kvn_beep_function beep) { return std::exchange(replacement, std::move(beep)); }
