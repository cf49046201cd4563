// Transport symbols: the filled triangles and rectangles that the play,
// pause, step, skip and arrow buttons draw over their frame, given as
// fractions of a box, and the two ways of drawing them: in OpenGL over a
// button's bounding box (y up), and on the ImGui window's draw list over
// the last item (y down).
//
// GUI thread only; OpenGL calls need the shared context, ImGui calls a
// current ImGui frame.
#pragma once
#include <array>
#include <span>
#include <utility>

#include <imgui.h>
#include <wx/string.h>

#include "foundation/math/kvn_color.h"
#include "foundation/math/kvn_rect.h"

class kvn_button;

// A point (a, b) of a box: a of its width from the left, b of its height
// from its first edge (the bottom in OpenGL, the top in ImGui).
struct kvn_symbol_point {
    float a;
    float b;
};

// A triangle of three points, or a rectangle between its first two.
struct kvn_transport_shape {
    bool triangle;
    std::array<kvn_symbol_point, 3> points;
};

constexpr kvn_transport_shape symbol_triangle(kvn_symbol_point p, kvn_symbol_point q, kvn_symbol_point r) {
    return {true, {p, q, r}};
}
constexpr kvn_transport_shape symbol_rectangle(kvn_symbol_point corner, kvn_symbol_point opposite) {
    return {false, {corner, opposite, opposite}};
}

using kvn_transport_shapes = std::span<const kvn_transport_shape>;

// The symbols' colours: dark grey in OpenGL, the dark red of a pause
// symbol while its button is not toggled (both drawings).
inline constexpr kvn_color transport_symbol_color{0.05f, 0.05f, 0.05f, 1.0f};
inline constexpr kvn_color transport_paused_color{0.6f, 0.0f, 0.0f, 1.0f};

// How a symbol keeps in front of its frame: one depth step nearer, or with
// the depth test off. Either is undone after the symbol.
enum class kvn_symbol_depth { raised, over_all };

// Fills the shapes in colour over box (current GL coordinates).
void draw_transport_symbol(const kvn_rect& box, kvn_transport_shapes shapes, const kvn_color& color,
                           kvn_symbol_depth depth);

// A button's OpenGL look: its frame, then the symbol over its bounding box.
void draw_framed_symbol(kvn_button& button, kvn_transport_shapes shapes, const kvn_color& color,
                        kvn_symbol_depth depth);

// The ImGui button under a symbol: a negative size becomes a square of the
// frame height; the item is labelled "##" + label (no caption) and made
// under the button's identifier, so that equal labels of different buttons
// stay apart. True when clicked.
bool draw_symbol_button_imgui(kvn_button& button, const wxString& label, std::pair<double, double> size);

// Right after draw_symbol_button_imgui: shows the button's name in the
// status field while the item is hovered and paints the shapes in colour
// into the item's rectangle less 20 % on each side.
void paint_symbol_on_item(const kvn_button& button, kvn_transport_shapes shapes, ImU32 color);

// The ImGui look of a button whose symbol never changes: the button, then
// the shapes in the text colour. True when clicked.
bool draw_fixed_symbol_imgui(kvn_button& button, const wxString& label, std::pair<double, double> size,
                             kvn_transport_shapes shapes);

// The ImGui symbol colour: the style's text colour, or the pause symbol's
// dark red.
ImU32 imgui_symbol_color(bool paused_red);
