// The External IO dialog's "Audio Devices" and "Wii" pages: the open audio
// stream's devices, rate and latency with "Reopen", the visible channel
// count (written at once), the start-up and clip audio switches and the Wii
// switch (stored by the settings command).
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "dialogs/kvn_IOdialog.h"
#include "dialogs/kvn_io_audio_devices.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/desktop/kvn_messagebox.h"

namespace {

constexpr int audio_gap_px = 5;
constexpr int audio_border_px = 5;
constexpr int audio_spacer_px = 20;
constexpr int audio_min_width_px = 200;
constexpr int audio_latency_max_ms = 1000;
// These two values are the direction argument of the device list and selection queries, so they
// must stay in step with what kvn_io_audio_devices takes for output and input.
constexpr int audio_output = 0;
constexpr int audio_input = 1;

// A wxChoice takes its best width from its entries. Starting with this one long entry leaves room
// for long device names before the real list is loaded.
const char* const widest_device = "Longest Audio Device Name You Can Imagine";

// The text is looked up among the strings of supported_samplerates(), so its form has to match
// theirs. "%g" drops trailing zeros and the decimal point of a whole number: 48000.0 gives
// "48000".
wxString audio_rate_text(double rate) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", rate);
    return wxString::FromUTF8(text);
}

void add_audio_label(wxWindow* box, wxSizer* grid, const char* text) {
    grid->Add(new wxStaticText(box, wxID_ANY, wxGetTranslation(text)), 0, wxALIGN_CENTER_VERTICAL);
}

// The placeholder stays selected until update_audio_controls() clears the list, which it does even
// when no stream is open.
wxChoice* make_device_choice(wxWindow* box, int id) {
    const wxString widest[1] = {wxGetTranslation(widest_device)};
    auto* made = new wxChoice(box, id, wxDefaultPosition, wxDefaultSize, 1, widest);
    made->SetSelection(0);
    return made;
}

}  // namespace

wxWindow* kvn_IOdialog::build_audio_page(wxWindow* parent) {
    auto* page = new wxPanel(parent, wxID_ANY);
    auto* column = new wxBoxSizer(wxVERTICAL);
    build_audio_output_group(page, column);

    auto* settings = new wxStaticBoxSizer(wxVERTICAL, page, wxGetTranslation("Audio Settings"));
    // Controls inside the group take the static box as parent, not the page, as wxWidgets advises
    // for a wxStaticBoxSizer.
    wxWindow* box = settings->GetStaticBox();
    auto* grid = new wxFlexGridSizer(2, 2, 0, 0);
    add_audio_label(box, grid, "Visible Audio Channel Count");
    // Starts at 0. The stored count is put in by update_audio_controls() once a stream is open.
    audio_.visible_channels = new wxSpinCtrl(box, id_visible_channels, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                             wxSP_ARROW_KEYS, 0, 64, 0);
    grid->Add(audio_.visible_channels, 0, wxALL, audio_border_px);
    audio_.use_cascading_fade = new wxCheckBox(box, wxID_ANY, wxGetTranslation("Use Cascading Fade"));
    audio_.silent_if_no_layer = new wxCheckBox(box, wxID_ANY, wxGetTranslation("Clips without Layers are silent"));
    grid->Add(audio_.use_cascading_fade, 0, wxALL, audio_border_px);
    grid->Add(audio_.silent_if_no_layer, 0, wxALL, audio_border_px);
    settings->Add(grid, 1, wxEXPAND);
    column->Add(settings, 1, wxALL | wxEXPAND, audio_border_px);
    page->SetSizer(column);
    return page;
}

// The grid fills row by row, so the order of the Add calls is the layout: each label is followed
// at once by its control. A new row needs both cells, or everything after it shifts by one column.
void kvn_IOdialog::build_audio_output_group(wxWindow* page, wxSizer* column) {
    auto* output = new wxStaticBoxSizer(wxVERTICAL, page, wxGetTranslation("Audio Output"));
    wxWindow* box = output->GetStaticBox();
    auto* grid = new wxFlexGridSizer(6, 2, audio_gap_px, audio_gap_px);
    grid->AddGrowableCol(1);
    add_audio_label(box, grid, "Open Audio (r)");
    audio_.open_audio = new wxCheckBox(box, wxID_ANY, wxEmptyString);
    grid->Add(audio_.open_audio, 0);
    add_audio_label(box, grid, "Device");
    audio_.device = make_device_choice(box, id_audio_device);
    grid->Add(audio_.device, 0, wxEXPAND);
    add_audio_label(box, grid, "IN Device");
    audio_.in_device = make_device_choice(box, id_audio_in_device);
    grid->Add(audio_.in_device, 0, wxEXPAND);
    add_audio_label(box, grid, "Samplerate");
    // The single empty entry makes OnOpenAudioDevice() return early as long as no real rates have
    // been loaded.
    const wxString empty_rate[1] = {wxString()};
    audio_.samplerate = new wxChoice(box, wxID_ANY, wxDefaultPosition, wxDefaultSize, 1, empty_rate);
    audio_.samplerate->SetSelection(0);
    audio_.samplerate->SetMinSize(wxSize(audio_min_width_px, -1));
    grid->Add(audio_.samplerate, 0);
    add_audio_label(box, grid, "Latency");
    // The slider counts whole milliseconds from 0 to 1000, while the stream takes and reports
    // seconds. Both conversions are in update_audio_controls() and OnOpenAudioDevice().
    audio_.latency = new wxSlider(box, wxID_ANY, 0, 0, audio_latency_max_ms, wxDefaultPosition, wxDefaultSize,
                                  wxSL_HORIZONTAL | wxSL_VALUE_LABEL | wxSL_MIN_MAX_LABELS);
    audio_.latency->SetMinSize(wxSize(audio_min_width_px, -1));
    grid->Add(audio_.latency, 0);
    // Fills the label column, so that "Reopen" lands under the controls.
    grid->Add(audio_spacer_px, audio_spacer_px);
    audio_.reopen = new wxButton(box, id_audio_reopen, wxGetTranslation("Reopen"));
    grid->Add(audio_.reopen, 0);
    output->Add(grid, 0, wxALL | wxEXPAND, audio_border_px);
    column->Add(output, 0, wxALL | wxEXPAND, audio_border_px);
}

