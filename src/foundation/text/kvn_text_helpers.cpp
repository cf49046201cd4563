/*
 * Compares versions and names and cuts a text after a number of lines.
 */
#include "foundation/text/kvn_text_helpers.h"

#include <wx/arrstr.h>

#include "foundation/report/kvn_report.h"

int compare_versions(const wxString& a, const wxString& b) {
    // The '\0' turns off wxSplit's escape character, so a backslash does not protect a dot.
    const wxArrayString fields_a = wxSplit(a, '.', '\0');
    const wxArrayString fields_b = wxSplit(b, '.', '\0');
    if (fields_a.size() != 3 || fields_b.size() != 3) {
        KVN_ERROR("Ill formatted tokens");
        return 0;
    }
    for (std::size_t i = 0; i < 3; ++i) {
        long field_a = 0;
        long field_b = 0;
        if (!fields_a[i].ToLong(&field_a, 10) || !fields_b[i].ToLong(&field_b, 10)) continue;
        // The first differing field decides: 2.1.0 against 2.0.14 returns -1 at the second field.
        if (field_a > field_b) return -1;
        if (field_a < field_b) return 1;
    }
    return 0;
}

wxString first_lines(const wxString& text, int count) {
    std::size_t line_break = text.find('\n');
    // For a count of 2 the loop runs once, ending at the second line break.
    for (int found = 1; found < count && line_break != wxString::npos; ++found) {
        line_break = text.find('\n', line_break + 1);
    }
    if (line_break == wxString::npos) return text;
    return text.substr(0, line_break);
}

int compare_nocase(const wxString& a, const wxString& b) {
    if (a == b) return 0;
    const int folded = a.Lower().compare(b.Lower());
    if (folded != 0) return folded < 0 ? -1 : 1;
    // Identical names have returned already, so this comparison cannot be 0.
    return a.compare(b) < 0 ? -1 : 1;
}
