/*
 * Draws overlay text as textured quads in pixels, placed at the caller's model-view origin. Each
 * draw saves the matrices, sets a pixel projection and looks the text up in the cache. Up to the
 * hundredth draw the quads are rebuilt and sent from client memory; that draw also stores them in
 * a vertex array, which later draws use. While an own-context scope is open the cache is bypassed.
 * Helpers convert wide text to the overlay code page and work out alignment offsets and layout
 * sizes.
 */
#include "foundation/text/kvn_gltext_draw.h"

#include <GL/glew.h>

#include <array>
#include <cmath>
#include <vector>

#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/gl/kvn_gl_capability_guard.h"
#include "foundation/gl/kvn_gl_dispatch.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/system/kvn_shell_state.h"
#include "foundation/text/kvn_gltext_atlas.h"
#include "foundation/text/kvn_gltext_cache.h"
#include "foundation/text/kvn_gltext_icons.h"

namespace {

// Open gltext_own_context_scope objects (GUI thread only).
int own_context_scopes = 0;

constexpr GLsizei quad_stride = gltext_floats_per_vertex * sizeof(float);
constexpr int vertices_per_char = 4;
constexpr float text_depth_offset = 0.00005f;  // slightly in front of what is drawn at the origin
constexpr double plain_text_offset_y = 4.0;
constexpr double aligned_margin = 2.0;

// The quads of the texts drawn through client arrays, reused by every draw.
std::vector<float>& quad_buffer() {
    static std::vector<float> buffer;
    return buffer;
}

// While an array buffer is bound, GL reads pointer arguments as byte offsets into it; this puts a
// number into that form.
const void* byte_offset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

// Projection comes last so that it is the current matrix for the set-up that follows.
void push_identity_matrices() {
    matrix_mode_modelview();
    push_matrix();
    load_identity_matrix();
    matrix_mode_texture();
    push_matrix();
    load_identity_matrix();
    matrix_mode_projection();
    push_matrix();
    load_identity_matrix();
}

// Undoes the pushes in reverse and leaves model-view as the current mode.
void pop_matrices() {
    matrix_mode_projection();
    pop_matrix();
    matrix_mode_texture();
    pop_matrix();
    matrix_mode_modelview();
    pop_matrix();
}

// Pixels with y down over the viewport, the origin at the model-view
// position of the caller (layout units) moved by the offset.
void project_to_text_origin(const std::array<double, 16>& modelview, double offset_x, double offset_y) {
    const kvn_rect viewport = get_viewport_rect();
    set_ortho(viewport.x1, viewport.x2, viewport.y2, viewport.y1, -1.0f, 1.0f);
    const double pixels = static_cast<float>(pixels_per_layout_unit());
    // Elements 12 to 14 of the column-major matrix are its translation. With 2 pixels per unit, a
    // position of (10.3, 5.2), offsets of (3, 4) and a viewport bottom of 600, x is floor(20.6) +
    // 3 = 23 and y is 600 - floor(14.4) = 586.
    translate_matrix(static_cast<float>(std::floor(pixels * modelview[12]) + offset_x),
                     static_cast<float>(viewport.y2 - std::floor(pixels * modelview[13] + offset_y)),
                     static_cast<float>(modelview[14]) + text_depth_offset);
}

void draw_from_vertex_array(const gltext_cache_entry& entry, GLuint atlas) {
    const gl_capability_guard texturing(GL_TEXTURE_2D, true);
    kvn_gl.BindTexture(GL_TEXTURE_2D, atlas);
    // The vertex array already holds the pointers and the enabled arrays, so only the texture and
    // the count are supplied here.
    glBindVertexArray(entry.vertex_array);
    kvn_gl.DrawArrays(GL_QUADS, 0, entry.chars * vertices_per_char);
    glBindVertexArray(0);
    kvn_gl.BindTexture(GL_TEXTURE_2D, 0);
}

// The position array must already be enabled and no array buffer may be bound, or GL would take
// these addresses as buffer offsets.
void draw_from_client_arrays(const std::vector<float>& quads, int chars, GLuint atlas) {
    const gl_capability_guard texturing(GL_TEXTURE_2D, true);
    kvn_gl.BindTexture(GL_TEXTURE_2D, atlas);
    kvn_gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
    // Each vertex stores its texture coordinates first, so the positions start two floats in.
    kvn_gl.VertexPointer(2, GL_FLOAT, quad_stride, quads.data() + 2);
    kvn_gl.TexCoordPointer(2, GL_FLOAT, quad_stride, quads.data());
    kvn_gl.DrawArrays(GL_QUADS, 0, chars * vertices_per_char);
    kvn_gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
    kvn_gl.BindTexture(GL_TEXTURE_2D, 0);
}

// Copies the quads into a static buffer and records the client-array
// set-up that draws them in a new vertex array.
void build_vertex_array(gltext_cache_entry& entry, const std::vector<float>& quads, int chars) {
    GLuint vertex_array = 0;
    GLuint buffer = 0;
    glGenVertexArrays(1, &vertex_array);
    glGenBuffers(1, &buffer);
    // Bound before the pointer set-up, because GL records that set-up in whichever vertex array is
    // current.
    glBindVertexArray(vertex_array);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(chars) * gltext_floats_per_char * sizeof(float), quads.data(),
                 GL_STATIC_DRAW);
    // Array enables belong to the vertex array as well, so a new one starts with both off and
    // needs them switched on here.
    kvn_gl.EnableClientState(GL_VERTEX_ARRAY);
    kvn_gl.VertexPointer(2, GL_FLOAT, quad_stride, byte_offset(2 * sizeof(float)));
    kvn_gl.ClientActiveTexture(GL_TEXTURE0);
    kvn_gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
    kvn_gl.TexCoordPointer(2, GL_FLOAT, quad_stride, byte_offset(0));
    // The vertex array keeps its own reference to the buffer. Unbinding it lets later client-array
    // draws pass real addresses again.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    entry.vertex_array = vertex_array;
    entry.vertex_buffer = buffer;
    entry.chars = chars;
}

