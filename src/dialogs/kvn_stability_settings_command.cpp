/*
 * Runs the stability dialog between a load from the settings and a store back to them. The
 * controls are filled before the dialog is shown, and as the dialog object lives until run()
 * returns, its controls and position can still be read after the modal loop has ended. A setting
 * added to the dialog needs a line in both load_controls() and store_controls().
 */
#include "dialogs/kvn_stability_settings_command.h"

#include <wx/checkbox.h>
#include <wx/slider.h>

#include <algorithm>
#include <string>

#include "dialogs/kvn_dialogperfstab.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/config/kvn_settings_paths.h"
#include "foundation/desktop/kvn_modal_dialogs.h"
#include "foundation/desktop/kvn_window_geometry.h"

namespace {
// Used both to look up the dialog's place and to store it; the two uses must agree, or the dialog
// would not reopen where it was left.
constexpr const char* stability_dialog_name = "Stability";
}  // namespace

int kvn_stability_settings_command::run(wxWindow* parent) {
    kvn_dialogperfstab dialog(parent, dialogs_, config_, wxID_ANY, "Stability and Performance");
    load_controls(dialog);
    dialog.Move(get_dialog_position(config_, stability_dialog_name));
    const int answer = dialogs_.show_modal_dialog(dialog);
    if (answer == wxID_OK) store_controls(dialog);
    return answer;
}

void kvn_stability_settings_command::load_controls(kvn_dialogperfstab& dialog) {
    namespace s = kvn_settings;
    dialog.error_boxes()->SetValue(config_.get(s::stability_open_error_message_boxes));
    wxSlider* rate = dialog.framerate();
    // The limits come from the slider itself: with a maximum of 240, a stored 300 shows as 240. OK
    // then writes 240 back, since store_controls() reads the slider.
    rate->SetValue(std::clamp(config_.get(s::performance_framerate), rate->GetMin(), rate->GetMax()));
    dialog.vsync()->SetValue(config_.get(s::performance_vsync));
    dialog.optimize_ssd()->SetValue(config_.get(s::performance_checkbox_optimize_ssd));
    dialog.power()->SetValue(config_.get(s::stability_power_management));
    dialog.flood_guard()->SetValue(config_.get(s::performance_prevent_queue_flood));
}

void kvn_stability_settings_command::store_controls(const kvn_dialogperfstab& dialog) {
    namespace s = kvn_settings;
    const std::string section = s::dialog_position_section(stability_dialog_name);
    const wxPoint position = dialog.GetPosition();
    // The position keys carry no dialog name; the section tells this dialog's place from that of
    // others.
    config_.set_int(section, s::dialog_posx.key, position.x);
    config_.set_int(section, s::dialog_posy.key, position.y);
    config_.set(s::stability_open_error_message_boxes, dialog.error_boxes()->GetValue());
    config_.set(s::performance_framerate, dialog.framerate()->GetValue());
    config_.set(s::performance_vsync, dialog.vsync()->GetValue());
    config_.set(s::stability_power_management, dialog.power()->GetValue());
    config_.set(s::performance_checkbox_optimize_ssd, dialog.optimize_ssd()->GetValue());
    config_.set(s::performance_prevent_queue_flood, dialog.flood_guard()->GetValue());
}
