// kvn_keystone2_keys: the keystone editor's keyboard handling in both of
// its views ("Mapping View" and "UV View"), which forward their key events
// here before handling their own keys.
//
// Only character events count (they repeat while a key is held); key-down
// and key-up events pass on untouched. For a character, in this order:
// - Escape while the side panel's "Bitmap" section is open discards the
//   bitmask polygon being drawn; consumed.
// - Control with an arrow key steps the pivot selection of the element
//   whose selected pivot is the last of the selection, in each view the
//   pointer is over (the mapping view's grid pivots, then the UV view's UV
//   handles); consumed. Control with any other key passes on.
// - While a mouse drag is in progress (the widget registry has an active
//   widget) every other key is consumed and does nothing.
// - Otherwise every selected pivot is nudged, recording its undo state:
//   the arrow keys by one output pixel of the render size in the mapping's
//   normalised units (ten with Shift), y upwards; every other key by
//   nothing, so it is consumed and each selected pivot records a state
//   without moving. Without a render size (0 x 0) nothing moves.
//
// GUI thread only.
#pragma once
#include <functional>
#include <utility>

#include "widgets/events/kvn_eventreceiver.h"
#include "widgets/events/kvn_wxkeyevent.h"

class kvn_widgetregistry;
class kvn_render_size_source;

class kvn_keystone2_keys {
public:
    // What the handling asks of the editor. An empty function answers
    // false (or does nothing); a null render size is 0 x 0.
    struct editor_view {
        kvn_render_size_source* render_size = nullptr;
        std::function<bool()> bitmap_section_open;
        std::function<void()> clear_bitmask_polygon;
        std::function<bool()> mapping_view_hovered;
        std::function<bool()> uv_view_hovered;
        // The widget registry (its active widget is a drag in progress), or
        // null.
        const kvn_widgetregistry* widgets = nullptr;
    };

    // Nudge steps in output pixels.
    static constexpr double nudge_pixels = 1.0;
    static constexpr double nudge_pixels_shift = 10.0;

    explicit kvn_keystone2_keys(editor_view editor) : editor_(std::move(editor)) {}

    t_eventreceiver_event_result handle_key_event(const kvn_wxkeyevent& event) const;

    // Ctrl with an arrow key (314 left, 315 up, 316 right, 317 down).
    void step_pivot_selection(int key) const;
    // Every selected pivot moves by the key's step (none for a key that is
    // no arrow), each recording its undo state.
    void nudge_selected_pivots(int key, bool shift) const;

private:
    static bool asks(const std::function<bool()>& question) { return question && question(); }

    editor_view editor_;
};
