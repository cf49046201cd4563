/*
 * Builds a notebook dialog with two pages and handles the two action buttons on the first. The
 * constructor creates the notebook, and each page builder adds a panel to it and leaves its value
 * controls in members, which the accessors then hand out. No setting is loaded or stored in this
 * code: the slider opens at 30 and the check boxes unticked, and config_ is merely passed on to
 * the password protector. Button clicks travel up from the page to the dialog, whose event table
 * picks the handler.
 */
#include "dialogs/kvn_dialogperfstab.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>

#include "dialogs/kvn_password_protector.h"
#include "foundation/desktop/kvn_folder_explorer.h"
#include "foundation/report/kvn_crash_dumps.h"
#include "foundation/report/kvn_report.h"

// The table matches by id, so a button created with another id would no longer reach its handler.
// OK and Cancel need no entry, because wxDialog itself closes on wxID_OK and wxID_CANCEL.
wxBEGIN_EVENT_TABLE(kvn_dialogperfstab, wxDialog)
    EVT_BUTTON(kvn_dialogperfstab::set_password_id, kvn_dialogperfstab::OnSetPassword)
    EVT_BUTTON(kvn_dialogperfstab::open_minidumps_id, kvn_dialogperfstab::OnOpenMinidumps)
wxEND_EVENT_TABLE()

namespace {
constexpr int border_px = 5;
constexpr int framerate_min = 1;
constexpr int framerate_max = 240;
// Has to lie within framerate_min..framerate_max, as it is the slider's opening value.
constexpr int framerate_initial = 30;
constexpr int slider_min_width_px = 150;
}  // namespace

// The title argument is ignored; the caption is a fixed, translated text.
kvn_dialogperfstab::kvn_dialogperfstab(wxWindow* parent, kvn_modal_dialogs& dialogs, kvn_config& config, wxWindowID id,
                                       const wxString& /*title*/, const wxPoint& position, const wxSize& size,
                                       long style)
    : wxDialog(parent, id, wxGetTranslation("Stability and Performance"), position, size, style),
      dialogs_(dialogs),
      config_(config) {
    // The notebook comes first because its pages must be its child windows.
    auto* book = new wxNotebook(this, wxID_ANY);
    book->AddPage(build_stability_page(book), wxGetTranslation("Stability"));
    book->AddPage(build_performance_page(book), wxGetTranslation("Performance"));

    auto* ok = new wxButton(this, wxID_OK);
    auto* cancel = new wxButton(this, wxID_CANCEL);
    ok->SetDefault();
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(ok, 0, wxALL, border_px);
    buttons->Add(cancel, 0, wxALL, border_px);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(book, 1, wxALL | wxEXPAND, border_px);
    column->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL);
    // Measures the finished contents, so it has to follow the building of pages and buttons.
    // Centring comes after it because it depends on the final size.
    SetSizerAndFit(column);
    CentreOnParent();
}

wxWindow* kvn_dialogperfstab::build_stability_page(wxWindow* book) {
    auto* page = new wxPanel(book);
    error_boxes_ = new wxCheckBox(page, wxID_ANY, wxGetTranslation("Open Error Message Boxes"));
    auto* password = new wxStaticBoxSizer(wxVERTICAL, page, wxGetTranslation("Protect settings with password"));
    // Controls inside a wxStaticBoxSizer get the static box as their parent, not the page. Their
    // clicks still climb through box, page and notebook to the dialog.
    password->Add(new wxButton(password->GetStaticBox(), set_password_id, wxGetTranslation("Set password")), 0, wxALL,
                  border_px);
    auto* dumps = new wxStaticBoxSizer(wxVERTICAL, page, wxGetTranslation("Minidumps"));
    dumps->Add(new wxButton(dumps->GetStaticBox(), open_minidumps_id, wxGetTranslation("Open minidump directory")), 0,
               wxALL, border_px);
    power_ = new wxCheckBox(page, wxID_ANY, wxGetTranslation("Disable power suspend and screensaver (r)"));

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(error_boxes_, 0, wxALL, border_px);
    column->Add(password, 0, wxALL | wxEXPAND, border_px);
    column->Add(dumps, 1, wxALL | wxEXPAND, border_px);
    column->Add(power_, 0, wxALL, border_px);
    page->SetSizer(column);
    return page;
}

wxWindow* kvn_dialogperfstab::build_performance_page(wxWindow* book) {
    auto* page = new wxPanel(book);
    // wxSlider takes the value before the limits: 30, then 1 and 240.
    framerate_ = new wxSlider(page, framerate_id, framerate_initial, framerate_min, framerate_max, wxDefaultPosition,
                              wxDefaultSize, wxSL_HORIZONTAL | wxSL_LABELS | wxSL_MIN_MAX_LABELS | wxSL_VALUE_LABEL);
    framerate_->SetMinSize(wxSize(slider_min_width_px, -1));
    // The check boxes carry no label of their own, since add_row puts the caption in the left
    // column.
    flood_ = new wxCheckBox(page, wxID_ANY, wxEmptyString);
    vsync_ = new wxCheckBox(page, vsync_id, wxEmptyString);
    vsync_->SetToolTip(wxGetTranslation("(reduces horizontal tearing in fast moving footage)"));
    ssd_ = new wxCheckBox(page, wxID_ANY, wxEmptyString);
    ssd_->SetToolTip(
        wxGetTranslation("When checked memory mapping will be used.\nMuch lower overall memory usage,\nbut fast disc "
                         "access time essential"));

    auto* grid = new wxFlexGridSizer(4, 2, 3, 5);
    grid->AddGrowableCol(1);
    // Adds two cells, caption and control, so the four calls fill the 4 by 2 grid. It captures
    // locals by reference and must not outlive this function.
    const auto add_row = [&](const char* caption, wxWindow* control) {
        grid->Add(new wxStaticText(page, wxID_ANY, wxGetTranslation(caption)), 0, wxALL | wxALIGN_CENTER_VERTICAL,
                  border_px);
        grid->Add(control, 1, wxALL | wxEXPAND, border_px);
    };
    add_row("Target Frame Rate(p)", framerate_);
    add_row("Prevent Event Queue Flooding(p)", flood_);
    add_row("Enable OpenGL VSync(p)", vsync_);
    add_row("Optimize for SSD(e)", ssd_);
    page->SetSizer(grid);
    return page;
}

// The protector is given this dialog's parent rather than the dialog itself, and lives only for
// this call.
void kvn_dialogperfstab::OnSetPassword(wxCommandEvent&) {
    kvn_password_protector protector(GetParent());
    protector.set_password(dialogs_, config_);
}

// A folder that cannot be opened is reported with its path, and the dialog carries on.
void kvn_dialogperfstab::OnOpenMinidumps(wxCommandEvent&) {
    const wxString folder = get_minidump_folder();
    if (!open_folder_in_explorer(folder)) KVN_ERROR("S044: Cannot open the folder " + folder);
}
