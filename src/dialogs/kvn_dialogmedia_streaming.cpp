// The page "Streaming" of the media settings dialog: virtual capture, the
// capture size (also in the KVNBase store), the virtual webcam and the
// virtual video senders.
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/config.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <string>
#include <vector>

#include "dialogs/kvn_dialogmedia.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/config/kvn_virtual_sender_item.h"
#include "foundation/report/kvn_report.h"
#include "platform/kvn_registry_config.h"

namespace {
constexpr int streaming_border = 5;
constexpr int streaming_cell_border = 2;
constexpr int streaming_size_min_width = 120;
constexpr int streaming_scroll_step = 10;
constexpr int streaming_empty_cell = 20;
// Upper limit of both the width and the height field.
constexpr int streaming_size_max = 4096;

// The virtual camera's values in the KVNBase store, with their defaults.
struct streaming_camera_value {
    const char* key;
    // A long, so that the store's Write and Read calls use their overloads for long, matching the
    // variables read into.
    long fallback;
};
constexpr streaming_camera_value streaming_camera_width{"/media/virtual/width", 320};
constexpr streaming_camera_value streaming_camera_height{"/media/virtual/height", 240};
constexpr streaming_camera_value streaming_camera_fps{"/media/virtual/fps", 30};

// The value 1 is a placeholder until record_camera_size() sets the real size. The lower limit of 1
// keeps a width or height of zero out of the field.
wxSpinCtrl* streaming_size_spin(wxWindow* parent, int id) {
    auto* spin = new wxSpinCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 1,
                                streaming_size_max, 1);
    spin->SetMinSize(wxSize(streaming_size_min_width, -1));
    return spin;
}
}  // namespace

