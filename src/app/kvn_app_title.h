// The main frame's title: product, version, build width and the show name.
#pragma once
#include <string_view>

#include <wx/string.h>

inline constexpr std::string_view kvn_product_word = "Scenwright";
inline constexpr std::string_view kvn_version = "7.0.14";

// "Scenwright 7.0.14 - 64 Bit " followed by the show name (a trailing blank when
// no show is loaded).
wxString kvn_app_title(const wxString& show_name);

// The title with the modified marker: " " when the show is saved, "*" when
// it has unsaved changes.
wxString kvn_app_title_marked(const wxString& show_name, bool saved);
