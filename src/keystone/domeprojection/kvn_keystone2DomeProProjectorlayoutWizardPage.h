// kvn_keystone2DomeProProjectorlayoutWizardPage: the dome correction
// wizard's second and last page: the projector layout in a grid (rules in
// kvn_domeprojection_layout). Entered forwards from the folder page it
// shows the linear layout of that page's projector count; Finish checks the
// layout and says what is wrong in a message box, the page staying.
//
// GUI thread.
#pragma once
#include <wx/grid.h>
#include <wx/wizard.h>

#include "keystone/domeprojection/kvn_domeprojection_layout.h"

class kvn_keystone2DomeProFolderPage;
class kvn_modal_dialogs;

class kvn_keystone2DomeProProjectorlayoutWizardPage : public wxWizardPageSimple {
public:
    // The folder page and the dialogs outlive the page.
    kvn_keystone2DomeProProjectorlayoutWizardPage(wxWizard* wizard, kvn_keystone2DomeProFolderPage& folder_page,
                                                  kvn_modal_dialogs& dialogs);

    bool TransferDataFromWindow() override;

    void OnCellLeftClick(wxGridEvent& event);
    void OnCellLeftDClick(wxGridEvent& event);
    void OnPageChanged(wxWizardEvent& event);

    // The layout for the folder page's projector count (also when the
    // operator comes forward again).
    void start_layout();

    const kvn_domeprojection_layout& layout() const { return layout_; }
    wxGrid* grid() const { return grid_; }
    int layout_columns = 0;
    int layout_rows = 0;

private:
    // The grid shows the layout's cells.
    void show_layout();

    kvn_keystone2DomeProFolderPage& folder_page_;
    kvn_modal_dialogs& dialogs_;
    wxGrid* grid_ = nullptr;
    kvn_domeprojection_layout layout_;

    wxDECLARE_EVENT_TABLE();
};
