/*
 * Shows the toolkit's dialogs and turns their results into the answers that kvn_modal_dialogs
 * promises. Apart from the dialog handed to show_modal_dialog, each one is created for a single
 * call, and its values are copied out before it is destroyed. Cancelling gives an unconfirmed
 * answer or an empty optional.
 */
#include "foundation/desktop/kvn_toolkit_dialogs.h"

// The generic message dialog builds on the toolkit's message dialog header.
#include <wx/msgdlg.h>

#include <wx/colordlg.h>
#include <wx/dialog.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/generic/msgdlgg.h>
#include <wx/textdlg.h>

kvn_file_dialog_answer kvn_toolkit_dialogs::show_file_dialog(wxWindow* parent, const kvn_file_dialog_request& request) {
    if (request.folder) return show_folder_dialog(parent, request);
    wxFileDialog dialog(parent, request.message, request.default_dir, request.default_file, request.wildcard,
                        request.style, request.position, wxDefaultSize, request.window_name);
    kvn_file_dialog_answer answer;
    // Any other code leaves the answer at its defaults, with confirmed false and no path.
    if (dialog.ShowModal() != wxID_OK) return answer;
    answer.confirmed = true;
    answer.path = dialog.GetPath();
    dialog.GetPaths(answer.paths);
    // Read while the dialog object still exists, so that the caller can remember where the user
    // left it.
    answer.position = dialog.GetPosition();
    return answer;
}

kvn_file_dialog_answer kvn_toolkit_dialogs::show_folder_dialog(wxWindow* parent,
                                                               const kvn_file_dialog_request& request) {
    wxDirDialog dialog(parent, request.message, request.default_dir, request.style, request.position, wxDefaultSize,
                       request.window_name);
    kvn_file_dialog_answer answer;
    if (dialog.ShowModal() != wxID_OK) return answer;
    answer.confirmed = true;
    answer.path = dialog.GetPath();
    // One folder is chosen, so the list gets that single path and callers can read paths as they
    // do for files.
    answer.paths.Add(answer.path);
    answer.position = dialog.GetPosition();
    return answer;
}

int kvn_toolkit_dialogs::show_message_box(wxWindow* parent, const wxString& message, const wxString& caption,
                                          long style, const wxPoint& position) {
    // The toolkit's own dialog class: its loop is the toolkit's modal loop,
    // which a termination signal can end (kvn_modal_state.h).
    wxGenericMessageDialog box(parent, message, caption, style, position);
    // ShowModal gives a wxID_ code such as wxID_YES, whereas the wxMessageBox function would give
    // wxYES, so the two must not be swapped.
    return box.ShowModal();
}

std::optional<wxString> kvn_toolkit_dialogs::show_text_entry(wxWindow* parent, const wxString& message,
                                                             const wxString& caption, const wxString& value,
                                                             long style) {
    wxTextEntryDialog dialog(parent, message, caption, value, style);
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    // An empty text confirmed with OK is returned as an empty string, which callers can tell apart
    // from the nullopt of a cancel.
    return dialog.GetValue();
}

int kvn_toolkit_dialogs::show_modal_dialog(wxDialog& dialog) { return dialog.ShowModal(); }

std::optional<wxColour> kvn_toolkit_dialogs::show_colour_dialog(wxWindow* parent, const wxColour& initial,
                                                                const wxString& caption) {
    const wxColour chosen = wxGetColourFromUser(parent, initial, caption);
    // wxGetColourFromUser signals a cancel with an invalid colour.
    if (!chosen.IsOk()) return std::nullopt;
    return chosen;
}
