/*
 * Builds the empty comparison table: a scrolling panel with a grid that holds only its header row,
 * above an OK button. The grid fills row by row from left to right, so whoever adds cells must add
 * exactly column_count per setting or the later rows shift.
 */
#include "dialogs/kvn_dialog_config_mismatch.h"

#include <wx/button.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {
constexpr int mismatch_scroll_rate_px = 5;
constexpr int mismatch_header_gap_px = 2;
constexpr int mismatch_border_px = 5;
}  // namespace

kvn_dialog_config_mismatch::kvn_dialog_config_mismatch(wxWindow* parent, wxWindowID id, const wxString& title,
                                                       const wxPoint& position, const wxSize& size, long style)
    : wxDialog(parent, id, title, position, size, style) {
    auto* main_sizer = new wxBoxSizer(wxVERTICAL);
    list_panel_ = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL);
    list_panel_->SetScrollRate(mismatch_scroll_rate_px, mismatch_scroll_rate_px);
    auto* list_sizer = new wxBoxSizer(wxVERTICAL);
    table_ = new wxFlexGridSizer(column_count, 1, 1);
    table_->AddGrowableCol(0);
    // Only the column widths adapt to their contents. All rows share the height of the tallest
    // one, and the grow mode below keeps them from stretching when the dialog gets taller.
    table_->SetFlexibleDirection(wxHORIZONTAL);
    table_->SetNonFlexibleGrowMode(wxFLEX_GROWMODE_NONE);

    const char* const headers[column_count] = {"Property name", "Default", "Current", "Project",
                                               "Software restart\nneeded"};
    for (int column = 0; column < column_count; ++column) {
        const bool last = column == column_count - 1;
        // The panel is the parent, not the dialog, so that the headers scroll together with the
        // rows below them.
        auto* header = new wxStaticText(list_panel_, wxID_ANY, headers[column], wxDefaultPosition, wxDefaultSize,
                                        last ? wxALIGN_CENTRE_HORIZONTAL : 0);
        table_->Add(header, 0, wxRIGHT | (last ? wxALIGN_CENTER_HORIZONTAL : 0), mismatch_header_gap_px);
    }

    list_sizer->Add(table_, 1, wxEXPAND);
    list_panel_->SetSizer(list_sizer);
    list_panel_->Layout();
    list_sizer->Fit(list_panel_);

    main_sizer->Add(list_panel_, 1, wxEXPAND | wxALL, mismatch_border_px);
    auto* buttons = new wxStdDialogButtonSizer();
    auto* ok = new wxButton(this, wxID_OK);
    ok->SetDefault();
    buttons->AddButton(ok);
    // Places the buttons added so far, so it has to follow the last AddButton.
    buttons->Realize();
    main_sizer->Add(buttons, 0, wxALIGN_CENTER);

    SetSizer(main_sizer);
    Layout();
    CentreOnParent();
}
