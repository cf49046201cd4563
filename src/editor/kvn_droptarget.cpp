/*
 * Tracks a file drag through the process-wide flag and hands a drop to one of two callbacks.
 * Entering and moving set the flag, leaving clears it, and a drop clears it once the callback has
 * returned or thrown. kvn_decide_drop picks the callback.
 */
#include "editor/kvn_droptarget.h"

#include "editor/kvn_drop_decision.h"
#include "foundation/report/kvn_report.h"
#include "foundation/system/kvn_shell_state.h"

bool kvn_is_file_drag_over() { return kvn_shell::is_file_drag_over(); }

kvn_droptarget::kvn_droptarget(load_show_callback load_show, add_media_callback add_media)
    : load_show_(std::move(load_show)), add_media_(std::move(add_media)) {}

wxDragResult kvn_droptarget::OnEnter(wxCoord x, wxCoord y, wxDragResult suggested) {
    return OnDragOver(x, y, suggested);
}

wxDragResult kvn_droptarget::OnDragOver(wxCoord, wxCoord, wxDragResult suggested) {
    kvn_shell::set_file_drag_over(true);
    return suggested;
}

void kvn_droptarget::OnLeave() { kvn_shell::set_file_drag_over(false); }

bool kvn_droptarget::OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& files) {
    // Keeps an exception from either callback out of the toolkit's event code and lets the flag
    // reset below run.
    try {
        const kvn_drop_decision decision = kvn_decide_drop(files, wxPoint(x, y), kvn_shell::canvas_height());
        if (decision.kind == kvn_drop_kind::load_show)
            load_show_(decision.files[0]);
        else
            add_media_(decision.files, decision.point);
    } catch (...) {
        KVN_INFO("S002:Drop File Error");
    }
    // Cleared whichever way the drop went, so a failed drop leaves no
    // drag-over state behind.
    kvn_shell::set_file_drag_over(false);
    return false;
}
