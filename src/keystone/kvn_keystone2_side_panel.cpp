/*
 * Stores the editor it is given; both drawing methods have empty bodies and draw nothing.
 */
#include "keystone/kvn_keystone2_side_panel.h"

kvn_keystone2_side_panel::kvn_keystone2_side_panel(kvn_keystone2& editor) : editor_(editor) {}
void kvn_keystone2_side_panel::draw() {}
void kvn_keystone2_side_panel::draw_pivot_editor(const std::vector<kvn_wptr<kvn_keystone2pivot>>& /*selection*/,
                                                 bool /*uv*/, bool /*position*/, bool /*colour*/) {}
