/*
 * Bakes the atlases that overlay text is drawn from and draws texts aligned in a rectangle. A draw
 * converts the text to overlay bytes, finds its width, turns that into an offset and passes both
 * to gltext_draw_at. Widths from the toolkit go through the process-wide extent cache, so the main
 * frame is asked only on a miss.
 */
#include "foundation/text/kvn_gltext_renderer.h"

#include <stdexcept>

#include <wx/window.h>

#include "foundation/system/kvn_shell_state.h"
#include "foundation/text/kvn_gltext_atlas.h"
#include "foundation/text/kvn_gltext_cache.h"
#include "foundation/text/kvn_gltext_draw.h"
#include "foundation/text/kvn_gltext_extent_cache.h"
#include "foundation/text/kvn_gltext_icons.h"
#include "foundation/text/kvn_ui_font.h"

gltext_renderer::gltext_renderer() {
    for (const float size : {ui_font_size_small(), ui_font_size_normal(), ui_font_size_medium(), ui_font_size_large(),
                             ui_font_size_huge()}) {
        // The size is truncated: 18 at a DPI scale of 1.25 is 22.5 and is baked as 22, so drawing
        // must ask for 22 as well.
        gltext_bake_atlas(static_cast<int>(size));
    }
}

gltext_renderer::~gltext_renderer() { release_all(); }

void gltext_renderer::release_all() {
    gltext_texts().release_all();
    fonts_.clear();
    gltext_release_atlases();
}

void gltext_renderer::gltext_draw_cached(const wxString& text, int size, const kvn_rect& rect, int alignment) {
    const std::string bytes = gltext_code_page_text(text);
    // Without a glyph table for the size, even a text with icons is measured by the toolkit.
    const gltext_glyph_table* glyphs = gltext_glyphs(size);
    // The toolkit's fonts know no icons: texts with icons are measured by
    // their baked glyphs.
    const int width = glyphs && gltext_has_icon_bytes(bytes) ? static_cast<int>(gltext_advance_width(*glyphs, bytes))
                                                             : measured_width(text, size);
    const auto [x, y] = gltext_aligned_offset(rect, width, size, alignment);
    gltext_draw_at(size, x, y, bytes.c_str());
}

const wxFont& gltext_renderer::measuring_font(int size) {
    std::unique_ptr<wxFont>& font = fonts_[size];
    // The reference fills the slot just made for this size. The font belongs to the map, so a
    // returned font is valid only until release_all.
    if (!font) font.reset(wxFont::New(wxSize(0, size), wxFONTFAMILY_DEFAULT, wxFONTFLAG_DEFAULT, wxEmptyString));
    return *font;
}

int gltext_renderer::measured_width(const wxString& text, int size) {
    const auto measure = [&] {
        // The frame is fetched inside the callback, so a text whose extent is cached needs no main
        // frame.
        wxWindow* frame = kvn_shell::main_frame();
        if (!frame) throw std::logic_error("overlay text: no main frame to measure text with");
        int width = 0;
        int height = 0;
        frame->GetTextExtent(text, &width, &height, nullptr, nullptr, &measuring_font(size));
        return gltext_extent_cache::extent{width, height};
    };
    return gltext_extents().get(size, text.ToStdWstring(), measure).first;
}
