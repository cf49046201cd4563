// What the integer control's "Number Settings" dialog is shown and what it
// answers (kvn_show_intcontrol_settings).
//
// GUI thread only.
#pragma once
#include <wx/string.h>

#include <cstdint>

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
