/*
 * Judges the event kind first and the edit mode second, so the four kinds in the first switch pass
 * even in modes 0 and 2, which refuse all others.
 */
#include "keystone/editor/kvn_keystone2_mouse_acceptance.h"

#include "widgets/events/kvn_mouse_dispatch.h"

bool keystone_accepts_mouse_kind(std::int32_t edit_mode, std::int32_t kind, bool editor_allows_drag) {
    switch (kind) {
        case kvn_mouse_kind::right_press:
        case kvn_mouse_kind::right_release:
        case kvn_mouse_kind::double_click:
        case kvn_mouse_kind::hover: return true;
        default: break;
    }
    switch (edit_mode) {
        case 0:
        case 2: return false;
        case 1: return editor_allows_drag;
        default: return true;
    }
}
