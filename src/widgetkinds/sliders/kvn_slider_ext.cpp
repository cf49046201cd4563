/*
 * Lays a caption, a slider and a number field out as one row. The constructor ties the field to
 * the slider and sets the starting sizes; set_x2 then shares out a given total width, and
 * get_width adds the three parts up to that total again.
 */
#include "widgetkinds/sliders/kvn_slider_ext.h"

namespace {

constexpr float slider_ext_caption_share = 0.375f;
constexpr float slider_ext_spin_share = 0.25f;
constexpr float slider_ext_height = 1.0f;
// The shares of a row 20 wide: 0.375 x 20 = 7.5 for the caption and for the slider, 0.25 x 20 = 5
// for the number field.
constexpr float slider_ext_initial_width = 7.5f;
constexpr float slider_ext_initial_spin_width = 5.0f;
constexpr float slider_ext_spin_frame = 1.0f;

}  // namespace

kvn_slider_ext::kvn_slider_ext() {
    horizontal = true;
    edge_strip_bits = 2;
    spin.link_value(self(), kvn_spinctrl::mode_number, slider_ext_spin_frame);
    set_bbox(kvn_rect(0.0f, 0.0f, slider_ext_initial_width, slider_ext_height));
    caption_rect = kvn_rect(0.0f, 0.0f, slider_ext_initial_width, slider_ext_height);
    spin.set_x2(slider_ext_initial_spin_width);
}

void kvn_slider_ext::set_x2(float x) {
    bbox.y2 = slider_ext_height;
    mirror_rect_a.y2 = slider_ext_height;
    mirror_rect_b.y2 = slider_ext_height;
    const float part = slider_ext_caption_share * x;
    caption_rect.x2 = part;
    bbox.x2 = part;
    mirror_rect_a.x2 = part;
    mirror_rect_b.x2 = part;
    // Whole copies, so that the x1 and y1 corners follow bbox too, not just the x2 and y2 set
    // above.
    mirror_rect_b = bbox;
    mirror_rect_a = mirror_rect_b;
    spin.set_x2(slider_ext_spin_share * x);
}

void kvn_slider_ext::set_y2(float y) {
    kvn_slider::set_y2(y);
    spin.set_y2(y);
}

float kvn_slider_ext::get_width() const { return caption_rect.width() + bbox.width() + spin.get_bbox().width(); }

void kvn_slider_ext::link_spinctrl(const kvn_wptr<kvn_slider_ext>& other) {
    if (!other) return;
    // Both references first: a field without a strong owner throws before
    // any link changes.
    const kvn_wptr<kvn_spinctrl> theirs(&other->spin);
    const kvn_wptr<kvn_spinctrl> mine(&spin);
    spin.next_field = theirs;
    other->spin.previous_field = mine;
}
