// kvn_filenamebutton: a text button whose text is a file name. A double
// click opens a file selector for opening a file; a chosen file becomes the
// text, and when none is chosen the message box "Clear filename?" offers to
// empty it. Either change tells the target (index, 0, 0, 17). Kind
// kvn_widget_kind::button; stored as a plain "Button".
//
// GUI thread only; the dialogs are modal (kvn_modal_dialogs.h).
#pragma once
#include <wx/string.h>

#include "widgets/kvn_textbutton.h"

class kvn_filenamebutton : public kvn_textbutton {
public:
    static constexpr float kind_text_changed = 17.0f;

    explicit kvn_filenamebutton(const wxString& wildcard);

    // The file selector shows the wildcard's files and asks "Choose a file
    // of type" (translated) followed by the wildcard; it opens without
    // default folder or file name.
    void set_wildcard(const wxString& wildcard);

    // On a double click the file selector (and perhaps the message box);
    // then, for every event, the text button's handling.
    void handle_mouseevent(const t_widget_mouse_event& event) override;

    const wxString& get_dialog_message() const { return dialog_message; }

private:
    void choose_file();

    wxString wildcard;
    wxString dialog_message;
    wxString default_path;
    wxString default_filename;
};
