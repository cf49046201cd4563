/*
 * Finds the modal dialogs among the toolkit's top level windows and tells whether the active event
 * loop is a nested one.
 */
#include "foundation/desktop/kvn_modal_state.h"

#include <vector>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/toplevel.h>

void kvn_end_modal_dialogs() {
    // Collected first: ending a dialog may change the list of windows.
    std::vector<wxDialog*> modal;
    for (wxWindow* window : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<wxDialog*>(window);
        if (dialog && dialog->IsModal()) modal.push_back(dialog);
    }
    for (wxDialog* dialog : modal) dialog->EndModal(wxID_CANCEL);
}

bool kvn_in_nested_event_loop() {
    const wxEventLoopBase* active = wxEventLoopBase::GetActive();
    // Without an active loop, as before the main loop starts, the answer is false.
    return active && !active->IsMain();
}
