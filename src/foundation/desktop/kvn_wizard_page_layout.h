// The common layout of the wizard pages: a label, a text field with the
// given text and a "..." button in a vertical box; the page is fitted and
// centred in its parent. Returns the text field (a child of the page).
#pragma once
#include <wx/string.h>

class wxTextCtrl;
class wxWindow;

wxTextCtrl* lay_out_wizard_page(wxWindow& page, const wxString& label, const wxString& text);
