/*
 * Carries the media settings from the store into a modal dialog and back. run builds the dialog
 * and has load_controls fill it; store_controls copies the values back only when the dialog ends
 * with OK. The two copies must mirror each other, including the shift by one for layer and track,
 * or a plain OK would alter settings the user never touched. The live devices page and the sender
 * rows store their own parts in the middle of that sequence, and the capture size goes to a second
 * store as well.
 */
#include "dialogs/kvn_media_settings_command.h"

#include <wx/checkbox.h>
#include <wx/config.h>
#include <wx/radiobox.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>

#include <string>

#include "dialogs/kvn_dialogmedia.h"
#include "dialogs/kvn_live_devices_page.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/config/kvn_settings_paths.h"
#include "foundation/desktop/kvn_modal_dialogs.h"
#include "foundation/desktop/kvn_window_geometry.h"
#include "foundation/report/kvn_report.h"
#include "foundation/report/kvn_translation.h"
#include "platform/kvn_registry_config.h"

namespace {
constexpr const char* media_dialog_name = "Media";

// A stored choice outside the box's choices leaves the box as it is.
void media_select(wxRadioBox* box, int choice) {
    // With three choices, 0 to 2 are selected, while -1 or 3 changes nothing.
    if (choice >= 0 && choice < static_cast<int>(box->GetCount())) box->SetSelection(choice);
}
}  // namespace

int kvn_media_settings_command::run(wxWindow* parent) {
    kvn_dialogmedia dialog(parent, config_, choosers_, dialogs_, cache_);
    load_controls(dialog);
    wxCommandEvent plain;
    // The toggle handler is run by hand with an empty event, since no click has happened yet. What
    // it writes is stored before the dialog is shown, so Cancel does not take it back.
    dialog.OnVirtualCaptureToggled(plain);
    dialog.Move(get_dialog_position(config_, media_dialog_name));
    const int answer = dialogs_.show_modal_dialog(dialog);
    if (answer == wxID_OK) store_controls(dialog);
    return answer;
}

void kvn_media_settings_command::load_controls(kvn_dialogmedia& dialog) {
    namespace s = kvn_settings;
    dialog.prefer_external()->SetValue(config_.get(s::media_ffmpeg_prefer_external));
    dialog.preloaded_decoders()->SetValue(config_.get(s::media_ffmpeg_preloaded_decoders));
    dialog.as_limit()->SetValue(config_.get(s::media_swf_aslimit));
    dialog.capture_width()->SetValue(config_.get(s::media_live_virtual_width));
    dialog.capture_height()->SetValue(config_.get(s::media_live_virtual_height));
    // Sets the page's option boxes only; the device rows come from the page's own fill.
    dialog.live_page()->load_options(config_);
    dialog.hardware_acceleration()->SetValue(config_.get(s::media_ffmpeg_use_hardware_acceleration));
    dialog.pure_internal()->SetValue(config_.get(s::media_virtual_pure_internal));
    media_select(dialog.horizontal_alignment(), config_.get(s::media_text_text_halignment));
    media_select(dialog.vertical_alignment(), config_.get(s::media_text_text_valignment));
    dialog.background_alpha()->SetValue(config_.get(s::media_text_text_bg_alpha));
    dialog.horizontal_offset()->SetValue(config_.get(s::media_text_text_anchorh));
    dialog.vertical_offset()->SetValue(config_.get(s::media_text_text_anchorv));
    dialog.line_spacing()->SetValue(config_.get(s::media_text_line_spacing));
    dialog.outline_width()->SetValue(config_.get(s::media_text_outline_width));
    // The settings count from 0 and the dialog from 1: a stored 0 is shown as 1, and
    // store_controls takes the 1 off again.
    dialog.layer_position()->SetValue(config_.get(s::media_text_text_layer_pos) + 1);
    dialog.track_position()->SetValue(config_.get(s::media_text_text_track_pos) + 1);
    dialog.standard_time()->SetValue(config_.get(s::media_text_text_standard_time));
    dialog.cut_out_text()->SetValue(config_.get(s::media_text_text_cut_out_text));
    dialog.pdf_resolution()->SetValue(config_.get(s::media_pdf_pdf_render_resolution_dpi));
}

