/*
 * Forwards each dialog call to whichever dialogs in_use picks at that moment: the installed ones,
 * or the slot's own toolkit object while the pointer is null. Nothing is cached between calls, so
 * a change made through install takes effect with the next call.
 */
#include "foundation/desktop/kvn_modal_dialogs_slot.h"

#include <utility>

// The slot never deletes the dialogs it is given, so they must stay alive until they are replaced.
// Passing the returned pointer back to install restores the earlier state, null included.
kvn_modal_dialogs* kvn_modal_dialogs_slot::install(kvn_modal_dialogs* dialogs) {
    return std::exchange(installed_, dialogs);
}

kvn_modal_dialogs& kvn_modal_dialogs_slot::in_use() { return installed_ ? *installed_ : toolkit_; }

kvn_file_dialog_answer kvn_modal_dialogs_slot::show_file_dialog(wxWindow* parent,
                                                                const kvn_file_dialog_request& request) {
    return in_use().show_file_dialog(parent, request);
}

int kvn_modal_dialogs_slot::show_message_box(wxWindow* parent, const wxString& message, const wxString& caption,
                                             long style, const wxPoint& position) {
    return in_use().show_message_box(parent, message, caption, style, position);
}

std::optional<wxString> kvn_modal_dialogs_slot::show_text_entry(wxWindow* parent, const wxString& message,
                                                                const wxString& caption, const wxString& value,
                                                                long style) {
    return in_use().show_text_entry(parent, message, caption, value, style);
}

int kvn_modal_dialogs_slot::show_modal_dialog(wxDialog& dialog) { return in_use().show_modal_dialog(dialog); }

std::optional<wxColour> kvn_modal_dialogs_slot::show_colour_dialog(wxWindow* parent, const wxColour& initial,
                                                                   const wxString& caption) {
    return in_use().show_colour_dialog(parent, initial, caption);
}
