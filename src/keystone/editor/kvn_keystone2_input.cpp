/*
 * Connects the editor object to kvn_keystone2_keys, which holds the actual key rules. All entry
 * points meet in handle_key_event(), which describes the editor's current state through callbacks
 * and reports whether the key was consumed.
 */
#include "keystone/kvn_keystone2.h"

#include <utility>

#include "keystone/editor/kvn_keystone2_keys.h"
#include "keystone/editor/kvn_keystone2_services.h"
#include "keystone/elements/kvn_bitmask_painter.h"
#include "keystone/views/kvn_keystone2_views.h"

t_eventreceiver_event_result kvn_keystone2::handle_event(kvn_wxkeyevent event) {
    return handle_key_event(event) ? t_eventreceiver_event_result::event_consumed
                                   : t_eventreceiver_event_result::event_not_consumed;
}

bool kvn_keystone2::handle_key_event(const kvn_wxkeyevent& event) {
    // Bitmask mode stands for the panel's "Bitmap" section. Before the
    // first draw there are no views.
    kvn_keystone2_keys::editor_view editor_view;
    // The callbacks capture this and are asked during the call below; the handler is built anew
    // for each event and dies with it, so they never outlive the editor.
    editor_view.render_size = this;
    editor_view.bitmap_section_open = [this] { return bitmask_mode; };
    editor_view.clear_bitmask_polygon = [this] { bitmask_painter_->clear_polygon(); };
    editor_view.mapping_view_hovered = [this] { return views_ && views_->is_pointer_over(views_->mapping_view()); };
    editor_view.uv_view_hovered = [this] { return views_ && views_->is_pointer_over(views_->uv_view()); };
    editor_view.widgets = services_.widget_registry();
    const kvn_keystone2_keys keys(std::move(editor_view));
    return keys.handle_key_event(event) == t_eventreceiver_event_result::event_consumed;
}

// For callers that have no use for the answer: whether the key was consumed is dropped.
void kvn_keystone2::handle_keyevent(const kvn_wxkeyevent& event) { handle_key_event(event); }
