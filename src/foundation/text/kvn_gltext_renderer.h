// gltext_renderer: the program's one overlay text renderer. The main
// canvas creates it once its GL context is current (after the heap cache
// and the configuration store) and destroys it at GL shut-down. Its
// construction bakes the UI font's atlas at the five UI font sizes; it
// keeps the fonts with which texts are measured for aligned drawing.
// Only one renderer may exist at a time: the atlases and the text cache
// are process-wide, and the end of a renderer releases them.
//
// GUI thread only, with the program's GL context current.
#pragma once
#include <map>
#include <memory>

#include <wx/font.h>
#include <wx/string.h>

#include "foundation/math/kvn_rect.h"
#include "foundation/text/kvn_text_alignment.h"

class gltext_renderer {
public:
    gltext_renderer();
    ~gltext_renderer();
    gltext_renderer(const gltext_renderer&) = delete;
    gltext_renderer& operator=(const gltext_renderer&) = delete;

    // Deletes every cached text's vertex array and buffer, the measuring
    // fonts and the atlas textures. The glyph records and the measured
    // extents stay.
    void release_all();

    // Draws text aligned in rect (pixels, corner at the current model-view
    // position): alignment centred (1) centres, right (2) aligns right,
    // anything else aligns left (see gltext_aligned_offset). The text is measured once per size
    // with the toolkit's default font at that pixel height, through the
    // main frame; a text with icons by the advances of its baked glyphs.
    void gltext_draw_cached(const wxString& text, int size, const kvn_rect& rect, int alignment);

private:
    const wxFont& measuring_font(int size);
    int measured_width(const wxString& text, int size);

    std::map<int, std::unique_ptr<wxFont>> fonts_;
};
