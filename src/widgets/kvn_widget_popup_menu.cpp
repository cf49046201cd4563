/*
 * Brackets a pop-up menu with a read and a write of the registry's active widget.
 */
#include "widgets/kvn_widget_popup_menu.h"

#include "foundation/desktop/kvn_main_frame.h"
#include "widgets/addresses/kvn_widgetregistry.h"

void show_widget_popup_menu(kvn_widgetregistry& registry, wxEvtHandler& handler, wxMenu& menu) {
    // A weak reference, so it becomes empty if the widget is destroyed while the menu is open.
    const kvn_wptr<kvn_widget> active = registry.get_active_widget();
    show_popup_menu_at_mouse(handler, menu);
    registry.set_active_widget(active);
}