void draw_counted(gltext_cache_entry& entry, const gltext_glyph_table& glyphs, GLuint atlas, const char* text) {
    ++entry.uses;
    std::vector<float>& quads = quad_buffer();
    const int chars = fill_gltext_quads(glyphs, text, quads);
    draw_from_client_arrays(quads, chars, atlas);
    // uses grows by one per draw, so this matches once, at draw 100. From then on the caller takes
    // the vertex array and the count stays at 100.
    if (entry.uses == gltext_vertex_array_uses) build_vertex_array(entry, quads, chars);
}

}  // namespace

void gltext_draw_at(int size, double offset_x, double offset_y, const char* text) {
    if (!gltext_is_ready()) return;
    const GLuint atlas = gltext_atlas_texture(size);
    const gltext_glyph_table* glyphs = gltext_glyphs(size);
    // A size that was never baked, or whose texture has been released, draws nothing.
    if (atlas == 0 || !glyphs) return;

    // Copied before the identity matrices are loaded, since those replace the caller's position.
    const std::array<double, 16> modelview = get_matrix_copy_double(GL_MODELVIEW_MATRIX);
    push_identity_matrices();
    project_to_text_origin(modelview, offset_x, offset_y);
    // GL contexts do not share vertex array objects, so draws under such a scope neither use
    // cached ones nor add to the counts.
    if (own_context_scopes > 0) {
        std::vector<float>& quads = quad_buffer();
        draw_from_client_arrays(quads, fill_gltext_quads(*glyphs, text, quads), atlas);
        pop_matrices();
        return;
    }
    gltext_cache_entry& entry = gltext_texts().entry(size, text);
    if (entry.uses >= gltext_vertex_array_uses) {
        draw_from_vertex_array(entry, atlas);
    } else {
        draw_counted(entry, *glyphs, atlas, text);
    }
    pop_matrices();
}

// A counter rather than a flag, so nested scopes keep the bypass on until the outermost one ends.
gltext_own_context_scope::gltext_own_context_scope() { ++own_context_scopes; }

gltext_own_context_scope::~gltext_own_context_scope() { --own_context_scopes; }

void gltext_draw(const wxString& text, int size) {
    // The temporary string lives until the call returns, which keeps its c_str pointer valid
    // throughout.
    gltext_draw_at(size, 0.0, plain_text_offset_y, gltext_code_page_text(text).c_str());
}

std::string gltext_code_page_text(const wxString& text) {
    std::string bytes;
    bytes.reserve(text.length());
    for (const wxUniChar character : text) {
        const wxUniChar::value_type code = character.GetValue();
        // Icons are tested first, so an icon code point above 0xFF gets its byte instead of '?'.
        // Each character yields exactly one byte.
        if (const auto icon = gltext_icon_byte(static_cast<char32_t>(code))) {
            bytes.push_back(static_cast<char>(*icon));
        } else {
            bytes.push_back(code <= 0xFF ? static_cast<char>(code) : '?');
        }
    }
    return bytes;
}

// Text at least as wide as the rectangle starts at the left margin whatever the alignment. For a
// 100 x 20 rectangle, a text width of 40 and size 12, centred gives x = 30 + 2 = 32 and right
// gives 56 + 2 = 58, ending 2 short of the edge; y is 10 - 6 + 4 = 8.
std::pair<double, double> gltext_aligned_offset(const kvn_rect& rect, int text_width, int size, int alignment) {
    const float rect_width = rect.x2 - rect.x1;
    double x = 0.0;
    if (rect_width > text_width) {
        if (alignment == kvn_text_alignment::centred) x = (rect_width - text_width) * 0.5;
        if (alignment == kvn_text_alignment::right) x = rect_width - text_width - 4.0;
    }
    const double y = static_cast<double>((rect.y2 - rect.y1) * 0.5f) - size * 0.5 + size / 3.0;
    return {x + aligned_margin, y};
}

// Needs a canvas width and a viewport right edge other than 0, as both are divisors. The height
// follows the viewport's proportions: 800 x 400 with a layout width of 1000 gives 500.
std::pair<double, double> gltext_viewport_layout_size() {
    const kvn_rect viewport = get_viewport_rect();
    const float width = static_cast<float>(viewport.x2 * layout_units_per_canvas_width / kvn_shell::canvas_width());
    const float height = viewport.y2 * width / viewport.x2;
    return {width, height};
}
