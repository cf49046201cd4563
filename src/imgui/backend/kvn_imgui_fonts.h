// The two fonts of the ImGui atlas: the UI font at the normal size with the
// icon glyphs merged in at the small size (the default font), and the same
// with the icons at the large size (for imgui_font_size_scope).
//
// Called by imgui_init and imgui_shutdown; GUI thread only.
#pragma once
#include <string>

#include <imgui.h>

struct imgui_font_files {
    std::string ui_font;    // UTF-8 path of the UI font (TrueType)
    std::string icon_font;  // UTF-8 path of the icon font, icons at U+F000..U+F2E0
};

struct imgui_font_sizes {
    float small = 14.0f;
    float normal = 18.0f;
    float large = 36.0f;
};

// The UI font file and the icon font file below the program's folder.
imgui_font_files imgui_program_font_files();
// The UI font sizes of the main frame's DPI scale.
imgui_font_sizes imgui_program_font_sizes();

// Adds both fonts to the atlas, makes the first one the default font and
// builds the atlas; imgui_font_default() and imgui_font_large_icons() answer
// them afterwards. A font file that cannot be read or built is reported as
// "S029: Cannot load font <path>" and left out: without the UI font both
// fonts are ImGui's built-in font at the normal size, without the icon font
// they have no icons.
void imgui_load_fonts(ImFontAtlas& atlas, const imgui_font_files& files, const imgui_font_sizes& sizes);

// The handles become null (the atlas goes with the context).
void imgui_forget_fonts();

// The glyph ranges of the UI font (Latin, Greek, IPA, punctuation,
// currency, arrows, mathematical operators, geometric shapes), ending with 0.
const ImWchar* imgui_ui_glyph_ranges();
