/*
 * Builds the controls shared by the wizard pages and hands back the text field. The page owns the
 * controls as their parent and the sizer through SetSizer, so nothing is deleted here.
 */
#include "foundation/desktop/kvn_wizard_page_layout.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

wxTextCtrl* lay_out_wizard_page(wxWindow& page, const wxString& label, const wxString& text) {
    // Tab order follows creation order, so the button comes before the field although the sizer
    // shows it below.
    auto* caption = new wxStaticText(&page, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0, "staticText");
    auto* button =
        new wxButton(&page, wxID_ANY, "...", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
    auto* field =
        new wxTextCtrl(&page, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "text");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(caption, 0, wxALL, 2);
    sizer->Add(field, 0, wxEXPAND | wxALL, 5);
    sizer->Add(button, 0, wxALL, 5);
    page.SetSizer(sizer);
    sizer->Fit(&page);
    page.Layout();
    // Centring comes last because it depends on the size that Fit has just set.
    page.Centre(wxBOTH);
    return field;
}
