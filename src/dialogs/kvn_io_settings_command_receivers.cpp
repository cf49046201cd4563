// The External IO settings command's part for the receiver pages:
// "DMX/Art-Net", "Barco e2", "MIDI/Generators", "Audio Devices" and "Wii".
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/radiobox.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dialogs/kvn_IOdialog.h"
#include "dialogs/kvn_io_settings_command.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"

namespace {

// Overloads for both directions: UTF-8 settings text to a wxString for the controls, and a
// control's text back to UTF-8.
wxString receivers_utf8(const std::string& text) { return wxString::FromUTF8(text); }
std::string receivers_utf8(const wxString& text) { return std::string(text.utf8_str()); }

// The entry equal to text ignoring case, wxNOT_FOUND for none.
int find_ignoring_case(const wxChoice& choice, const wxString& text) {
    // The first match wins. The false argument turns case sensitivity off, so a stored "ethernet
    // 1" finds the entry "Ethernet 1".
    for (unsigned i = 0; i < choice.GetCount(); ++i)
        if (choice.GetString(i).IsSameAs(text, false)) return static_cast<int>(i);
    // SetSelection takes this value as "select nothing", so the caller can pass the result on
    // without a test.
    return wxNOT_FOUND;
}

// The beat detection kinds: 0 "Automatic", 1 "Manual", 2 "Midi Sync".
constexpr int beat_detection_kinds = 3;

}  // namespace

// Fills the DMX and Art-Net controls itself and leaves the TCP, MIDI, generator, audio and Wii
// controls to the helper at the end. Each control set by the two is read back by the matching
// store method; a new one needs a line on both sides.
void kvn_io_settings_command::load_receiver_controls(kvn_IOdialog& dialog) {
    namespace s = kvn_settings;
    const kvn_IOdialog::dmx_controls& d = dialog.dmx();
    d.log_dmx_input->SetValue(config_.get(s::io_dmx_log_dmx_input));
    d.enttec->SetValue(config_.get(s::io_dmx_connectonstart));
    const wxString card = receivers_utf8(config_.get(s::io_dmx_artnet_networkinterface));
    // The list must already hold its cards, as nothing here adds any. A stored card that is not
    // listed leaves the list without a selection, and after OK an empty name is stored.
    d.network_card->SetSelection(find_ignoring_case(*d.network_card, card));
    d.short_name->SetValue(receivers_utf8(config_.get(s::io_dmx_artnet_shortname)));
    d.long_name->SetValue(receivers_utf8(config_.get(s::io_dmx_artnet_longname)));
    d.first_universe->SetValue(config_.get(s::io_dmx_artnet_firstuniverse));
    d.subnet->SetValue(config_.get(s::io_dmx_artnet_subnet));
    d.universe_count->SetValue(config_.get(s::io_dmx_artnet_universe_count));
    d.open_artnet->SetValue(config_.get(s::io_dmx_artnet_open_artnet));
    d.receive_local->SetValue(config_.get(s::io_dmx_artnet_receive_local));
    d.open_citp->SetValue(config_.get(s::io_dmx_artnet_open_citp));
    d.fixture_mode->SetValue(config_.get(s::io_translate_active_to_fixture_mode));
    // This folder is kept among the windows_misc settings although it is edited on the DMX page,
    // so a change here reaches whatever else uses that setting.
    d.library_folder->SetValue(receivers_utf8(config_.get(s::windows_misc_preload_media_base_lib_path)));
    d.citp_name->SetValue(receivers_utf8(config_.get(s::io_dmx_artnet_citp_name)));
    d.citp_port->SetValue(config_.get(s::io_dmx_artnet_citp_tcp_port));
    load_midi_and_audio_controls(dialog);
}

