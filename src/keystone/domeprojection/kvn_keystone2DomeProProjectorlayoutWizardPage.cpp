/*
 * Shows the projector layout in a read-only grid and passes mouse clicks on to a
 * kvn_domeprojection_layout, which holds the actual state. Each change goes to the layout first,
 * then show_layout() copies the whole layout back into the grid. The layout's extent is published
 * only once its finish() accepts it.
 */
#include "keystone/domeprojection/kvn_keystone2DomeProProjectorlayoutWizardPage.h"

#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "foundation/desktop/kvn_modal_dialogs.h"
#include "keystone/domeprojection/kvn_keystone2DomeProFolderPage.h"

wxBEGIN_EVENT_TABLE(kvn_keystone2DomeProProjectorlayoutWizardPage, wxWizardPageSimple)
    EVT_GRID_CELL_LEFT_CLICK(kvn_keystone2DomeProProjectorlayoutWizardPage::OnCellLeftClick)
    EVT_GRID_CELL_LEFT_DCLICK(kvn_keystone2DomeProProjectorlayoutWizardPage::OnCellLeftDClick)
    EVT_WIZARD_PAGE_CHANGED(wxID_ANY, kvn_keystone2DomeProProjectorlayoutWizardPage::OnPageChanged)
wxEND_EVENT_TABLE()

kvn_keystone2DomeProProjectorlayoutWizardPage::kvn_keystone2DomeProProjectorlayoutWizardPage(
    wxWizard* wizard, kvn_keystone2DomeProFolderPage& folder_page, kvn_modal_dialogs& dialogs)
    : wxWizardPageSimple(wizard), folder_page_(folder_page), dialogs_(dialogs) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* text = new wxStaticText(this, wxID_ANY,
                                  "Please enter the projector layout,\nContinue when this linear layout is "
                                  "correct.\nElse click first projector, then second, continue - \nDoubleclick to "
                                  "start over\n",
                                  wxDefaultPosition, wxDefaultSize, 0, "staticText");
    sizer->Add(text, 0, wxALL, 5);
    grid_ = new wxGrid(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS, "grid");
    // Creates the grid's own table, which must exist before rows can be appended and can be
    // created only once; show_layout() changes the size from here on.
    grid_->CreateGrid(0, 0);
    grid_->SetRowLabelSize(0);
    grid_->SetColLabelSize(0);
    grid_->SetDefaultRowSize(30);
    grid_->SetDefaultColSize(40);
    grid_->SetDefaultCellAlignment(wxALIGN_CENTRE, wxALIGN_CENTRE);
    // Cell text changes only through show_layout(), so the grid cannot drift from layout_.
    grid_->EnableEditing(false);
    sizer->Add(grid_, 1, wxEXPAND | wxALL, 5);
    SetSizer(sizer);
}

void kvn_keystone2DomeProProjectorlayoutWizardPage::show_layout() {
    // The grid is square with one row and one column per projector, so all of them fit side by
    // side or stacked: 4 projectors give 4 x 4 cells.
    const int count = layout_.projector_count();
    // Going from 6 projectors to 4 deletes two rows starting at index 4; going from 4 to 6 appends
    // two. Columns follow the same way.
    if (grid_->GetNumberRows() > count) grid_->DeleteRows(count, grid_->GetNumberRows() - count);
    if (grid_->GetNumberCols() > count) grid_->DeleteCols(count, grid_->GetNumberCols() - count);
    if (grid_->GetNumberRows() < count) grid_->AppendRows(count - grid_->GetNumberRows());
    if (grid_->GetNumberCols() < count) grid_->AppendCols(count - grid_->GetNumberCols());
    for (int row = 0; row < count; ++row) {
        // Empty cells are written too, which wipes text left by the layout shown before.
        for (int column = 0; column < count; ++column) grid_->SetCellValue(row, column, layout_.cell(row, column));
    }
}

void kvn_keystone2DomeProProjectorlayoutWizardPage::start_layout() {
    layout_.start(folder_page_.projector_count);
    show_layout();
}

void kvn_keystone2DomeProProjectorlayoutWizardPage::OnPageChanged(wxWizardEvent& event) {
    event.Skip();
    // Reacts only to this page being entered forwards; the layout then starts over, and an
    // arrangement clicked earlier is dropped.
    if (event.GetPage() != this || !event.GetDirection()) return;
    start_layout();
}

void kvn_keystone2DomeProProjectorlayoutWizardPage::OnCellLeftClick(wxGridEvent& event) {
    // The event is not skipped, so the grid does not go on to its own handling of the click.
    layout_.click(event.GetRow(), event.GetCol());
    show_layout();
}

void kvn_keystone2DomeProProjectorlayoutWizardPage::OnCellLeftDClick(wxGridEvent& /*event*/) {
    // A double click follows a single click on the same cell, so layout_.click() has already run
    // for it; starting over replaces that result.
    layout_.double_click();
    show_layout();
}

bool kvn_keystone2DomeProProjectorlayoutWizardPage::TransferDataFromWindow() {
    const kvn_domeprojection_layout::finish_result result = layout_.finish();
    if (!result.accepted) {
        dialogs_.show_message_box(this, result.message, result.caption, wxOK, wxDefaultPosition);
        return false;
    }
    layout_columns = result.columns;
    layout_rows = result.rows;
    return true;
}
