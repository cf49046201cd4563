/*
 * Runs the wxWidgets font and colour dialogs and turns their answers into optional values. Each
 * call fills a data object with the starting values, and the answer is copied out before the local
 * dialog is destroyed.
 */
#include "dialogs/kvn_toolkit_text_style_choosers.h"

#include <wx/cmndata.h>
#include <wx/colordlg.h>
#include <wx/fontdlg.h>

std::optional<kvn_font_choice> kvn_toolkit_text_style_choosers::choose_font(wxWindow* parent, const wxFont& font,
                                                                            const wxColour& colour) {
    wxFontData data;
    data.SetInitialFont(font);
    data.SetColour(colour);
    wxFontDialog dialog(parent, data);
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    // A reference into the dialog's own data, valid only while the dialog lives; the returned
    // kvn_font_choice holds copies.
    const wxFontData& chosen = dialog.GetFontData();
    return kvn_font_choice{chosen.GetChosenFont(), chosen.GetColour()};
}

std::optional<wxColour> kvn_toolkit_text_style_choosers::choose_colour(wxWindow* parent, const wxColour& colour) {
    wxColourData data;
    data.SetColour(colour);
    wxColourDialog dialog(parent, &data);
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    return dialog.GetColourData().GetColour();
}
