/*
 * Turns away null widgets and those with the mouse near before touching the application context,
 * then asks the registry; the address context and weak reference last until the return.
 */
#include "imgui/items/kvn_imgui_widget_queries.h"

#include "widgets/addresses/kvn_addresscontext.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_widget.h"

bool widget_has_address(kvn_widget* widget) {
    if (!widget || widget->is_mouse_near()) return false;
    const kvn_widgetregistry* registry = kvn_app_context::current().registry();
    if (!registry) return false;
    const kvn_addresscontext_ref context;
    const kvn_wptr<kvn_widget> reference(widget);
    return !registry->address_of(reference).empty();
}