wxWindow* kvn_IOdialog::build_wii_page(wxWindow* parent) {
    auto* page = new wxPanel(parent, wxID_ANY);
    auto* group = new wxStaticBoxSizer(wxVERTICAL, page, wxGetTranslation("Wii(e)"));
    audio_.open_wii = new wxCheckBox(group->GetStaticBox(), wxID_ANY, wxGetTranslation("Open Wii Controller(r)"));
    group->Add(audio_.open_wii, 0, wxALL, audio_border_px);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(group, 0, wxALL | wxEXPAND, audio_border_px);
    page->SetSizer(column);
    return page;
}

// Shows what the stream really uses, not what was last asked for. With no open stream the two
// device lists stay empty, "Reopen" is disabled, and the rate, latency and channel count keep what
// they showed before.
void kvn_IOdialog::update_audio_controls() {
    kvn_io_audio_devices* audio = devices_.audio;
    audio_.device->Clear();
    audio_.in_device->Clear();
    if (!audio || !audio->is_open()) {
        audio_.reopen->Disable();
        return;
    }
    for (const std::string& name : audio->device_names(audio_output)) audio_.device->Append(wxString::FromUTF8(name));
    // The index counts in the order of device_names(), so the list must be appended unsorted and
    // unfiltered. An index of -1 leaves nothing selected.
    audio_.device->SetSelection(audio->selected_device_index(audio_output));
    for (const std::string& name : audio->device_names(audio_input)) audio_.in_device->Append(wxString::FromUTF8(name));
    audio_.in_device->SetSelection(audio->selected_device_index(audio_input));

    const int output_index = audio->selected_device_index(audio_output);
    // Rates and latency are read from one direction only: output if it has a device, otherwise
    // input. With output index -1 and input index 2, direction becomes 1 and index 2.
    const int direction = output_index < 0 ? audio_input : audio_output;
    const int index = direction == audio_input ? audio->selected_device_index(audio_input) : output_index;
    audio_.samplerate->Clear();
    for (const std::string& rate : audio->supported_samplerates(direction, index))
        audio_.samplerate->Append(wxString::FromUTF8(rate));
    // If the current rate is not in the list, FindString() gives wxNOT_FOUND and nothing is
    // selected. "Reopen" then does nothing until a rate is picked.
    audio_.samplerate->SetSelection(audio_.samplerate->FindString(audio_rate_text(audio->stream_samplerate()), true));
    // Seconds to milliseconds, with the fraction cut off: 0.25 s shows as 250, and 12.5 ms as 12.
    audio_.latency->SetValue(static_cast<int>(audio->stream_latency(direction) * 1000.0));
    audio_.visible_channels->SetValue(config_.get(kvn_settings::audiomanager_out_visible_audio_channel_count));
}

void kvn_IOdialog::OnOpenAudioDevice(wxCommandEvent& event) {
    // Back from milliseconds to seconds: 250 becomes 0.25.
    const double latency = audio_.latency->GetValue() * 0.001;
    double rate = 0.0;
    const wxString rate_text = audio_.samplerate->GetStringSelection();
    // Nothing chosen, the empty entry or no number: nothing to open.
    if (rate_text.empty() || !rate_text.ToCDouble(&rate)) return;
    kvn_io_audio_devices* audio = devices_.audio;
    if (!audio) return;
    // Devices are passed as list positions, which are the same indices update_audio_controls()
    // selected by. A list without a selection passes wxNOT_FOUND.
    const int code =
        audio->reopen_stream(audio_.device->GetSelection(), audio_.in_device->GetSelection(), rate, latency);
    // Refreshed after a failure as well, and before the modal message, so the page already shows
    // the resulting state while the user reads it.
    update_audio_controls();
    const wxString message =
        code == 0 ? wxString("Success")
                  : wxString("Open Audio Device Failed") + ": " + wxString::FromUTF8(audio->error_text(code));
    kvn_messagebox box(dialogs_, config_, GetParent(), message, message, wxOK);
    box.ShowModal();
    // Lets further handlers of the same event run after this one.
    event.Skip();
}

void kvn_IOdialog::OnVisibleAudioChannelCount(wxSpinEvent&) {
    const int wanted = audio_.visible_channels->GetValue();
    const int channels = devices_.audio ? devices_.audio->device_count() : 0;
    // Stores the smaller of the two numbers: 16 wanted with a limit of 8 stores 8. Without an
    // audio object the limit is 0, so 0 is stored. The spin itself is not changed here.
    config_.set(kvn_settings::audiomanager_out_visible_audio_channel_count, std::min(wanted, channels));
}
