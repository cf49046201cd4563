// The widget-registry query that ImGui drag and drop of widgets needs (the
// registry's active widget itself comes from
// kvn_widgetregistry::active_widget_ptr).
//
// GUI thread only.
#pragma once

class kvn_widget;

// Whether a widget that the user drags out of its own neighbourhood has a
// remote-control address: false for null, false while the mouse is near the
// widget (kvn_widget::is_mouse_near), false without a widget registry;
// otherwise true when the widget's canonical address is not empty. Takes a
// use of the address context and a weak reference to the widget for the
// call; throws std::runtime_error "No strong pointer yet" when the widget
// has no strong owner.
bool widget_has_address(kvn_widget* widget);
