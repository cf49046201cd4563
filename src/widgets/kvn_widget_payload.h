// The ImGui drag-and-drop payload that carries a widget: type "kvn_widget",
// data one pointer to the widget's kvn_widget part.
//
// GUI thread only, inside an ImGui frame.
#pragma once
#include <imgui.h>

#include "foundation/refs/kvn_wptr.h"

class kvn_widget;

inline constexpr const char* kvn_widget_payload_type = "kvn_widget";

// Sets the payload of the drag source being begun to the widget.
void set_widget_payload(kvn_widget* widget);
// The widget a payload carries, looked up in the widget registry: empty
// when the payload is of another size or the widget has gone since the
// drag began.
kvn_wptr<kvn_widget> widget_from_payload(const ImGuiPayload& payload);
