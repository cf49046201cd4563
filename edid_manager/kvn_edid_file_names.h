// The names the user gives saved EDIDs and display layouts: a name becomes
// one file directly in the data folder, so it may not be empty, hold a
// path separator or a control character, be "." or "..", or lead anywhere
// outside the folder.
#pragma once
#include <filesystem>

#include <wx/string.h>

bool is_plain_file_name(const std::filesystem::path& folder, const wxString& name);