// Called only as the last step of load_receiver_controls. The order of the lines does not follow
// the pages: controls of the TCP, MIDI and audio groups are mixed.
void kvn_io_settings_command::load_midi_and_audio_controls(kvn_IOdialog& dialog) {
    namespace s = kvn_settings;
    const kvn_IOdialog::midi_controls& m = dialog.midi();
    const kvn_IOdialog::audio_controls& a = dialog.audio();
    const kvn_IOdialog::tcp_controls& t = dialog.tcp();
    t.open->SetValue(config_.get(s::io_tcpgeneric_tcpgeneric_open));
    t.log_input->SetValue(config_.get(s::io_tcpgeneric_tcpgeneric_log_input));
    t.port->SetValue(config_.get(s::io_tcpgeneric_tcpgeneric_port));
    m.showtimeloop->SetValue(config_.get(s::generators_showtimeloop));
    m.show_bpm_in_statusline->SetValue(config_.get(s::generators_show_bpm_in_statusline));
    // A stored kind the box does not have shows (and then stores) the first.
    const int kind = config_.get(s::generators_beatdetectiontype);
    // Keeps the index valid for SetSelection: 2 selects the third entry, while -1 or 3 selects the
    // first. The limit has to grow with the box when a kind is added, or the new kind would be
    // shown as the first.
    m.beatdetectiontype->SetSelection(kind >= 0 && kind < beat_detection_kinds ? kind : 0);
    a.open_audio->SetValue(config_.get(s::audiomanager_out_open_audio));
    a.silent_if_no_layer->SetValue(config_.get(s::audiomanager_clips_silent_if_no_layer));
    a.use_cascading_fade->SetValue(config_.get(s::audiomanager_clips_use_cascading_fade));
    m.translate_note_on_off->SetValue(config_.get(s::io_midi_translate_note_on_off));
    m.timesynctomtc->SetValue(config_.get(s::io_midi_timesynctomtc));
    m.sendtimecodetoplaylist->SetValue(config_.get(s::io_midi_sendtimecodetoplaylist));
    m.send_to_motorfader->SetValue(config_.get(s::io_midi_send_to_motorfader));
    // The list is rebuilt from the devices reported now. Clearing it first keeps a second load
    // into the same dialog from listing each device twice.
    m.devices->Clear();
    // An empty std::function throws when called, so it is tested first; without it the list stays
    // empty.
    if (devices_.midi_device_names)
        for (const std::string& name : devices_.midi_device_names()) m.devices->Append(receivers_utf8(name));
    // Walks the listed devices rather than the stored names, so a stored name without a listed
    // device is passed over. With "A" and "C" stored and "A" and "B" listed, only "A" is selected.
    // Two devices with the same name are both selected.
    const std::vector<std::string> active = config_.get(s::io_midi_devices_active_midi_devices);
    for (unsigned i = 0; i < m.devices->GetCount(); ++i)
        if (std::find(active.begin(), active.end(), receivers_utf8(m.devices->GetString(i))) != active.end())
            m.devices->SetSelection(static_cast<int>(i));
    a.open_wii->SetValue(config_.get(s::io_wii_open_wii));
}

