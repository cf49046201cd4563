// Modal dialogs that the program asks the user with. The program uses the
// toolkit's dialogs (kvn_toolkit_dialogs); a test hands its own answers in
// their place so that no dialog ever waits for a user. Code that shows a
// dialog is handed the dialogs by its owner; widgets made from a file find
// them in the application context (kvn_modal_dialogs_slot).
//
// GUI thread only: every member blocks until the dialog is answered.
#pragma once
#include <optional>

#include <wx/arrstr.h>
#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

class wxDialog;
class wxWindow;

// What a file dialog shows. With folder set it is a folder chooser: it
// shows message and starts in default_dir; style takes the folder
// chooser's bits (wxDD_*), and the answer's path is the chosen folder.
struct kvn_file_dialog_request {
    wxString message;
    wxString default_dir;
    wxString default_file;
    wxString wildcard;
    long style = 0;  // wxFD_OPEN or wxFD_SAVE, optionally with wxFD_OVERWRITE_PROMPT
    wxPoint position;
    wxString window_name;
    bool folder = false;
};

// How the user left a file dialog.
struct kvn_file_dialog_answer {
    bool confirmed = false;  // false: cancelled, nothing else is set
    wxString path;           // the chosen path
    wxArrayString paths;     // every chosen path (one without multiple selection)
    wxPoint position;        // where the dialog was when it closed
};

class kvn_modal_dialogs {
public:
    virtual ~kvn_modal_dialogs() = default;

    // Shows a file dialog over parent (null: no parent) and waits for the
    // user. Called on the GUI thread; required of every implementation.
    virtual kvn_file_dialog_answer show_file_dialog(wxWindow* parent, const kvn_file_dialog_request& request) = 0;

    // Shows a message box over parent (null: no parent) with the toolkit's
    // message box style bits and waits for the answer: the toolkit id of the
    // pressed button (wxID_OK, wxID_YES, wxID_NO, wxID_CANCEL). Called on the
    // GUI thread; required of every implementation.
    virtual int show_message_box(wxWindow* parent, const wxString& message, const wxString& caption, long style,
                                 const wxPoint& position) = 0;

    // Shows a text entry dialog over parent (null: no parent) with the
    // toolkit's text entry style bits (wxOK, wxCANCEL, wxCENTRE), the field
    // holding value, and waits for the user: the entered text, or nothing
    // when the dialog was cancelled. Called on the GUI thread; required of
    // every implementation.
    virtual std::optional<wxString> show_text_entry(wxWindow* parent, const wxString& message, const wxString& caption,
                                                    const wxString& value, long style) = 0;
    // Shows one of the program's own dialogs, built and set up by the
    // caller, modally and waits for it to end: the code it ended with
    // (wxID_OK, wxID_CANCEL, ...). The caller reads the answer from the
    // dialog's controls afterwards and destroys it. An implementation that
    // answers in place of a user sets the controls as a user would and ends
    // with the code of the button it pressed. Called on the GUI thread;
    // required of every implementation.
    virtual int show_modal_dialog(wxDialog& dialog) = 0;
    // Shows the toolkit's colour chooser over parent (null: no parent),
    // starting at initial and titled caption, and waits for the user: the
    // chosen colour, or nothing when the chooser was cancelled. Called on
    // the GUI thread; an implementation without a chooser answers nothing.
    virtual std::optional<wxColour> show_colour_dialog(wxWindow* parent, const wxColour& initial,
                                                       const wxString& caption) {
        return std::nullopt;
    }
};
