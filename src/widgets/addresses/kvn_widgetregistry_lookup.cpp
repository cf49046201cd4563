// Looking up a widget by its address in memory, for pointers that come back
// from outside the widget framework (ImGui drag-and-drop payloads).
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_widget.h"

kvn_wptr<kvn_widget> kvn_widgetregistry::find_registered(const kvn_widget* widget) const {
    const auto found = ids_by_widget.find(widget);
    return found == ids_by_widget.end() ? kvn_wptr<kvn_widget>() : get_widget(found->second);
}
