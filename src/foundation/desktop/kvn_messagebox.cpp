/*
 * Decides whether a message box is shown or answered from its style alone. The dialog window is
 * built with the object in both cases, and the switch is read at each ShowModal call.
 */
#include "foundation/desktop/kvn_messagebox.h"

#include <wx/defs.h>

#include "foundation/desktop/kvn_modal_dialogs.h"
#include "foundation/report/kvn_report.h"

kvn_messagebox::kvn_messagebox(kvn_modal_dialogs& dialogs, kvn_config& config, wxWindow* parent,
                               const wxString& message, const wxString& caption, long style, const wxPoint& position)
    : dialogs_(dialogs), style_(style), dialog_(parent, config, message, caption, style, position) {}

int kvn_messagebox::unattended_answer(long style) {
    // This tests equality, not a bit, so wxOK combined with an icon bit goes on to the checks
    // below.
    if (style == wxOK) return wxID_OK;
    if (style & wxNO_DEFAULT) return wxID_NO;
    return wxID_YES;
}

int kvn_messagebox::ShowModal() {
    if (!message_boxes_on()) return unattended_answer(style_);
    return dialogs_.show_modal_dialog(dialog_);
}
