// Drawing overlay text into the program's GL canvases with the
// fixed-function pipeline: one textured quad per character from the size's
// font atlas, in the current colour (the atlas gives the alpha). A text
// drawn gltext_vertex_array_uses times at one size is drawn from a vertex
// array from then on.
//
// GUI thread only, with the program's GL context current and the client
// vertex array enabled (the canvas's GL defaults).
#pragma once
#include <string>
#include <utility>

#include <wx/string.h>

#include "foundation/math/kvn_rect.h"
#include "foundation/text/kvn_text_alignment.h"

// Draws text (bytes in the overlay code page, see gltext_code_page_text)
// at size. Its origin is the current model-view position converted from
// layout units to pixels, moved right by offset_x and up by offset_y. Does
// nothing before an atlas has been baked and at a size without an atlas.
void gltext_draw_at(int size, double offset_x, double offset_y, const char* text);

// While one is alive, texts are drawn from client arrays and the text cache
// is left alone (no vertex array is made, used or deleted): for canvases
// with a GL context of their own, in which the vertex arrays of the
// program's shared context do not exist. Scopes nest.
class gltext_own_context_scope {
public:
    gltext_own_context_scope();
    ~gltext_own_context_scope();
    gltext_own_context_scope(const gltext_own_context_scope&) = delete;
    gltext_own_context_scope& operator=(const gltext_own_context_scope&) = delete;
};

// The text in the overlay code page and drawn with offset (0, 4).
void gltext_draw(const wxString& text, int size);

// The overlay code page: byte i shows the glyph of code point i, so each
// character up to U+00FF becomes its own byte, an icon its byte
// (kvn_gltext_icons.h) and any other character "?".
std::string gltext_code_page_text(const wxString& text);

// The offset at which gltext_draw_cached draws a text measured text_width
// pixels wide in rect (pixels): alignment centred (1) centres, right (2)
// aligns right with a 2-pixel margin, anything else aligns left (see
// kvn_text_alignment.h); a text wider than the
// rectangle starts at 2. Only the rectangle's size matters.
std::pair<double, double> gltext_aligned_offset(const kvn_rect& rect, int text_width, int size, int alignment);

// The current viewport's width and height in layout units.
std::pair<double, double> gltext_viewport_layout_size();
