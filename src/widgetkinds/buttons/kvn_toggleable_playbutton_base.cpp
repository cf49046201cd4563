/*
 * Flips the toggle state on a mouse release or a setValue of 0, each time before handing on to
 * kvn_button, so code called from there reads the new state.
 */
#include "widgetkinds/buttons/kvn_toggleable_playbutton_base.h"

#include "foundation/math/kvn_float_compare.h"
#include "widgets/events/kvn_mouse_dispatch.h"

void kvn_toggleable_playbutton_base::handle_mouseevent(const t_widget_mouse_event& event) {
    if (event.kind == kvn_mouse_kind::release) flip_toggled();
    kvn_button::handle_mouseevent(event);
}

void kvn_toggleable_playbutton_base::setValue(float value) {
    if (!float_equals(value, 0.0f)) return;
    flip_toggled();
    kvn_button::setValue(0.0f);
}
