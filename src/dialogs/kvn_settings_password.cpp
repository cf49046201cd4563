/*
 * Checks typed text against a file line that is read again on each check, so a changed file counts
 * at once. Only the stored line is trimmed: the typed text must match exactly, its case and its
 * own blanks included.
 */
#include "dialogs/kvn_settings_password.h"

#include <wx/filename.h>
#include <wx/textfile.h>

namespace {

constexpr const char* password_file_name = "password.txt";

wxString trimmed_of_blanks(const wxString& line) {
    const wxString blanks = wxS(" \t");
    const std::size_t first = line.find_first_not_of(blanks);
    if (first == wxString::npos) return {};
    const std::size_t last = line.find_last_not_of(blanks);
    return line.substr(first, last - first + 1);
}

// The first line of the file, without its line end ("" for an empty file).
wxString first_line_of(const wxString& path) {
    wxTextFile file(path);
    if (!file.Open() || file.GetLineCount() == 0) return {};
    return file.GetFirstLine();
}

}  // namespace

bool kvn_settings_password_accepts(const wxString& typed) {
    if (!wxFileName::FileExists(password_file_name)) return true;
    const wxString password = trimmed_of_blanks(first_line_of(password_file_name));
    // A file that exists but cannot be opened also arrives here as an empty line and lets nothing
    // pass.
    return !password.empty() && typed == password;
}
