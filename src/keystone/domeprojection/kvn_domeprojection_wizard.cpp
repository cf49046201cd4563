/*
 * Runs a two-page modal wizard and turns its answers into the stored composite images. The folder
 * page supplies the folder and tile size, the layout page the cells and their extent, and
 * compose() feeds both to kvn_domeprojection_maps, one map kind after another. The pages belong to
 * the wizard window, so everything is read from them before that window is destroyed.
 */
#include "keystone/domeprojection/kvn_domeprojection_wizard.h"

#include <wx/msgdlg.h>
#include <wx/utils.h>
#include <wx/wizard.h>

#include "foundation/desktop/kvn_modal_dialogs.h"
#include "keystone/domeprojection/kvn_domeprojection_layout.h"
#include "keystone/domeprojection/kvn_domeprojection_maps.h"
#include "keystone/domeprojection/kvn_keystone2DomeProFolderPage.h"
#include "keystone/domeprojection/kvn_keystone2DomeProProjectorlayoutWizardPage.h"

bool kvn_domeprojection_wizard::run_domeprojection_wizard(kvn_modal_dialogs& dialogs, kvn_config& config,
                                                          long long max_side) {
    auto* wizard = new wxWizard(nullptr, wxID_ANY, "DomePro Auto Projection Correction Wizard");
    auto* folder_page = new kvn_keystone2DomeProFolderPage(wizard, dialogs, config);
    auto* layout_page = new kvn_keystone2DomeProProjectorlayoutWizardPage(wizard, *folder_page, dialogs);
    wxWizardPageSimple::Chain(folder_page, layout_page);
    wizard->GetPageAreaSizer()->Add(folder_page);
    // True only after Finish, when both pages have accepted their data and filled the public
    // fields read below.
    if (wizard->RunWizard(folder_page)) {
        const wxBusyCursor busy;
        compose(folder_page->chosen_folder(), layout_page->layout(), layout_page->layout_columns,
                layout_page->layout_rows, folder_page->tile_width, folder_page->tile_height, max_side, dialogs, wizard);
    }
    // Top-level windows are deleted through Destroy(), not delete; the two pages go with the
    // wizard as its children.
    wizard->Destroy();
    return true;
}

int kvn_domeprojection_wizard::compose(const std::filesystem::path& folder, const kvn_domeprojection_layout& layout,
                                       int columns, int rows, int tile_width, int tile_height, long long max_side,
                                       kvn_modal_dialogs& dialogs, wxWindow* parent) {
    int stored = 0;
    const auto cells = [&layout](int row, int column) { return layout.cell(row, column); };
    for (const kvn_domeprojection_maps::map_kind& kind : kvn_domeprojection_maps::kinds) {
        // Fresh for each kind, so a message cannot carry the reason of an earlier failure.
        wxString error;
        const kvn_domeprojection_maps::bitmap_ptr composite = kvn_domeprojection_maps::collect(
            folder, kind.prefix, cells, columns, rows, tile_width, tile_height, max_side, error);
        // save() runs only when there is a composite; whichever of the two steps fails has left
        // its reason in error.
        if (composite && kvn_domeprojection_maps::save(kvn_domeprojection_maps::output_folder(), kind.output,
                                                       composite.get(), error)) {
            ++stored;
            continue;
        }
        // A failure does not end the loop: if only the blend map fails, the other two are still
        // stored and the result is 2.
        dialogs.show_message_box(
            parent,
            wxString::Format("The %s was not composed (%s); the previous %s stays.", kind.label, error, kind.output),
            "Export erroneous", wxOK | wxICON_ERROR, wxDefaultPosition);
    }
    return stored;
}
