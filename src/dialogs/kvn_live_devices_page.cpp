/*
 * Shows the live input options and a table of devices, and stores them at different times. The
 * table is the page's own record of the states and numbers: fill_list builds it from the cache and
 * the settings, edit_row reads a row into a dialog and writes the answer back, and
 * store_opening_states later reads the states out of it. The open box and a device's numbers are
 * stored at once. The other boxes wait for the caller, which must call load_options before the
 * store methods, or the boxes' initial values would replace the settings.
 */
#include "dialogs/kvn_live_devices_page.h"

#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "dialogs/kvn_dialog_livedevice_settings.h"
#include "foundation/config/kvn_config.h"
#include "foundation/desktop/kvn_modal_dialogs.h"
#include "foundation/report/kvn_user_locale.h"
#include "media/cache/kvn_globalmediacache.h"
#include "media/kvn_live_source_names.h"

namespace {

constexpr int page_border = 5;
const char* const live_section = "/media/live";
const wxString ndi_dynamic = "(NDI Dynamic)";

// Maps a device name to its settings section, for reading and writing alike: "NDI: Cam 1" gives
// "/media/live/NDI__Cam_1". Names that differ only in replaced characters share a section.
std::string device_section(const wxString& name) {
    return ("/media/live/" + sanitize_live_device_name(name)).utf8_string();
}

// Looks for the marks anywhere in the name, while fill_list tests only for a leading "NDI:". A
// Spout row therefore shows numbers in the table although its dialog hides the size fields.
bool has_no_capture_size(const wxString& name) { return name.Contains("NDI:") || name.Contains("Spout:"); }

}  // namespace

kvn_live_devices_page::kvn_live_devices_page(wxWindow* parent, kvn_globalmediacache* cache, kvn_config& config,
                                             kvn_modal_dialogs& dialogs)
    : wxPanel(parent), cache_(cache), config_(config), dialogs_(dialogs) {
    auto* page = new wxStaticBoxSizer(wxVERTICAL, this, wxGetTranslation("Live Capture Device Settings"));
    // The controls are made as children of the static box, not of the page, because the sizer lays
    // them out inside that box.
    wxWindow* box = page->GetStaticBox();
    auto* column = new wxBoxSizer(wxVERTICAL);
    open_devices_ = new wxCheckBox(box, open_live_devices_id, wxGetTranslation("Open Live Capture Devices(r)(p)"));
    quick_redraw_ = new wxCheckBox(box, wxID_ANY, wxGetTranslation("Fast live redraw(r)"));
    quick_redraw_->SetToolTip(wxGetTranslation(
        "Redraw immediately after new live frame is captured. Warning: changes media server frame rate."));
    ndi_receive_ = new wxCheckBox(box, wxID_ANY, wxGetTranslation("Check for NDI streams(r)"));
    ndi_audio_ = new wxCheckBox(box, wxID_ANY, wxGetTranslation("NDI open audio"));
    spout_receive_ = new wxCheckBox(box, wxID_ANY, wxGetTranslation("Check for Spout streams(r)"));
    allow_yuv_ = new wxCheckBox(box, wxID_ANY, wxGetTranslation("Allow YUV Formats"));
    allow_yuv_->SetToolTip(wxGetTranslation("Disable this if live video displays incorrect colors"));
    direct_gma_ = new wxCheckBox(box, wxID_ANY, wxGetTranslation("Windows: use DirectGMA when available(r)"));
    for (wxWindow* control : std::initializer_list<wxWindow*>{open_devices_, quick_redraw_, ndi_receive_, ndi_audio_,
                                                              spout_receive_, allow_yuv_, direct_gma_})
        column->Add(control, 0, wxALL, page_border);
    column->Add(new wxStaticText(box, wxID_ANY, wxGetTranslation("Ignore Device: (Click to change Setting)")), 0, wxALL,
                page_border);
    list_ = new wxListCtrl(box, device_list_id, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxSUNKEN_BORDER);
    column->Add(list_, 1, wxEXPAND);
    page->Add(column, 1, wxEXPAND | wxALL, page_border);
    SetSizer(page);

    open_devices_->SetValue(true);
    open_devices_->Bind(wxEVT_CHECKBOX, &kvn_live_devices_page::OnOpenLiveDevices, this);
    list_->Bind(wxEVT_LIST_ITEM_ACTIVATED, &kvn_live_devices_page::OnLiveDeviceActivated, this);
}

void kvn_live_devices_page::fill() {
    // SetValue sends no checkbox event, so filling the box does not run OnOpenLiveDevices and
    // write the setting back.
    open_devices_->SetValue(config_.get_bool("/media/live/", "open", true));
    fill_list();
}

void kvn_live_devices_page::load_options(kvn_config& config) {
    quick_redraw_->SetValue(config.get_bool(live_section, "liveframe_quick_redraw", false));
    ndi_receive_->SetValue(config.get_bool(live_section, "ndi_try_receive", false));
    ndi_audio_->SetValue(config.get_bool(live_section, "ndi_receive_audio", false));
    spout_receive_->SetValue(config.get_bool(live_section, "spout_try_receive", false));
    allow_yuv_->SetValue(config.get_bool(live_section, "allow_yuv", false));
    direct_gma_->SetValue(config.get_bool(live_section, "try_visionrgb_dma", false));
}

void kvn_live_devices_page::store_receive_options(kvn_config& config) {
    config.set_bool(live_section, "ndi_try_receive", ndi_receive_->GetValue());
    config.set_bool(live_section, "ndi_receive_audio", ndi_audio_->GetValue());
    config.set_bool(live_section, "spout_try_receive", spout_receive_->GetValue());
    config.set_bool(live_section, "allow_yuv", allow_yuv_->GetValue());
}

