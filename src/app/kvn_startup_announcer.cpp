/*
 * Shows each start-up step in a modal box that holds the caller until it is closed, if the setting
 * asks for it.
 */
#include "app/kvn_startup_announcer.h"

#include <wx/msgdlg.h>

#include "foundation/config/kvn_config.h"

kvn_message_box_announcer::kvn_message_box_announcer(kvn_config& config) {
    show_ = config.get_bool("/stability/", "show_message_during_startup", false);
}

void kvn_message_box_announcer::announce(const wxString& step) {
    if (!show_) return;
    wxMessageDialog box(nullptr, step, "Init protocol", wxOK);
    box.ShowModal();
}
