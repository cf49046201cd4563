// kvn_widget::imgui_drag_drop: widgets drawn as ImGui items take part in
// ImGui's drag and drop with the payload "kvn_widget".
#include <imgui.h>

#include "widgets/addresses/kvn_addresscontext.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/events/kvn_drop_schedule.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_widget.h"
#include "widgets/kvn_widget_payload.h"

namespace {

// A widget that holds the mouse and has a remote-control address can be
// dragged from the OpenGL widgets into ImGui items: it becomes an external
// drag source.
kvn_wptr<kvn_widget> addressable_active_widget() {
    kvn_widgetregistry* registry = kvn_app_context::current().registry();
    if (!registry || !registry->active_widget) return {};
    const kvn_addresscontext_ref context;
    return registry->address_of(registry->active_widget).empty() ? kvn_wptr<kvn_widget>() : registry->active_widget;
}

}  // namespace

bool kvn_widget::imgui_drag_drop(std::function<void()> preview, std::uint32_t value, bool deferred) {
    const kvn_wptr<kvn_widget> external = addressable_active_widget();
    ImGuiDragDropFlags flags = ImGuiDragDropFlags_None;
    if (external) {
        flags = ImGuiDragDropFlags_SourceExtern;
    } else if (!preview) {
        flags = ImGuiDragDropFlags_SourceNoPreviewTooltip;
    }
    if (ImGui::BeginDragDropSource(flags)) {
        set_widget_payload(external ? external.target() : this);
        if (preview) preview();
        ImGui::EndDragDropSource();
    }

    bool dropped = false;
    if (ImGui::BeginDragDropTarget()) {
        if (const ImGuiPayload* payload = ImGui::AcceptDragDropPayload(kvn_widget_payload_type)) {
            if (const kvn_wptr<kvn_widget> source = widget_from_payload(*payload)) {
                if (deferred) {
                    schedule_drop(self(), source, true, value);
                } else {
                    source->dropped_on(self(), value);
                }
                dropped = true;
            }
        }
        ImGui::EndDragDropTarget();
    }
    preview = nullptr;
    return dropped;
}
