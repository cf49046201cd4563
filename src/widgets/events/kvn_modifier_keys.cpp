/*
 * Looks up the source of each key afresh on every call and keeps nothing in between, so a host or
 * reader that is set or removed counts from the next query.
 */
#include "widgets/events/kvn_modifier_keys.h"

#include <wx/utils.h>

#include "widgets/events/kvn_alt_key_reader.h"
#include "widgets/events/kvn_shift_key_reader.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_main_layout_host.h"

bool kvn_is_ctrl_down() {
    kvn_main_layout_host* host = main_layout_host();
    return host && host->is_ctrl_down();
}

bool kvn_is_shift_down() {
    const kvn_shift_key_reader* reader = kvn_app_context::current().shift_key_reader();
    return reader ? reader->is_shift_down() : wxGetKeyState(WXK_SHIFT);
}

// Only a missing reader leads to the toolkit's state; a reader's false is final.
bool kvn_is_alt_down() {
    const kvn_alt_key_reader* reader = kvn_app_context::current().alt_key_reader();
    return reader ? reader->is_alt_down() : wxGetKeyState(WXK_ALT);
}
