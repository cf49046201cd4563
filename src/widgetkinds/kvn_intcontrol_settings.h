// What the integer control's "Number Settings" dialog is shown and what it
// answers. The dialogs install the function that shows it; without one a
// double click on the control changes nothing.
//
// GUI thread only.
#pragma once
#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <optional>

struct kvn_intcontrol_settings {
    std::int32_t minimum = 0;
    std::int32_t maximum = 100;
    std::int32_t value = 0;
    std::int32_t display_format = 0;
    bool time_value = false;
    bool pool_allowed = false;
    bool uses_pool = false;
    wxString label;      // the control's text (the time while it holds one)
    wxString pool_text;  // the pool while one is used
};

struct kvn_intcontrol_settings_answer {
    bool pool_selected = false;
    wxString text;  // the pool, the time text or the number
    std::int32_t display_format = 0;
};

// Shows the dialog; nothing when the user cancelled.
using kvn_intcontrol_settings_dialog =
    std::function<std::optional<kvn_intcontrol_settings_answer>(const kvn_intcontrol_settings&)>;

void set_intcontrol_settings_dialog(kvn_intcontrol_settings_dialog dialog);
const kvn_intcontrol_settings_dialog& intcontrol_settings_dialog();
