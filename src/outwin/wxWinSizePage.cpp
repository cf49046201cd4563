/*
 * Offers size texts in an editable combo box and turns the chosen or typed text into a width and
 * height when the page's data is transferred. The text itself is what gets parsed, so presets and
 * typed sizes take the same path.
 */
#include "outwin/wxWinSizePage.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "foundation/report/kvn_report.h"
#include "outwin/kvn_window_setup_layout.h"

namespace {

// These strings are labels and data at once: a translation may change the name but has to keep a
// size that kvn_read_window_size can read.
constexpr const char* size_presets[] = {
    "XGA    (1024x768)",  "720p   (1280x720)",  "SXGA   (1280x1024)", "SXGA+  (1400x1050)", "UXGA   (1600x1200)",
    "WSXGA+ (1680x1050)", "1080p  (1920x1080)", "WUXGA  (1920x1200)", "4K     (3840x2160)", "4K+    (4096x2160)",
    "WQUXGA (3840x2400)", "8K     (7680x4320)", "8K+    (8192x4320)", "Custom (2000x500)",
};
// Counted from zero, so an entry inserted before the 4K line shifts the selection.
constexpr int first_selected_preset = 8;  // 4K

}  // namespace

wxWinSizePage::wxWinSizePage(wxWizard* parent) : wxWizardPageSimple(parent) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(this, wxID_ANY, wxGetTranslation("Output window size:\n")), 0, wxALL, 2);
    wxArrayString presets;
    for (const char* preset : size_presets) presets.Add(wxGetTranslation(preset));
    size_field = new wxComboBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, presets);
    size_field->SetSelection(first_selected_preset);
    column->Add(size_field, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 20);
    repeat_box = new wxCheckBox(this, wxID_ANY, wxGetTranslation("Repeat content"));
    column->Add(repeat_box, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 20);
    SetSizerAndFit(column);
}

bool wxWinSizePage::TransferDataFromWindow() {
    repeat_content = repeat_box->GetValue();
    if (!kvn_read_window_size(size_field->GetValue(), &window_width, &window_height)) {
        KVN_ERROR("Cannot read TESSARO Window Size");
        return false;
    }
    return true;
}
