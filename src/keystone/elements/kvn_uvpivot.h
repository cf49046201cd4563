// kvn_uvpivot: a keystone element's own handle in the editor's UV view.
// Its position offsets every texture coordinate of the element; dragging it
// moves the element's texture area.
//
// While the pointer hovers it, it takes exclusive delivery of the canvas's
// mouse and key events and hands each to the keystone editor (through the
// owner); it gives them up when the pointer leaves. It takes no event while
// the Alt key is held, and otherwise those the owner accepts in its edit
// mode. A right-button release opens the owner's context popup.
//
// Kind number 61; stored as a "Pivot" element.
//
// GUI thread only.
#pragma once
#include <wx/event.h>

#include "widgets/events/kvn_mutual_exclusive_eventreceiver.h"
#include "widgets/events/kvn_wxkeyevent.h"
#include "widgets/pivots/kvn_pivot.h"

class kvn_keystone2pivot_owner;

class kvn_uvpivot : public kvn_pivot,
                    public kvn_mutual_exclusive_eventreceiver<wxMouseEvent>,
                    public kvn_mutual_exclusive_eventreceiver<kvn_wxkeyevent> {
public:
    kvn_uvpivot() : kvn_pivot(false) {}
    ~kvn_uvpivot() override;

    // The element that holds the handle (not owning; it outlives the
    // handle). Required before the first event or draw.
    void set_owner(kvn_keystone2pivot_owner* element) { owner = element; }
    kvn_keystone2pivot_owner* get_owner() const { return owner; }

    int get_type_id() const override { return kind; }
    // Hover takes exclusive delivery, leave gives it up (no further
    // handling); a right-button release requests the owner's context
    // popup; every kind but hover and leave then goes to the pivot.
    void handle_mouseevent(const t_widget_mouse_event& event) override;
    // The button frame, then the owner's context popups.
    void draw() override;
    // False while Alt is held; else whether the owner accepts the kind of
    // the event being dispatched.
    bool hit_test(int x, int y) const override;

    // The exclusive receivers: hand the event to the keystone editor.
    t_eventreceiver_event_result handle_event(wxMouseEvent event) override;
    t_eventreceiver_event_result handle_event(kvn_wxkeyevent event) override;

private:
    kvn_keystone2pivot_owner* owner = nullptr;
};
