// A file name of the GUI toolkit as a std::filesystem path, in the narrow
// encoding the system uses for file names (empty when the name cannot be
// converted).
//
// Any thread.
#pragma once
#include <filesystem>

#include <wx/filename.h>
#include <wx/string.h>

std::filesystem::path kvn_native_path(const wxString& text);
std::filesystem::path kvn_native_path(const wxFileName& file);
