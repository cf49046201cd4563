// kvn_dialog_config_mismatch: the table in which the operator chooses, per
// setting that differs between the running configuration and a loaded
// show's, which value to keep. A scrolled panel holds a five-column grid
// whose header row reads "Property name", "Default", "Current", "Project"
// and "Software restart\nneeded"; below it one OK button. The caller adds a
// row of five cells per setting to table() (controls made on list_panel())
// and reads its radio buttons after the dialog has ended (OK, or the close
// box with wxID_CANCEL).
//
// GUI thread only.
#pragma once
#include <wx/dialog.h>

class wxFlexGridSizer;
class wxScrolledWindow;

class kvn_dialog_config_mismatch : public wxDialog {
public:
    static constexpr int column_count = 5;

    kvn_dialog_config_mismatch(wxWindow* parent, wxWindowID id, const wxString& title,
                               const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                               long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);

    wxScrolledWindow* list_panel() const { return list_panel_; }
    wxFlexGridSizer* table() const { return table_; }

private:
    wxScrolledWindow* list_panel_ = nullptr;
    wxFlexGridSizer* table_ = nullptr;
};
