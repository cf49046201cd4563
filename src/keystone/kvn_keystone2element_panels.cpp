// The keystone element's panels: its list row, context and rename popups,
// mode selector and the "Helpers", "Content" and "Geometry" panels.
#include "keystone/kvn_keystone2element.h"

bool kvn_keystone2element::draw_list_entry(std::int32_t /*row*/) { return true; }
void kvn_keystone2element::draw_context_popups() {}
void kvn_keystone2element::draw_mode_selector() {}
void kvn_keystone2element::draw_geometry_panel() {}
void kvn_keystone2element::draw_content_panel() {}
void kvn_keystone2element::draw_helpers_panel() {}
void kvn_keystone2element::draw_uv_toggle() {}
bool kvn_keystone2element::draw_duplicate_button() { return false; }
void kvn_keystone2element::draw_delete_button() {}
