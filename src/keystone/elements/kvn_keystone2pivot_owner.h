// kvn_keystone2pivot_owner: what the grid pivots, their UV handles and the
// element's UV-view handle (kvn_uvpivot) ask of the mapping element that
// owns them. The element implements it; tests use a fake.
//
// Every call comes on the GUI thread; all are required.
#pragma once
#include <cstdint>
#include <utility>

#include <wx/event.h>

#include "widgets/events/kvn_widget_mouse_event.h"
#include "widgets/events/kvn_wxkeyevent.h"

class kvn_keystone2pivot_owner {
public:
    virtual ~kvn_keystone2pivot_owner() = default;

    // The mesh must be rebuilt before the next draw (a pivot or UV handle
    // moved).
    virtual void mark_mesh_dirty() = 0;
    // The edit mode: 0 "Lock", 1 "Element Mode", 2 "Pivot Mode".
    virtual std::int32_t get_edit_mode() const = 0;
    // The element pivot's position: the offset of the whole element in the
    // mapping view.
    virtual std::pair<double, double> get_element_position() const = 0;
    // Whether the element and its UV handle take a mouse event of this kind
    // in the current edit mode.
    virtual bool accepts_mouse_event(const t_widget_mouse_event& event) const = 0;
    // Draws the element's context popup and rename popup (inside an ImGui
    // frame).
    virtual void draw_context_popups() = 0;
    // The element widget's identifier, which names its context popup.
    virtual std::uint32_t get_owner_widget_id() const = 0;
    // Hand an event to the keystone editor's own mouse or key handling.
    virtual void forward_mouse_to_editor(const wxMouseEvent& event) = 0;
    virtual void forward_key_to_editor(const kvn_wxkeyevent& event) = 0;
};
