#include "imgui/backend/kvn_widget_imgui_dummy.h"

#include "widgets/kvn_widget_kind.h"

static_assert(kvn_widget_imgui_dummy::kind == kvn_widget_kind::imgui_placeholder);

// The base's box (0, 0, 1, 1) turned downwards: under the transform of the
// draw-data renderer (y + h at the top, scaled by h) it covers the window.
kvn_widget_imgui_dummy::kvn_widget_imgui_dummy() { bbox.y2 = -1.0f; }

kvn_widget_imgui_dummy::~kvn_widget_imgui_dummy() = default;

int kvn_widget_imgui_dummy::get_type_id() const { return kind; }
