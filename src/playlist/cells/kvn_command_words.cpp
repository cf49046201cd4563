/*
 * Converts between a command line and its UTF-8 words, leaving quotes and backslashes to
 * wxWidgets' Unix splitting rules.
 */
#include "playlist/cells/kvn_command_words.h"

#include <wx/cmdline.h>

std::vector<std::string> kvn_command_words::split(const wxString& line) {
    const wxArrayString parts = wxCmdLineParser::ConvertStringToArgs(line, wxCMD_LINE_SPLIT_UNIX);
    std::vector<std::string> words;
    words.reserve(parts.size());
    for (const wxString& part : parts) words.emplace_back(part.utf8_string());
    return words;
}

wxString kvn_command_words::describe(const std::vector<std::string>& words) {
    wxString text;
    for (const std::string& word : words) {
        if (!text.empty()) text += " ";
        // Quotes inside a word are not escaped, so the result is for reading and not for splitting
        // again.
        text += "\"" + wxString::FromUTF8(word) + "\"";
    }
    return text;
}
