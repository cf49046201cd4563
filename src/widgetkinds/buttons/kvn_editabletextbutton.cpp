/*
 * Turns a double click into a modal text entry that starts with the button's present text. The
 * target is told before the dialog opens, and again only if the user confirms.
 */
#include "widgetkinds/buttons/kvn_editabletextbutton.h"

#include <wx/defs.h>

#include "foundation/desktop/kvn_modal_dialogs.h"
#include "foundation/report/kvn_translation.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_target_notification.h"

kvn_editabletextbutton::kvn_editabletextbutton()
    : dialog_message(translate("Change Text")), dialog_caption(translate("Enter text")) {}

void kvn_editabletextbutton::handle_mouseevent(const t_widget_mouse_event& event) {
    if (event.kind == kvn_mouse_kind::double_click) {
        edit_in_dialog();
    } else {
        kvn_textbutton::handle_mouseevent(event);
    }
}

void kvn_editabletextbutton::edit_in_dialog() {
    notify_widget_target(target, target_index, 0.0f, kind_edit_opening);
    const std::optional<wxString> entered = kvn_app_context::current().modal_dialogs().show_text_entry(
        nullptr, dialog_message, dialog_caption, text, wxOK | wxCANCEL | wxCENTRE);
    // Cancelling gives no value, so the text stays and no second notification follows the opening
    // one. A confirmed empty string is a value and does replace the text.
    if (!entered) return;
    text = *entered;
    notify_widget_target(target, target_index, 0.0f, kind_text_changed);
}

void kvn_editabletextbutton::set_dialog_texts(const wxString& message, const wxString& caption) {
    dialog_message = message;
    dialog_caption = caption;
}
