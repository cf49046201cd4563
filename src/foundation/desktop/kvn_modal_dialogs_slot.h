// kvn_modal_dialogs_slot: the modal dialogs of the application context
// (kvn_app_context): the dialogs installed into it, else the toolkit's own.
// It asks for the installed dialogs at every call, so an object may keep a
// reference to the slot from its construction and still reach dialogs that
// a test installs later.
//
// GUI thread only.
#pragma once
#include "foundation/desktop/kvn_modal_dialogs.h"
#include "foundation/desktop/kvn_toolkit_dialogs.h"

class kvn_modal_dialogs_slot : public kvn_modal_dialogs {
public:
    // Puts dialogs in place of the toolkit's (null: the toolkit's again) and
    // gives back the dialogs that were installed before.
    kvn_modal_dialogs* install(kvn_modal_dialogs* dialogs);

    kvn_file_dialog_answer show_file_dialog(wxWindow* parent, const kvn_file_dialog_request& request) override;
    int show_message_box(wxWindow* parent, const wxString& message, const wxString& caption, long style,
                         const wxPoint& position) override;
    std::optional<wxString> show_text_entry(wxWindow* parent, const wxString& message, const wxString& caption,
                                            const wxString& value, long style) override;
    int show_modal_dialog(wxDialog& dialog) override;
    std::optional<wxColour> show_colour_dialog(wxWindow* parent, const wxColour& initial,
                                               const wxString& caption) override;

private:
    kvn_modal_dialogs& in_use();

    kvn_modal_dialogs* installed_ = nullptr;
    kvn_toolkit_dialogs toolkit_;
};
