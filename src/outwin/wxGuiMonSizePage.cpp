/*
 * Shows two spin controls that start from the stored monitor size and writes their values back to
 * the public members and the settings when the page's data is transferred. The members are filled
 * once by the constructor and again by the transfer, so before the transfer they hold the stored
 * size, not what the user has typed.
 */
#include "outwin/wxGuiMonSizePage.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"

wxGuiMonSizePage::wxGuiMonSizePage(wxWizard* parent, kvn_config& config) : wxWizardPageSimple(parent), config_(config) {
    monitor_width = config_.get(kvn_settings::windows_tessarowindowsetup2_gui_mon_xsize);
    monitor_height = config_.get(kvn_settings::windows_tessarowindowsetup2_gui_mon_ysize);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(this, wxID_ANY, wxGetTranslation("User Interface Monitor Size:\n")), 0, wxALL, 2);
    width_field = new wxSpinCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 100,
                                 2048, monitor_width);
    column->Add(width_field, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 20);
    height_field = new wxSpinCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 100,
                                  2048, monitor_height);
    column->Add(height_field, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 20);
    // The page takes over the sizer here and, as parent, deletes its controls, so the raw pointers
    // need no delete.
    SetSizerAndFit(column);
}

bool wxGuiMonSizePage::TransferDataFromWindow() {
    monitor_width = width_field->GetValue();
    monitor_height = height_field->GetValue();
    config_.set(kvn_settings::windows_tessarowindowsetup2_gui_mon_xsize, monitor_width);
    config_.set(kvn_settings::windows_tessarowindowsetup2_gui_mon_ysize, monitor_height);
    return true;
}
