/*
 * Fills the dialog from the settings, runs it modally and copies its state into an answer.
 * Everything is put into the dialog before it is shown and read back after it closes, while the
 * object still lives in this function. The settings are only read, so the returned answer is the
 * sole result.
 */
#include "widgetkinds/sliders/kvn_show_intcontrol_settings.h"

#include <wx/choice.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "foundation/desktop/kvn_main_frame.h"
#include "foundation/desktop/kvn_modal_dialogs.h"
#include "foundation/report/kvn_translation.h"
#include "widgetkinds/sliders/kvn_dialog_intcontrol.h"
#include "widgets/kvn_app_context.h"

std::optional<kvn_intcontrol_settings_answer> kvn_show_intcontrol_settings(const kvn_intcontrol_settings& settings) {
    kvn_dialog_intcontrol dialog(get_main_frame(), wxID_ANY, translate("Number Settings"));
    // The limits may come in either order: 100 and 0 are handed over as 0 to 100. The range
    // precedes the value, so that the value meets the new limits.
    dialog.number_field->SetRange(std::min(settings.minimum, settings.maximum),
                                  std::max(settings.minimum, settings.maximum));
    dialog.number_field->SetValue(settings.value);
    dialog.update_controls(kvn_dialog_intcontrol::update_from_state);
    dialog.format_choice->SetSelection(settings.display_format);
    dialog.format_selection = settings.display_format;
    dialog.time_flag = settings.time_value;
    dialog.format_choice->Enable(settings.time_value);
    dialog.time_field->Enable(settings.time_value);
    // Time and number entry exclude each other: one of the two fields is enabled, the other
    // disabled.
    dialog.number_field->Enable(!settings.time_value);
    dialog.Fit();
    dialog.update_controls(kvn_dialog_intcontrol::update_from_state);
    dialog.set_pool_allowed(settings.pool_allowed);
    if (settings.time_value) {
        dialog.time_field->SetValue(settings.label);
        dialog.update_controls(kvn_dialog_intcontrol::update_from_state);
    }
    dialog.set_pool_allowed(settings.pool_allowed);
    if (settings.pool_allowed && settings.uses_pool) dialog.set_value_text(settings.pool_text);

    // Any result but wxID_OK gives an empty optional.
    if (kvn_app_context::current().modal_dialogs().show_modal_dialog(dialog) != wxID_OK) return std::nullopt;
    kvn_intcontrol_settings_answer answer;
    answer.text = dialog.get_result_text();
    answer.pool_selected = dialog.is_pool_selected();
    answer.display_format = dialog.format_choice->GetSelection();
    return answer;
}
