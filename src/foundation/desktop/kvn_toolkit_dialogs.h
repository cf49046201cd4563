// The toolkit's own modal dialogs behind kvn_modal_dialogs.
#pragma once
#include "foundation/desktop/kvn_modal_dialogs.h"

// Answers each request by running a real toolkit dialog and blocking until the user closes it. It
// holds no state of its own, so one object can serve any number of calls, and it serves as the
// fallback where no other dialogs are installed.
class kvn_toolkit_dialogs : public kvn_modal_dialogs {
public:
    kvn_file_dialog_answer show_file_dialog(wxWindow* parent, const kvn_file_dialog_request& request) override;
    int show_message_box(wxWindow* parent, const wxString& message, const wxString& caption, long style,
                         const wxPoint& position) override;
    std::optional<wxString> show_text_entry(wxWindow* parent, const wxString& message, const wxString& caption,
                                            const wxString& value, long style) override;
    int show_modal_dialog(wxDialog& dialog) override;
    std::optional<wxColour> show_colour_dialog(wxWindow* parent, const wxColour& initial,
                                               const wxString& caption) override;

private:
    // Called by show_file_dialog when request.folder is set; wildcard and default_file are not
    // used here.
    kvn_file_dialog_answer show_folder_dialog(wxWindow* parent, const kvn_file_dialog_request& request);
};
