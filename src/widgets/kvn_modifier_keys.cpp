/*
 * Answers each key query at the moment of the call and remembers no key state between calls.
 */
#include "widgets/kvn_modifier_keys.h"

#include <utility>

#include <wx/utils.h>

#include "widgets/kvn_main_layout_host.h"

namespace {

std::function<bool()>& shift_key_reader() {
    static std::function<bool()> reader;
    return reader;
}

}  // namespace

bool kvn_is_ctrl_down() {
    kvn_main_layout_host* host = main_layout_host();
    return host && host->is_ctrl_down();
}

bool kvn_is_shift_down() {
    const std::function<bool()>& reader = shift_key_reader();
    // An empty std::function tests false and would throw if called, hence the toolkit as fallback.
    return reader ? reader() : wxGetKeyState(WXK_SHIFT);
}

void kvn_set_shift_key_reader(std::function<bool()> reader) { shift_key_reader() = std::move(reader); }
