/*
 * Lets the user pick a file name on a double click and keeps it as the button's text. The
 * selector's answer leads to one of three ends: a new name, an emptied text after a confirming
 * question, or no change; only the first two notify the target.
 */
#include "widgetkinds/buttons/kvn_filenamebutton.h"

#include <wx/defs.h>
#include <wx/filedlg.h>

#include "foundation/desktop/kvn_messagebox.h"
#include "foundation/desktop/kvn_modal_dialogs.h"
#include "foundation/report/kvn_translation.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_target_notification.h"

kvn_filenamebutton::kvn_filenamebutton(const wxString& file_wildcard) { set_wildcard(file_wildcard); }

void kvn_filenamebutton::set_wildcard(const wxString& file_wildcard) {
    wildcard = file_wildcard;
    dialog_message = translate("Choose a file of type") + " " + wildcard;
    // A folder or file name kept for the former wildcard would not fit the new one.
    default_path.clear();
    default_filename.clear();
}

void kvn_filenamebutton::handle_mouseevent(const t_widget_mouse_event& event) {
    // The dialogs finish before the text button sees the event, so it already works with the new
    // text.
    if (event.kind == kvn_mouse_kind::double_click) choose_file();
    kvn_textbutton::handle_mouseevent(event);
}

void kvn_filenamebutton::choose_file() {
    kvn_file_dialog_request request;
    request.message = dialog_message;
    request.default_dir = default_path;
    request.default_file = default_filename;
    request.wildcard = wildcard;
    request.style = wxFD_OPEN;
    request.position = wxDefaultPosition;
    const kvn_file_dialog_answer answer = kvn_app_context::current().modal_dialogs().show_file_dialog(nullptr, request);
    // No as the unattended answer: with message boxes switched off, a
    // cancelled selector keeps the file name.
    kvn_app_context& context = kvn_app_context::current();
    // The box is only prepared here; it is shown when the selector was cancelled.
    kvn_messagebox clear_box(context.modal_dialogs(), context.config(), nullptr, translate("Clear filename?"),
                             translate("Clear filename?"), wxYES_NO | wxNO_DEFAULT);
    if (answer.confirmed) {
        text = answer.path;
    } else if (clear_box.ShowModal() == wxID_YES) {
        text.clear();
    } else {
        return;
    }
    notify_widget_target(target, target_index, 0.0f, kind_text_changed);
}
