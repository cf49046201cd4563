// The GL state layer's shadow copies of the GL state it manages. One
// process-wide instance, filled lazily and never reset while the program
// runs; a new GL context (a test's) starts over with a fresh value:
//     gl_shadow() = kvn_gl_shadow{};
// GUI thread only, with the program's context current.
#pragma once
#include <GL/glew.h>

#include <array>
#include <deque>
#include <map>
#include <vector>

#include "foundation/math/kvn_color.h"
#include "foundation/math/kvn_mat4.h"

// A viewport or scissor rectangle as GL takes it: position and size.
struct kvn_gl_area {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

// The blend factors saved by the first gl_blend_func_scope (0: not saved).
struct kvn_gl_blend_factors {
    GLenum source_rgb = 0;
    GLenum source_alpha = 0;
    GLenum destination_rgb = 0;
    GLenum destination_alpha = 0;
};

struct kvn_gl_shadow {
    kvn_color color{0.0f, 0.0f, 0.0f, 0.0f};

    // One stack per matrix mode (model-view, projection, texture; the
    // texture stack is shared by all texture units). Back is the top.
    std::array<std::deque<kvn_mat4>, 3> matrix_stacks;
    GLenum matrix_mode = GL_MODELVIEW;

    kvn_gl_area viewport;
    bool scissor_enabled = false;
    kvn_gl_area scissor;

    std::map<GLenum, bool> capabilities;

    // Back is the current buffer; the first entry is the buffer GL had at
    // the first push.
    std::vector<GLenum> read_buffers;
    std::vector<GLenum> draw_buffers;

    int texture_unit_limit = 0;  // highest unit reset_texture_units handles; 0: not computed
    kvn_gl_blend_factors saved_blend_factors;

    float max_anisotropy = 0.0f;
    int max_texture_size = 0;
    int max_texture_coords = 0;
    int max_draw_buffers = 0;

    // The mouse in canvas pixels (y down) and the frame it was taken in.
    int mouse_x = 0;
    int mouse_y = 0;
    int mouse_frame = 0;
};

kvn_gl_shadow& gl_shadow();
