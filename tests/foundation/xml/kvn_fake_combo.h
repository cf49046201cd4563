// A text combo box for the XML value functions: its entries, the selected
// one and every text it was asked to select.
#pragma once
#include <algorithm>
#include <vector>

#include <wx/string.h>

namespace kvn_test {

struct fake_combo {
    std::vector<wxString> entries{"Off", "Fade", "Cut"};
    int selection = 0;
    std::vector<wxString> asked;

    wxString get_text() const { return entries[selection]; }
    void set_selection_by_text(wxString text) {
        asked.push_back(text);
        auto found = std::find(entries.begin(), entries.end(), text);
        if (found != entries.end()) selection = static_cast<int>(found - entries.begin());
    }
};

}  // namespace kvn_test
