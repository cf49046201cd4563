// The UI font: its file below the program's folder and the five UI font
// sizes, which grow with the main frame's DPI scale. The overlay text
// renderer bakes one atlas per size; the ImGui set-up uses the same font
// and sizes.
#pragma once
#include <wx/string.h>

// working_dir_path of "./skin/font/": below the program's own folder, which
// is the working directory at start-up.
wxString get_ui_font_folder();
// get_ui_font_folder() followed by "monda/Monda-Bold.ttf".
wxString get_ui_font_path();
// get_ui_font_folder() followed by "icon/fontawesome-webfont.ttf": the icon
// font (Font Awesome 4, icons at U+F000 to U+F2E0).
wxString get_icon_font_path();

// The DPI scale (get_dpi_scale) times 14, 18, 24, 36 and 144, each
// computed once on first use (thread-safe). Atlases and cache entries are
// selected by the size truncated toward zero.
float ui_font_size_small();
float ui_font_size_normal();
float ui_font_size_medium();
float ui_font_size_large();
float ui_font_size_huge();
