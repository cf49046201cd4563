// One prepared entry of the kiosk dialog's "Select show" list, as
// kioskmode.xml gives it (kvn_kioskmode_file.h).
#pragma once
#include <wx/string.h>

#include <string>

struct t_kvn_kioskmode_entry {
    wxString title;        // shown in the list
    std::string command;   // simulated input events, separated by ','
    wxString description;  // shown below the list while the entry is selected
};
