// kvn_3D_selectable_group: a set of selectable parts that reacts to mouse
// events as one (a camera with its handles, a translation handle with its
// parts). While the cursor is on one of its members (kvn_3D_selectable_
// group_member) the group takes exclusive delivery of the canvas's mouse
// events; it gives it up when the cursor leaves, on release_mouse and on
// release_all (the editor calls that whenever it switches its tab).
//
// Every live group is in a process-wide set ordered by address. GUI thread
// only.
#pragma once
#include <set>
#include <vector>

#include <wx/event.h>
#include <wx/string.h>

#include "widgets/events/kvn_mutual_exclusive_eventreceiver.h"

class kvn_3D_selectable_object;

class kvn_3D_selectable_group : public wxEvtHandler, public kvn_mutual_exclusive_eventreceiver<wxMouseEvent> {
public:
    kvn_3D_selectable_group();
    ~kvn_3D_selectable_group() override;
    kvn_3D_selectable_group(const kvn_3D_selectable_group&) = delete;
    kvn_3D_selectable_group& operator=(const kvn_3D_selectable_group&) = delete;

    // Renders the group's parts in their pick colours.
    virtual void render_picking() = 0;
    // Takes / gives up exclusive delivery of mouse events.
    virtual void grab_mouse();
    virtual void release_mouse();
    // Translated label shown to the user.
    virtual wxString get_label() const = 0;

    // Nothing here; the event is not consumed.
    t_eventreceiver_event_result handle_event(wxMouseEvent event) override;

    // release_mouse of every live group, in address order.
    static void release_all();
    static const std::set<kvn_3D_selectable_group*>& all_groups();

protected:
    std::vector<kvn_3D_selectable_object*> group_members;  // not owning
};
