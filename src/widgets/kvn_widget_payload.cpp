/*
 * Carries a widget through an ImGui drag as a raw pointer, which the receiving side turns back
 * into a weak reference through the registry.
 */
#include "widgets/kvn_widget_payload.h"

#include <cstring>

#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_widget.h"

void set_widget_payload(kvn_widget* widget) {
    // ImGui copies the bytes, so the address of a parameter is enough.
    ImGui::SetDragDropPayload(kvn_widget_payload_type, &widget, sizeof widget);
}

kvn_wptr<kvn_widget> widget_from_payload(const ImGuiPayload& payload) {
    const kvn_widgetregistry* registry = kvn_app_context::current().registry();
    if (!registry || !payload.Data || payload.DataSize != static_cast<int>(sizeof(kvn_widget*))) return {};
    kvn_widget* widget = nullptr;
    std::memcpy(&widget, payload.Data, sizeof widget);
    // The pointer is not dereferenced here, since its widget may have been destroyed during the
    // drag.
    return registry->find_registered(widget);
}
