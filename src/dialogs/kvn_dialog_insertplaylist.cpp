/*
 * Builds a two-field form for a grid position. The constructor does all the work; the caller then
 * adjusts and reads the two spin controls through their accessors.
 */
#include "dialogs/kvn_dialog_insertplaylist.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace {
constexpr int insert_dialog_border_px = 5;
}  // namespace

kvn_dialog_insertplaylist::kvn_dialog_insertplaylist(wxWindow* parent, wxWindowID id, const wxString& title,
                                                     const wxPoint& position, const wxSize& size, long /*style*/)
    : wxDialog(parent, id, title, position, size, wxDEFAULT_DIALOG_STYLE, "dialog") {
    SetTitle(wxGetTranslation("Insert Playlist"));
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, wxGetTranslation("Insertion Point"));
    wxWindow* group = box->GetStaticBox();
    auto* fields = new wxFlexGridSizer(2, insert_dialog_border_px, insert_dialog_border_px);
    // The last argument is the window name, by which the control can be found without the
    // accessor.
    column_ = new wxSpinCtrl(group, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0, 100,
                             0, column_name);
    row_ = new wxSpinCtrl(group, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0, 100, 0,
                          row_name);
    fields->Add(new wxStaticText(group, wxID_ANY, wxGetTranslation("Column")), 0, wxALIGN_CENTER_VERTICAL);
    fields->Add(column_, 1, wxEXPAND);
    fields->Add(new wxStaticText(group, wxID_ANY, wxGetTranslation("Row")), 0, wxALIGN_CENTER_VERTICAL);
    fields->Add(row_, 1, wxEXPAND);
    box->Add(fields, 1, wxALL | wxEXPAND, insert_dialog_border_px);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(box, 1, wxALL | wxEXPAND, insert_dialog_border_px);
    // No top border here: the box above already leaves 5 pixels at its bottom, and a second border
    // would double the gap.
    column->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, (wxALL & ~wxTOP) | wxEXPAND, insert_dialog_border_px);
    SetSizerAndFit(column);
    // The button sizer made the OK button itself, so it is looked up by id, which works only after
    // that call. With the focus on it, Enter accepts the preset position at once.
    if (wxWindow* ok = FindWindow(wxID_OK)) {
        SetDefaultItem(ok);
        ok->SetFocus();
    }
}
