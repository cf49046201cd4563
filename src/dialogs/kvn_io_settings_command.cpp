/*
 * Runs the External IO dialog from start to end and moves its OSC page between the settings store
 * and the controls. run fills the controls before the dialog is shown and reads them back only
 * after OK, while the dialog object still exists. The receiver pages follow the same pattern
 * through their own pair of load and store methods. The send filter is the one value here that
 * also goes to a live object, the OSC object, when there is one.
 */
#include "dialogs/kvn_io_settings_command.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <string>

#include "dialogs/kvn_IOdialog.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/config/kvn_settings_paths.h"
#include "foundation/desktop/kvn_modal_dialogs.h"
#include "foundation/desktop/kvn_window_geometry.h"
#include "net/osc/kvn_osc.h"

namespace {

// Used both to read the stored position and to name the section it is written to. The two uses
// must agree, or the dialog would not reopen where it was left.
constexpr const char* dialog_name = "IO";

// The two overloads differ by argument type: settings text is UTF-8 and becomes a wxString for a
// control, and a control's text goes back the same way.
wxString command_utf8(const std::string& text) { return wxString::FromUTF8(text); }
std::string command_utf8(const wxString& text) { return std::string(text.utf8_str()); }

}  // namespace

int kvn_io_settings_command::run(wxWindow* parent) {
    kvn_IOdialog dialog(parent, wxID_ANY, "External IO Settings", wxDefaultPosition, wxDefaultSize, config_, receivers_,
                        dialogs_, devices_);
    // Filling comes before showing, since the modal call returns only when the user is done. A
    // control filled later would overwrite the user's input.
    load_osc_controls(dialog);
    load_receiver_controls(dialog);
    dialog.Move(get_dialog_position(config_, dialog_name));
    const int answer = dialogs_.show_modal_dialog(dialog);
    if (answer == wxID_OK) {
        const std::string section = kvn_settings::dialog_position_section(dialog_name);
        // The dialog is a local object, so its window and controls can still be read after the
        // modal loop has ended.
        const wxPoint position = dialog.GetPosition();
        config_.set_int(section, kvn_settings::dialog_posx.key, position.x);
        config_.set_int(section, kvn_settings::dialog_posy.key, position.y);
        store_osc_controls(dialog);
        store_receiver_controls(dialog);
    }
    return answer;
}

// Covers the same controls as store_osc_controls. A control that is only loaded would lose the
// user's edit, and one that is only stored would write its initial state over the setting.
void kvn_io_settings_command::load_osc_controls(kvn_IOdialog& dialog) {
    namespace s = kvn_settings;
    const kvn_IOdialog::osc_controls& c = dialog.osc();
    c.timesync->SetValue(config_.get(s::osc_broadcast_timesync));
    c.broadcast_address->SetValue(command_utf8(config_.get(s::osc_broadcast_address)));
    c.distribute_io_events->SetValue(config_.get(s::osc_broadcast_distribute_io_events));
    c.synchronize_clips->SetValue(config_.get(s::osc_broadcast_synchronize_clips));
    c.receive->SetValue(config_.get(s::osc_receive));
    c.dump_received->SetValue(config_.get(s::osc_dump_received));
    c.silent_resolver_error->SetValue(config_.get(s::osc_silent_resolver_error));
    c.receive_port->SetValue(config_.get(s::osc_receiving_port));
    c.mtu_size->SetValue(config_.get(s::osc_sending_mtu_size));
    c.send->SetValue(config_.get(s::osc_send));
    c.send_address->SetValue(command_utf8(config_.get(s::osc_sending_address)));
    c.send_port->SetValue(config_.get(s::osc_sending_port));
    // The default for the filter is found at run time: a stored filter wins, otherwise the OSC
    // object's own filter is shown, and without that object an empty text. That is why get_string
    // is called with an explicit default instead of get with the setting.
    const std::string current_filter = osc_ ? osc_->load_send_filter() : std::string();
    const kvn_string_setting& filter = s::osc_sending_filter_out;
    c.filter->SetValue(command_utf8(config_.get_string(filter.section, filter.key, current_filter)));
    c.sendingreply->SetValue(config_.get(s::osc_sendingreply));
    c.sendlivesign->SetValue(config_.get(s::osc_sendingreply_sendlivesign));
    c.reply_address->SetValue(command_utf8(config_.get(s::osc_sendingreply_address)));
    c.reply_port->SetValue(config_.get(s::osc_sendingreply_port));
    c.rs232_connect->SetValue(config_.get(s::osc_rs232_receive_osc_rs232));
    c.rs232_comport->SetValue(config_.get(s::osc_rs232_comport_number));
    c.rs232_translate_int->SetValue(config_.get(s::osc_rs232_translate_int));
}

// Writes each control whether or not it was changed, so after OK the settings hold the full state
// of the page, including values that were only defaults before.
void kvn_io_settings_command::store_osc_controls(const kvn_IOdialog& dialog) {
    namespace s = kvn_settings;
    const kvn_IOdialog::osc_controls& c = dialog.osc();
    config_.set(s::osc_broadcast_timesync, c.timesync->GetValue());
    config_.set(s::osc_broadcast_synchronize_clips, c.synchronize_clips->GetValue());
    config_.set(s::osc_broadcast_distribute_io_events, c.distribute_io_events->GetValue());
    config_.set(s::osc_broadcast_address, command_utf8(c.broadcast_address->GetValue()));
    config_.set(s::osc_receive, c.receive->GetValue());
    config_.set(s::osc_dump_received, c.dump_received->GetValue());
    config_.set(s::osc_silent_resolver_error, c.silent_resolver_error->GetValue());
    config_.set(s::osc_receiving_port, c.receive_port->GetValue());
    config_.set(s::osc_sending_mtu_size, c.mtu_size->GetValue());
    config_.set(s::osc_send, c.send->GetValue());
    config_.set(s::osc_sending_port, c.send_port->GetValue());
    config_.set(s::osc_sending_address, command_utf8(c.send_address->GetValue()));
    // The text is converted once, so that the store and the OSC object receive the same filter.
    // The store gets it even without an OSC object, and the next load then finds it there.
    const std::string filter = command_utf8(c.filter->GetValue());
    config_.set(s::osc_sending_filter_out, filter);
    if (osc_) osc_->set_send_filter(filter);
    config_.set(s::osc_sendingreply, c.sendingreply->GetValue());
    config_.set(s::osc_sendingreply_sendlivesign, c.sendlivesign->GetValue());
    config_.set(s::osc_sendingreply_port, c.reply_port->GetValue());
    config_.set(s::osc_sendingreply_address, command_utf8(c.reply_address->GetValue()));
    config_.set(s::osc_rs232_receive_osc_rs232, c.rs232_connect->GetValue());
    config_.set(s::osc_rs232_comport_number, c.rs232_comport->GetValue());
    config_.set(s::osc_rs232_translate_int, c.rs232_translate_int->GetValue());
}
