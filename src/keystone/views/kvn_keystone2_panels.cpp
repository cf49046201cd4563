// The keystone editor's side of its panels: the side panel it keeps and the
// list operations the element panels ask for.
#include "keystone/elements/kvn_bitmask_painter.h"
#include "keystone/kvn_keystone2.h"
#include "keystone/views/kvn_keystone2_side_panel.h"

kvn_keystone2_side_panel& kvn_keystone2::side_panel() {
    if (!side_panel_) {
        side_panel_ = std::make_shared<kvn_keystone2_side_panel>(*this);
        side_panel_->draw_bitmask_tools = [this] { bitmask_painter_->draw_tool_panel(); };
    }
    return *side_panel_;
}

void kvn_keystone2::move_element_in_list(kvn_keystone2element& element, kvn_keystone2element& other) {
    move_element(kvn_wptr<kvn_keystone2element>(&element), kvn_wptr<kvn_keystone2element>(&other));
}
