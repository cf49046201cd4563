/*
 * Couples a horizontal slider with a button that sends it back to its default. The constructor
 * makes the slider the button's target under index 0, and receive_notification answers a mouse
 * release carrying that index by setting the default value.
 */
#include "widgetkinds/sliders/kvn_slider_ui_zoom.h"

#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_matrix_scope.h"
#include "widgets/events/kvn_mouse_dispatch.h"

namespace {
constexpr float ui_zoom_default = 0.5f;
constexpr int ui_zoom_reset_index = 0;
}  // namespace

kvn_slider_ui_zoom::kvn_slider_ui_zoom()
    : reset_button(std::make_unique<kvn_skinnedbutton>(kvn_skin_elements::zoom_slider_button, false)) {
    set_default_value(ui_zoom_default);
    horizontal = true;
    edge_strip_bits = 2;
    set_bbox(kvn_rect(0.0f, 0.0f, 1.0f, 0.75f));
    reset_button->set_target(self(), ui_zoom_reset_index);
    set_name("User Interface Zoom Slider");
    reset_button->set_name("User Interface Zoom Slider");
}

// The button refers to this slider as its target, so it is destroyed while the slider is still
// whole.
kvn_slider_ui_zoom::~kvn_slider_ui_zoom() { reset_button.reset(); }

float kvn_slider_ui_zoom::get_width() const {
    if (screen_rect.is_empty() || screen_rect.width() == 0.0f) return bbox.width();
    // Bounding-box units per pixel times the pixels needed: a box 1 wide shown at 200 x 20 pixels
    // gives 1 / 200 x 222 = 1.11.
    return bbox.width() / screen_rect.width() * (screen_rect.width() + screen_rect.height() + 2.0f);
}

void kvn_slider_ui_zoom::draw() {
    matrix_mode_modelview();
    const gl_matrix_scope matrix;
    kvn_slider::draw();
}

void kvn_slider_ui_zoom::receive_notification(const t_widget_notification& notification) {
    if (static_cast<int>(notification.id) == ui_zoom_reset_index &&
        static_cast<int>(notification.kind) == kvn_mouse_kind::release)
        setValue(get_default_value());
}
