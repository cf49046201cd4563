// kvn_command_words: a command line as the words of a program's argument
// vector. Blanks separate words; double or single quotes group blanks into
// a word and a backslash takes the next character as it stands. Nothing
// else is special: no variables, no wildcards, no redirection, no shell.
//
// Threads: any thread.
#pragma once
#include <string>
#include <vector>

#include <wx/string.h>

class kvn_command_words {
public:
    // The words of the line, UTF-8; none for a blank line.
    static std::vector<std::string> split(const wxString& line);
    // The words for a log line: each in double quotes, separated by blanks.
    static wxString describe(const std::vector<std::string>& words);
};