wxWindow* kvn_dialogmedia::build_streaming_page(wxWindow* book) {
    auto* page = new wxPanel(book, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    auto* outer = new wxStaticBoxSizer(wxVERTICAL, page, wxGetTranslation("Streaming and virtual output devices"));
    wxWindow* inside = outer->GetStaticBox();
    auto* column = new wxBoxSizer(wxVERTICAL);

    virtual_capture_ =
        new wxCheckBox(inside, virtual_capture_id, wxGetTranslation("Start Virtual Capture and Feedback(r)"));
    column->Add(virtual_capture_, 0, wxALL, streaming_border);

    auto* size = new wxStaticBoxSizer(wxHORIZONTAL, inside,
                                      wxGetTranslation("Capture Size for Virtual Camera/Recording/NDI/Syphon(r)"));
    wxWindow* size_box = size->GetStaticBox();
    capture_width_ = streaming_size_spin(size_box, capture_width_id);
    capture_height_ = streaming_size_spin(size_box, capture_height_id);
    size->Add(new wxStaticText(size_box, wxID_ANY, wxGetTranslation("Width")), 0, wxALL | wxALIGN_CENTER_VERTICAL,
              streaming_border);
    size->Add(capture_width_, 0, wxALL | wxALIGN_CENTER_VERTICAL, streaming_border);
    size->Add(new wxStaticText(size_box, wxID_ANY, wxGetTranslation("Height")), 0, wxALL | wxALIGN_CENTER_VERTICAL,
              streaming_border);
    size->Add(capture_height_, 0, wxALL | wxALIGN_CENTER_VERTICAL, streaming_border);
    column->Add(size, 0, wxALL | wxEXPAND, streaming_border);

    auto* webcam = new wxStaticBoxSizer(wxVERTICAL, inside, wxGetTranslation("Virtual Webcam"));
    pure_internal_ = new wxCheckBox(
        webcam->GetStaticBox(), wxID_ANY,
        wxGetTranslation("Do not register as Windows Kovanta_01 camera device for better performance(r)(p)"));
    pure_internal_->SetToolTip(
        wxGetTranslation("Much faster feedback, but does not work with external applications like the Flash Media "
                         "Encoder or capturing to avi in general"));
    webcam->Add(pure_internal_, 0, wxALL, streaming_border);
    column->Add(webcam, 0, wxALL | wxEXPAND, streaming_border);

    auto* sinks = new wxStaticBoxSizer(wxVERTICAL, inside, wxGetTranslation("Virtual Video Sinks(r)"));
    wxWindow* sinks_box = sinks->GetStaticBox();
    wxArrayString choices;
    for (const char* address : {"/kvn/render", "/kvn/track/1", "/kvn/track/active", "/kvn/track/1/layer/1"})
        choices.Add(wxGetTranslation(address));
    // Without wxCB_READONLY the field also takes typed text, so the four addresses are suggestions
    // and the handler for Add reads the text, not the selection.
    sender_address_ = new wxComboBox(sinks_box, wxID_ANY, choices[0], wxDefaultPosition, wxDefaultSize, choices);
    sender_address_->SetSelection(0);
    auto* add_row = new wxBoxSizer(wxHORIZONTAL);
    add_row->Add(sender_address_, 1, wxALL | wxALIGN_CENTER_VERTICAL, streaming_border);
    add_row->Add(new wxButton(sinks_box, wxID_ADD), 0, wxALL | wxALIGN_CENTER_VERTICAL, streaming_border);
    sinks->Add(add_row, 0, wxEXPAND, 0);
    sender_area_ = new wxScrolledWindow(sinks_box, wxID_ANY);
    sender_area_->SetScrollRate(streaming_scroll_step, streaming_scroll_step);
    // The grid starts empty and is filled by rebuild_virtual_sender_rows(). Its cells are found
    // again by counting in steps of sender_columns, so the column count and the cells added per
    // row must change together. Column 0, the address, takes the spare width.
    sender_grid_ = new wxFlexGridSizer(sender_columns);
    sender_grid_->AddGrowableCol(0);
    sender_area_->SetSizer(sender_grid_);
    sinks->Add(sender_area_, 1, wxALL | wxEXPAND, streaming_border);
    column->Add(sinks, 1, wxALL | wxEXPAND, streaming_border);

    outer->Add(column, 1, wxALL | wxEXPAND, streaming_border);
    page->SetSizer(outer);
    return page;
}

// Reads the camera's size into the size fields; a value missing in the
// KVNBase store is recorded there with its default first.
void kvn_dialogmedia::record_camera_size() {
    kvn_registry_config registry;
    // The defaults stand in when the store cannot be opened, so the size fields then show 320 and
    // 240 after the error is reported.
    long width = streaming_camera_width.fallback;
    long height = streaming_camera_height.fallback;
    if (wxConfigBase* store = registry.store()) {
        bool recorded = false;
        // Values already present are left alone. If only the frame rate is missing, 30 is written
        // for it and the stored width and height stay. The frame rate has no field on this page;
        // it is merely recorded.
        for (const streaming_camera_value& value :
             {streaming_camera_width, streaming_camera_height, streaming_camera_fps}) {
            if (store->HasEntry(value.key)) continue;
            store->Write(value.key, value.fallback);
            recorded = true;
        }
        store->Read(streaming_camera_width.key, &width, streaming_camera_width.fallback);
        store->Read(streaming_camera_height.key, &height, streaming_camera_height.fallback);
        // Saved once after the loop, and only if something was added, so opening the dialog over a
        // complete store writes nothing. A failed save is reported, and the values read are still
        // shown.
        if (recorded && !registry.save())
            KVN_ERROR("C008: Cannot write the virtual camera settings " +
                      wxString::FromUTF8(kvn_registry_config::user_file().string()));
    } else {
        KVN_ERROR("C008: Cannot read the virtual camera settings: " + wxString::FromUTF8(registry.problem()));
    }
    capture_width_->SetValue(static_cast<int>(width));
    capture_height_->SetValue(static_cast<int>(height));
}

void kvn_dialogmedia::OnVirtualCaptureToggled(wxCommandEvent&) {
    const bool capture = virtual_capture_->GetValue();
    config_.set(kvn_settings::media_virtual_open, capture);
    capture_width_->Enable(capture);
    capture_height_->Enable(capture);
}

// The title row counts as one row of four cells and is subtracted: 12 cells give 12 / 4 - 1 = 2
// sender rows. Before the first rebuild the grid is empty and the result is -1, which loops and
// range checks treat as no rows.
int kvn_dialogmedia::sender_row_count() const {
    return static_cast<int>(sender_grid_->GetItemCount()) / sender_columns - 1;
}

// Skips the title row: row 0, column 1 is cell (0 + 1) * 4 + 1 = 5. A row out of range gives null,
// which the accessors below pass on to their caller.
wxWindow* kvn_dialogmedia::sender_cell(int row, int column) const {
    if (row < 0 || row >= sender_row_count()) return nullptr;
    wxSizerItem* item = sender_grid_->GetItem(static_cast<std::size_t>((row + 1) * sender_columns + column));
    return item ? item->GetWindow() : nullptr;
}

// The casts here and in the next two accessors are unchecked; they rely on
// rebuild_virtual_sender_rows() adding label, NDI box, Spout box and close button in exactly this
// order.
wxStaticText* kvn_dialogmedia::sender_label(int row) const { return static_cast<wxStaticText*>(sender_cell(row, 0)); }

wxCheckBox* kvn_dialogmedia::sender_ndi(int row) const { return static_cast<wxCheckBox*>(sender_cell(row, 1)); }

wxCheckBox* kvn_dialogmedia::sender_spout(int row) const { return static_cast<wxCheckBox*>(sender_cell(row, 2)); }

wxWindow* kvn_dialogmedia::sender_close(int row) const { return sender_cell(row, 3); }

// Clearing the flag first makes a rebuild that is still queued do nothing, since this call already
// brings the rows up to date.
void kvn_dialogmedia::rebuild_virtual_sender_rows() {
    rebuild_pending_ = false;
    const std::vector<std::string> entries = config_.get(kvn_settings::media_live_virtual_senders);
    // Passing true destroys the old row windows at once, so this must not run inside the click
    // handler of a row's own close button.
    sender_grid_->Clear(true);
    for (const char* title : {"Widget", "NDI", "Spout"})
        sender_grid_->Add(new wxStaticText(sender_area_, wxID_ANY, wxGetTranslation(title)), 0, wxALL,
                          streaming_cell_border);
    // The spacer fills the title cell above the close buttons. Without it the title row would have
    // three cells, and every row and cell calculation would be off.
    sender_grid_->Add(streaming_empty_cell, streaming_empty_cell);
    for (const std::string& entry : entries) {
        // Taken before the row's own cells are added. With only the title row present this is 4 /
        // 4 + 7999 - 1 = 7999, for the next row 8000, so the identifier minus
        // first_sender_close_id is the index of the entry.
        const int id = static_cast<int>(sender_grid_->GetItemCount()) / sender_columns + first_sender_close_id - 1;
        const kvn_virtual_sender_item item = kvn_virtual_sender_item::parse(entry);
        sender_grid_->Add(new wxStaticText(sender_area_, wxID_ANY, wxString::FromUTF8(item.address)), 0,
                          wxALL | wxALIGN_CENTER_VERTICAL, streaming_cell_border);
        auto* ndi = new wxCheckBox(sender_area_, wxID_ANY, wxEmptyString);
        ndi->SetValue(item.ndi);
        sender_grid_->Add(ndi, 0, wxALL | wxALIGN_CENTER, streaming_cell_border);
        auto* spout = new wxCheckBox(sender_area_, wxID_ANY, wxEmptyString);
        spout->SetValue(item.spout);
        sender_grid_->Add(spout, 0, wxALL | wxALIGN_CENTER, streaming_cell_border);
        wxBitmapButton* close = wxBitmapButton::NewCloseButton(sender_area_, id);
        close->Bind(wxEVT_BUTTON, &kvn_dialogmedia::OnRemoveVirtualSender, this);
        sender_grid_->Add(close, 0, wxALL | wxALIGN_CENTER, streaming_cell_border);
    }
    sender_grid_->Layout();
    // Sets the scrolled area's virtual size from the new rows, which gives it its scroll range;
    // the dialog is then fitted and laid out around the result.
    sender_grid_->FitInside(sender_area_);
    GetSizer()->Fit(this);
    Layout();
}

// While a rebuild is pending the rows are older than the list. With rows A, B and C and B just
// removed, the list holds A and C; storing the rows then would bring B back.
void kvn_dialogmedia::store_virtual_sender_rows() {
    if (rebuild_pending_) return;
    std::vector<std::string> entries;
    for (int row = 0; row < sender_row_count(); ++row) {
        kvn_virtual_sender_item item;
        item.address = sender_label(row)->GetLabel().utf8_string();
        item.ndi = sender_ndi(row)->GetValue();
        item.spout = sender_spout(row)->GetValue();
        entries.push_back(item.stored());
    }
    config_.set(kvn_settings::media_live_virtual_senders, entries);
}

// Stores the rows first, because boxes ticked since the last rebuild exist only in the controls
// and would be lost when the rows are replaced. Rebuilding at once is possible here, as the Add
// button is not part of the rows.
void kvn_dialogmedia::OnAddVirtualSender(wxCommandEvent&) {
    store_virtual_sender_rows();
    std::vector<std::string> entries = config_.get(kvn_settings::media_live_virtual_senders);
    // Rows are told apart by position, not by address, so adding an address twice gives two
    // separate entries.
    entries.push_back(sender_address_->GetValue().utf8_string() + ";;");
    config_.set(kvn_settings::media_live_virtual_senders, entries);
    rebuild_virtual_sender_rows();
}

void kvn_dialogmedia::OnRemoveVirtualSender(wxCommandEvent& event) {
    // A click on a row of the rows about to be replaced.
    if (rebuild_pending_) return;
    // Besides keeping the ticks, this puts the list in step with the rows, so that the index of
    // the clicked row is also the index of its entry.
    store_virtual_sender_rows();
    std::vector<std::string> entries = config_.get(kvn_settings::media_live_virtual_senders);
    // Identifier 8001 gives index 2, the third entry. The range check guards the erase, which
    // would be undefined past the end.
    const int index = event.GetId() - first_sender_close_id;
    if (index >= 0 && index < static_cast<int>(entries.size())) {
        entries.erase(entries.begin() + index);
        config_.set(kvn_settings::media_live_virtual_senders, entries);
    }
    // The clicked button is one of the rows: they are replaced once its
    // click has been handled.
    rebuild_pending_ = true;
    CallAfter(&kvn_dialogmedia::run_pending_rebuild);
}

// Add may have rebuilt the rows between the click and this call; the flag is then false and the
// fresh rows are kept.
void kvn_dialogmedia::run_pending_rebuild() {
    if (rebuild_pending_) rebuild_virtual_sender_rows();
}
