// Which mouse events a keystone element's widget and its UV-view handle
// take in an edit mode: right-button presses and releases, double clicks
// and hovering always; in "Lock" (0) and "Pivot Mode" (2) nothing else; in
// "Element Mode" (1) every kind while the keystone editor lets the element
// be dragged; in any other mode every kind.
#pragma once
#include <cstdint>

bool keystone_accepts_mouse_kind(std::int32_t edit_mode, std::int32_t kind, bool editor_allows_drag);
