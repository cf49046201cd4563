/*
 * Builds the font paths on one folder and scales five base sizes by the DPI scale. Each size is
 * kept in a static, so the DPI scale must be settled before the first call.
 */
#include "foundation/text/kvn_ui_font.h"

#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/files/kvn_app_folders.h"

wxString get_ui_font_folder() { return working_dir_path("./skin/font/"); }

wxString get_ui_font_path() { return get_ui_font_folder() + "monda/Monda-Bold.ttf"; }

wxString get_icon_font_path() { return get_ui_font_folder() + "icon/fontawesome-webfont.ttf"; }

float ui_font_size_small() {
    // A DPI scale of 1.5 gives 21 here.
    static const float size = get_dpi_scale() * 14.0f;
    return size;
}

float ui_font_size_normal() {
    static const float size = get_dpi_scale() * 18.0f;
    return size;
}

float ui_font_size_medium() {
    static const float size = get_dpi_scale() * 24.0f;
    return size;
}

float ui_font_size_large() {
    static const float size = get_dpi_scale() * 36.0f;
    return size;
}

float ui_font_size_huge() {
    static const float size = get_dpi_scale() * 144.0f;
    return size;
}