// Kept apart from store_receive_options because the media settings command stores the sender rows
// between the two calls.
void kvn_live_devices_page::store_redraw_options(kvn_config& config) {
    config.set_bool(live_section, "try_visionrgb_dma", direct_gma_->GetValue());
    config.set_bool(live_section, "liveframe_quick_redraw", quick_redraw_->GetValue());
}

void kvn_live_devices_page::fill_list() {
    // The user cannot change this box after a fill, but GetValue still returns what load_options
    // put there, so store_redraw_options writes the loaded value back.
    direct_gma_->Disable();
    // ClearAll removes the columns as well as the rows, so a repeated fill has to insert the
    // columns again.
    list_->ClearAll();
    const char* titles[] = {"Device name", "State", "Size X", "Size Y", "FPS"};
    for (int column = 0; column < 5; ++column) list_->InsertColumn(column, titles[column], wxLIST_FORMAT_LEFT);
    if (cache_) {
        const wxArrayString& names = cache_->get_live_device_names();
        for (std::size_t i = 0; i < names.size(); ++i) {
            const wxString& name = names[i];
            const std::string section = device_section(name);
            const wxString state = cache_->get_live_opening_state(name) ? "known" : "unknown";
            // A device without stored numbers is listed as 1280 x 720 at 30. The three texts
            // follow the order of the table's last three columns.
            wxString texts[3] = {wxString::Format("%d", config_.get_int(section, "size_w", 1280)),
                                 wxString::Format("%d", config_.get_int(section, "size_h", 720)),
                                 wxString::Format("%d", config_.get_int(section, "fps", 30))};
            if (name.StartsWith("NDI:"))
                for (wxString& text : texts) text = ndi_dynamic;
            // The row that InsertItem returns is used for the other cells, as it is the place the
            // control really gave the item.
            const long row = list_->InsertItem(static_cast<long>(i), name);
            list_->SetItem(row, 1, state);
            // texts[0] to texts[2] go to columns 2 to 4. A stored 0 is shown as "-", which
            // edit_row turns back into 0 because it is no number.
            for (int column = 0; column < 3; ++column)
                list_->SetItem(row, column + 2, texts[column] == "0" ? wxString("-") : texts[column]);
        }
    }
    const int widths[] = {200, 80, 50, 50, 50};
    for (int column = 0; column < 5; ++column) list_->SetColumnWidth(column, widths[column]);
}

wxString kvn_live_devices_page::cell(long row, int column) const { return list_->GetItemText(row, column); }

void kvn_live_devices_page::OnOpenLiveDevices(wxCommandEvent& event) {
    // Stored on the click, so cancelling the media settings later does not undo it.
    config_.set_bool("/media/live/", "open", open_devices_->GetValue());
    event.Skip();
}

void kvn_live_devices_page::OnLiveDeviceActivated(wxListEvent& event) { edit_row(event.GetIndex()); }

void kvn_live_devices_page::edit_row(long row) {
    // The row can be -1 when an event carries no item, and cell() must only be asked for rows that
    // exist.
    if (row < 0 || row >= list_->GetItemCount()) return;
    // The device's numbers are the user's while the dialog is open.
    const kvn_user_locale user_locale;
    kvn_dialog_livedevice_settings dialog(dialogs_, this);
    const wxString name = cell(row, 0);
    dialog.set_device_name(name);
    const bool sized = !has_no_capture_size(name);
    dialog.show_capture_fields(sized);
    dialog.select_state(cell(row, 1));
    wxSpinCtrl* fields[] = {dialog.width_field(), dialog.height_field(), dialog.rate_field()};
    for (int column = 0; column < 3; ++column) {
        long value = 0;
        // ToLong fails on text that is not a whole number, so "1280" sets 1280 while "-" and "(NDI
        // Dynamic)" set 0.
        fields[column]->SetValue(cell(row, column + 2).ToLong(&value) ? static_cast<int>(value) : 0);
    }
    // Laid out and fitted again after show_capture_fields, so that the dialog's size matches the
    // fields it shows.
    dialog.Layout();
    dialog.Fit();
    // Leaving before this point with another answer changes neither the settings nor the row, and
    // opens no device.
    if (dialogs_.show_modal_dialog(dialog) != wxID_OK) return;

    // From here on the order matters: the numbers are written first, then the device is opened,
    // then the row shows the outcome.
    const std::string section = device_section(dialog.device_name());
    const char* keys[] = {"size_w", "size_h", "fps"};
    // NDI and Spout sources bring their own size: nothing is stored for them.
    if (sized)
        for (int column = 0; column < 3; ++column) config_.set_int(section, keys[column], fields[column]->GetValue());
    wxString state = "unknown";
    // The dialog's choice is compared in the user's language, but the row gets the plain English
    // word, which store_opening_states compares with. Without a cache nothing is opened and a
    // device set to known becomes "fail".
    if (dialog.state() == wxGetTranslation("known"))
        state = cache_ && cache_->open_live_media(dialog.device_name()) ? "known" : "fail";
    list_->SetItem(row, 1, state);
    // A source without a capture size keeps the texts it had, so "(NDI Dynamic)" stays in the row.
    for (int column = 0; column < 3; ++column)
        list_->SetItem(row, column + 2,
                       sized ? wxString::Format("%d", fields[column]->GetValue()) : cell(row, column + 2));
}

void kvn_live_devices_page::store_opening_states(kvn_config& config) {
    // Takes the states from the rows, so the results of edit_row are included. With no rows
    // nothing is written, and a device that is not listed keeps its stored state.
    for (long row = 0; row < list_->GetItemCount(); ++row)
        config.set_string(device_section(cell(row, 0)), "opening_state", cell(row, 1) == "known" ? "known" : "unknown");
}
