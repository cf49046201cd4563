/*
 * Runs the modal window set-up wizard and puts its result into the grid and the render size spins.
 * The pages keep the operator's answers in their fields; after OK these are gathered, turned into
 * a set-up document and written out by doc2grid. On any other ending the controls stay as they
 * were.
 */
#include "outwin/kvn_window_setup_wizard.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/wizard.h>

#include "foundation/desktop/kvn_modal_dialogs.h"
#include "outwin/kvn_window_setup_grid.h"
#include "outwin/kvn_window_setup_layout.h"
#include "outwin/wxGuiMonSizePage.h"
#include "outwin/wxWinCountPage.h"
#include "outwin/wxWinSizePage.h"

bool kvn_run_window_setup_wizard(kvn_config& config, kvn_modal_dialogs& dialogs, wxGrid& grid, wxSpinCtrl& render_width,
                                 wxSpinCtrl& render_height) {
    auto* wizard = new wxWizard(nullptr, wxID_ANY, wxGetTranslation("Tessaro Window Setup Wizard"));
    auto* intro = new wxWizardPageSimple(wizard);
    auto* intro_text = new wxStaticText(
        intro, wxID_ANY, wxGetTranslation("This wizard will help to set up a new Tessaro window setup.\n"));
    auto* intro_column = new wxBoxSizer(wxVERTICAL);
    intro_column->Add(intro_text, 0, wxALL, 2);
    intro->SetSizerAndFit(intro_column);
    auto* count = new wxWinCountPage(wizard);
    auto* monitor = new wxGuiMonSizePage(wizard, config);
    auto* size = new wxWinSizePage(wizard);
    wxWizardPageSimple::Chain(intro, count);
    wxWizardPageSimple::Chain(count, monitor);
    wxWizardPageSimple::Chain(monitor, size);
    wizard->SetPageSize(intro_text->GetBestSize());
    // The page area sizer follows the chain from the page it is given, so the pages are chained
    // first and adding the intro page is enough.
    wizard->GetPageAreaSizer()->Add(intro);
    wizard->ShowPage(intro);
    const bool finished = dialogs.show_modal_dialog(*wizard) == wxID_OK;
    if (finished) {
        kvn_window_setup_answers answers;
        // The pages are children of the wizard and go with it, so their fields are read before
        // Destroy.
        answers.window_count = count->window_count;
        answers.use_first_monitor_for_control = count->use_first_monitor_for_control;
        answers.monitor_width = monitor->monitor_width;
        answers.window_width = size->window_width;
        answers.window_height = size->window_height;
        answers.repeat_content = size->repeat_content;
        doc2grid(grid, render_width, render_height, kvn_window_setup_from_answers(answers));
    }
    // Reached after a cancel too; a top-level window is released through Destroy rather than
    // delete, so that its pending events can still be handled.
    wizard->Destroy();
    return finished;
}