// Counterpart of load_receiver_controls, run only after OK. It reads the controls and writes the
// settings, and does not itself tell a receiver about the change.
void kvn_io_settings_command::store_receiver_controls(const kvn_IOdialog& dialog) {
    namespace s = kvn_settings;
    const kvn_IOdialog::dmx_controls& d = dialog.dmx();
    config_.set(s::io_translate_active_to_fixture_mode, d.fixture_mode->GetValue());
    config_.set(s::io_dmx_connectonstart, d.enttec->GetValue());
    config_.set(s::io_dmx_log_dmx_input, d.log_dmx_input->GetValue());
    // GetString needs a valid index, so a list without a selection is handled apart. The text
    // stored is the entry as listed, so a name that was matched ignoring case is saved with the
    // list's spelling.
    const int card = d.network_card->GetSelection();
    config_.set(s::io_dmx_artnet_networkinterface,
                card == wxNOT_FOUND ? std::string() : receivers_utf8(d.network_card->GetString(card)));
    config_.set(s::io_dmx_artnet_shortname, receivers_utf8(d.short_name->GetValue()));
    config_.set(s::io_dmx_artnet_longname, receivers_utf8(d.long_name->GetValue()));
    config_.set(s::io_dmx_artnet_firstuniverse, d.first_universe->GetValue());
    config_.set(s::io_dmx_artnet_subnet, d.subnet->GetValue());
    config_.set(s::io_dmx_artnet_universe_count, d.universe_count->GetValue());
    config_.set(s::io_dmx_artnet_open_artnet, d.open_artnet->GetValue());
    config_.set(s::io_dmx_artnet_receive_local, d.receive_local->GetValue());
    config_.set(s::io_dmx_artnet_open_citp, d.open_citp->GetValue());
    config_.set(s::io_dmx_artnet_citp_name, receivers_utf8(d.citp_name->GetValue()));
    config_.set(s::windows_misc_preload_media_base_lib_path, receivers_utf8(d.library_folder->GetValue()));
    config_.set(s::io_dmx_artnet_citp_tcp_port, d.citp_port->GetValue());
    // The remaining pages are stored here; without this call their edits would be dropped although
    // the user chose OK.
    store_midi_and_audio_controls(dialog);
}

// Writes the controls that load_midi_and_audio_controls fills, including the Wii switch, which is
// held in the audio group of controls.
void kvn_io_settings_command::store_midi_and_audio_controls(const kvn_IOdialog& dialog) {
    namespace s = kvn_settings;
    const kvn_IOdialog::midi_controls& m = dialog.midi();
    const kvn_IOdialog::audio_controls& a = dialog.audio();
    const kvn_IOdialog::tcp_controls& t = dialog.tcp();
    config_.set(s::io_tcpgeneric_tcpgeneric_open, t.open->GetValue());
    config_.set(s::io_tcpgeneric_tcpgeneric_log_input, t.log_input->GetValue());
    config_.set(s::io_tcpgeneric_tcpgeneric_port, t.port->GetValue());
    config_.set(s::generators_showtimeloop, m.showtimeloop->GetValue());
    config_.set(s::generators_show_bpm_in_statusline, m.show_bpm_in_statusline->GetValue());
    // GetSelection gives -1 when nothing is selected; the maximum turns that into 0, the first
    // kind, and leaves 0, 1 and 2 as they are.
    config_.set(s::generators_beatdetectiontype, std::max(m.beatdetectiontype->GetSelection(), 0));
    config_.set(s::audiomanager_out_open_audio, a.open_audio->GetValue());
    config_.set(s::audiomanager_clips_silent_if_no_layer, a.silent_if_no_layer->GetValue());
    config_.set(s::audiomanager_clips_use_cascading_fade, a.use_cascading_fade->GetValue());
    // Collected anew from the list, so the stored names are exactly the ones selected now. With
    // "A" and "C" stored before and only "A" listed and selected, the new value is "A" alone. No
    // selection stores an empty list.
    std::vector<std::string> chosen;
    for (unsigned i = 0; i < m.devices->GetCount(); ++i)
        if (m.devices->IsSelected(static_cast<int>(i))) chosen.push_back(receivers_utf8(m.devices->GetString(i)));
    config_.set(s::io_midi_devices_active_midi_devices, chosen);
    config_.set(s::io_midi_translate_note_on_off, m.translate_note_on_off->GetValue());
    config_.set(s::io_midi_send_to_motorfader, m.send_to_motorfader->GetValue());
    config_.set(s::io_midi_timesynctomtc, m.timesynctomtc->GetValue());
    config_.set(s::io_midi_sendtimecodetoplaylist, m.sendtimecodetoplaylist->GetValue());
    config_.set(s::io_wii_open_wii, a.open_wii->GetValue());
}
