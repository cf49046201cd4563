// kvn_dialog_insertplaylist: the modal dialog "Insert Playlist", which asks
// where another playlist file goes into the grids: the spin controls
// "Column" and "Row" (0 .. 100 until the caller sets them) under
// "Insertion Point", and OK (the default button, focused) and Cancel. Its
// title is always "Insert Playlist" and its style the default dialog
// style. The caller sets the ranges and values before showing the dialog
// and reads them after OK.
//
// GUI thread only.
#pragma once
#include <wx/dialog.h>

class wxSpinCtrl;

class kvn_dialog_insertplaylist : public wxDialog {
public:
    // The window names of the two spin controls.
    static constexpr const char* column_name = "Column";
    static constexpr const char* row_name = "Row";

    kvn_dialog_insertplaylist(wxWindow* parent, wxWindowID id, const wxString& title,
                              const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                              long style = wxDEFAULT_DIALOG_STYLE);

    wxSpinCtrl* column_spin() const { return column_; }
    wxSpinCtrl* row_spin() const { return row_; }

private:
    wxSpinCtrl* column_ = nullptr;
    wxSpinCtrl* row_ = nullptr;
};
