/*
 * Turns a comparison of differing settings into a table of radio buttons and writes the answers
 * back into the same rows. Each row gets a "Current" and a "Project" button, and only the latter
 * is remembered, in row order. After the modal dialog ends, the buttons are read by index while
 * the dialog still exists, so the rows must keep their number and order in the meantime.
 */
#include "dialogs/kvn_config_mismatch_question.h"

#include <vector>

#include <wx/font.h>
#include <wx/intl.h>
#include <wx/radiobut.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "dialogs/kvn_dialog_config_mismatch.h"
#include "foundation/config/kvn_property_comparison.h"
#include "foundation/desktop/kvn_modal_dialogs.h"

namespace {

constexpr int mismatch_cell_border_px = 5;
constexpr int mismatch_panel_width_px = 600;
constexpr int mismatch_panel_height_px = 250;

// Adds the five cells of row to the dialog's table; returns its "Project"
// radio button.
wxRadioButton* add_mismatch_row(kvn_dialog_config_mismatch& dialog, const kvn_property_row& row,
                                const wxFont& name_font) {
    wxWindow* panel = dialog.list_panel();
    wxFlexGridSizer* table = dialog.table();
    // Joins path and key with a single slash: "a/b" and "a/b/" both give "a/b/key" for the key
    // "key", and an empty path gives "/key".
    const std::string name = row.path + (row.path.empty() || row.path.back() != '/' ? "/" : "") + row.key;
    auto* name_text = new wxStaticText(panel, wxID_ANY, wxString::FromUTF8(name));
    name_text->SetFont(name_font);
    // wxRB_GROUP starts a new group for each row. The project button created next joins it, so no
    // other radio button may be created between the two.
    auto* current = new wxRadioButton(panel, wxID_ANY, wxString::FromUTF8(row.system_text), wxDefaultPosition,
                                      wxDefaultSize, wxRB_GROUP);
    // The running value is preselected, so a row the user leaves alone ends with take_project
    // false.
    current->SetValue(true);
    auto* project = new wxRadioButton(panel, wxID_ANY, wxString::FromUTF8(row.project_text));
    auto* mark = new wxStaticText(panel, wxID_ANY, wxString::FromUTF8(row.restart_mark), wxDefaultPosition,
                                  wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);

    table->Add(name_text, 0, wxALL, mismatch_cell_border_px);
    table->Add(new wxStaticText(panel, wxID_ANY, wxString::FromUTF8(row.default_text)), 0, wxALL,
               mismatch_cell_border_px);
    table->Add(current, 0, wxALL, mismatch_cell_border_px);
    table->Add(project, 0, wxALL, mismatch_cell_border_px);
    table->Add(mark, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, mismatch_cell_border_px);
    return project;
}

}  // namespace

void kvn_ask_config_mismatch(kvn_modal_dialogs& dialogs, wxWindow* parent, kvn_property_comparison& comparison) {
    // With nothing to ask, no dialog is built.
    if (comparison.empty()) return;
    kvn_dialog_config_mismatch dialog(parent, wxID_ANY,
                                      wxGetTranslation("C003: Mismatch between project and system property detected"),
                                      wxDefaultPosition, wxSize(-1, 200), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    // Holds back repainting while the rows are added. The Thaw below must come before the dialog
    // is shown, or it would not be drawn.
    dialog.Freeze();
    const wxFont name_font(wxNORMAL_FONT->GetPointSize(), wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD);
    std::vector<wxRadioButton*> project_choices;
    for (const kvn_property_row& row : comparison.rows())
        project_choices.push_back(add_mismatch_row(dialog, row, name_font));

    dialog.list_panel()->SetSize(mismatch_panel_width_px, mismatch_panel_height_px);
    dialog.table()->Layout();
    // The scroll bar's width is added to the table's, so a vertical bar does not take room from
    // the last column.
    dialog.SetClientSize(dialog.table()->GetMinSize().GetWidth() + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X),
                         mismatch_panel_height_px);
    dialog.Layout();
    dialog.Thaw();
    // OK and the close box alike take the choices.
    dialogs.show_modal_dialog(dialog);

    std::vector<kvn_property_row>& rows = comparison.rows();
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i].take_project = project_choices[i]->GetValue();
}
