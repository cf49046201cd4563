// The program's own message box: a modal question or note that is shown
// only while message boxes are switched on ("/stability/"
// "open_error_message_boxes", default 1, as the reporter's settings follow
// it: kvn_report.h). Switched off, it is not shown and
// answers at once: OK for a plain OK box (style exactly wxOK), No when the
// style asks for No as the default button (wxNO_DEFAULT), else Yes. A
// question whose unattended Yes would be dangerous therefore carries
// wxNO_DEFAULT. Shown, its first button answers Yes even when it reads "Ok".
//
// The box is the program's own window (kvn_messagebox_dialog.h), built at
// construction and run through the modal dialogs the caller hands it
// (kvn_modal_dialogs.h), so tests answer it without a user. It opens where
// the last box was left and stores its place in the settings store the
// caller hands it when it goes, shown or not.
//
// GUI thread only: ShowModal blocks until the box is answered.
#pragma once
#include <wx/gdicmn.h>
#include <wx/string.h>

#include "foundation/desktop/kvn_messagebox_dialog.h"

class wxWindow;
class kvn_modal_dialogs;
class kvn_config;

class kvn_messagebox {
public:
    // style: the toolkit's message box bits (wxOK, wxYES_NO, wxCANCEL,
    // wxNO_DEFAULT, wxICON_*, wxCENTRE, wxSTAY_ON_TOP). The dialogs and the
    // store must outlive the box.
    kvn_messagebox(kvn_modal_dialogs& dialogs, kvn_config& config, wxWindow* parent, const wxString& message,
                   const wxString& caption, long style, const wxPoint& position = wxDefaultPosition);

    // The toolkit id of the answer: wxID_OK (unattended only), wxID_YES,
    // wxID_NO or wxID_CANCEL.
    int ShowModal();

    // The answer given when message boxes are switched off.
    static int unattended_answer(long style);

    kvn_messagebox_dialog& window() { return dialog_; }

private:
    kvn_modal_dialogs& dialogs_;
    long style_;
    kvn_messagebox_dialog dialog_;
};