void kvn_media_settings_command::store_controls(kvn_dialogmedia& dialog) {
    namespace s = kvn_settings;
    // Switched before the first write: under the C numeric locale a fraction is formatted as 1.5,
    // where some user locales would give 1,5.
    set_c_numeric_locale();
    const std::string section = s::dialog_position_section(media_dialog_name);
    // The dialog object outlives its modal loop, as run owns it, so this is the place where the
    // user left the window.
    const wxPoint position = dialog.GetPosition();
    config_.set_int(section, s::dialog_posx.key, position.x);
    config_.set_int(section, s::dialog_posy.key, position.y);
    config_.set(s::media_ffmpeg_prefer_external, dialog.prefer_external()->GetValue());
    config_.set(s::media_ffmpeg_preloaded_decoders, dialog.preloaded_decoders()->GetValue());
    config_.set(s::media_ffmpeg_use_hardware_acceleration, dialog.hardware_acceleration()->GetValue());
    config_.set(s::media_swf_aslimit, dialog.as_limit()->GetValue());
    dialog.live_page()->store_receive_options(config_);
    dialog.store_virtual_sender_rows();
    dialog.live_page()->store_redraw_options(config_);
    // Each listed device writes to its own section, so this call does not touch the option boxes'
    // keys stored around it.
    dialog.live_page()->store_opening_states(config_);
    config_.set(s::media_virtual_pure_internal, dialog.pure_internal()->GetValue());
    config_.set(s::media_live_virtual_width, dialog.capture_width()->GetValue());
    config_.set(s::media_live_virtual_height, dialog.capture_height()->GetValue());
    store_camera_size(dialog);
    // Stores the box's current choice. If the stored number was out of range, media_select left
    // the box alone, and OK now replaces that number with the box's own selection.
    config_.set(s::media_text_text_halignment, dialog.horizontal_alignment()->GetSelection());
    config_.set(s::media_text_text_valignment, dialog.vertical_alignment()->GetSelection());
    config_.set(s::media_text_text_bg_alpha, dialog.background_alpha()->GetValue());
    config_.set(s::media_text_text_anchorh, dialog.horizontal_offset()->GetValue());
    config_.set(s::media_text_text_anchorv, dialog.vertical_offset()->GetValue());
    config_.set(s::media_text_line_spacing, dialog.line_spacing()->GetValue());
    config_.set(s::media_text_outline_width, dialog.outline_width()->GetValue());
    // Undoes the shift made in load_controls: a shown 3 is stored as 2.
    config_.set(s::media_text_text_layer_pos, dialog.layer_position()->GetValue() - 1);
    config_.set(s::media_text_text_track_pos, dialog.track_position()->GetValue() - 1);
    config_.set(s::media_text_text_standard_time, dialog.standard_time()->GetValue());
    config_.set(s::media_text_text_cut_out_text, dialog.cut_out_text()->GetValue());
    config_.set(s::media_pdf_pdf_render_resolution_dpi, dialog.pdf_resolution()->GetValue());
}

// The virtual camera's size in the KVNBase store; its rate stays as it is.
void kvn_media_settings_command::store_camera_size(const kvn_dialogmedia& dialog) {
    // Writes the numbers just stored as the virtual capture size a second time, into a store
    // separate from config_. The values reach the user's file only with the save below.
    kvn_registry_config registry;
    wxConfigBase* store = registry.store();
    if (store) {
        // The cast picks the overload of Write that takes a long.
        store->Write("/media/virtual/width", static_cast<long>(dialog.capture_width()->GetValue()));
        store->Write("/media/virtual/height", static_cast<long>(dialog.capture_height()->GetValue()));
    }
    // save is tried only when there is a store, and a missing store is reported like a failed
    // save. The error does not stop store_controls, which goes on with the text and PDF settings.
    if (!store || !registry.save())
        KVN_ERROR("C008: Cannot write the virtual camera settings " +
                  wxString::FromUTF8(kvn_registry_config::user_file().string()));
}
