// kvn_editabletextbutton: a text button whose text the user changes in a
// text entry dialog opened by a double click. The target hears (index, 0,
// 0, 16) before the dialog opens and (index, 0, 0, 17) when the text has
// changed. Kind kvn_widget_kind::button; stored as a plain "Button".
//
// GUI thread only; the dialog is modal (kvn_modal_dialogs.h).
#pragma once
#include <wx/string.h>

#include "widgets/kvn_textbutton.h"

class kvn_editabletextbutton : public kvn_textbutton {
public:
    // Notification kinds.
    static constexpr float kind_edit_opening = 16.0f;
    static constexpr float kind_text_changed = 17.0f;

    // The dialog asks "Change Text" under the caption "Enter text", both
    // translated.
    kvn_editabletextbutton();

    // A double click opens the dialog (it does not reach the text button's
    // handling); every other event goes to the text button.
    void handle_mouseevent(const t_widget_mouse_event& event) override;

    void set_dialog_texts(const wxString& message, const wxString& caption);

private:
    void edit_in_dialog();

    wxString dialog_message;
    wxString dialog_caption;
};
