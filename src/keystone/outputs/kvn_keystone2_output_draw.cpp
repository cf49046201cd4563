/*
 * Draws a warp surface's mesh with its colour and texture coordinate arrays switched on, through
 * the fade program when one applies. The mesh buffers are brought up to date first, and the
 * program and both arrays are switched off again afterwards.
 */
#include "keystone/outputs/kvn_keystone2_output_draw.h"

#include <GL/glew.h>

#include "foundation/glsl/kvn_glslproxy.h"
#include "keystone/elements/kvn_keystone2_warp_surface.h"

void kvn_keystone2_output_draw::draw_output(kvn_keystone2_warp_surface& surface, const kvn_warp_grid& grid,
                                            const kvn_keystone2_output_params& params, kvn_glslproxy* fade_program) {
    if (surface.is_dirty()) surface.rebuild_mesh_buffers(grid);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    const bool faded = params.type == 0 && fade_program != nullptr && fade_program->is_valid();
    if (faded) {
        // Must come before the uniforms, because glUniform writes to the program in use; the
        // sampler's 0 is the texture unit.
        fade_program->use(true);
        glUniform1i(fade_program->get_uniform_location("mapping_element_texture", true), 0);
        glUniform1i(fade_program->get_uniform_location("element_fade_mode", true), params.element_fade_mode);
        glUniform1f(fade_program->get_uniform_location("opacity", true), params.opacity);
    }
    surface.draw_mesh_buffers(params.offset_x, params.offset_y);
    if (faded) fade_program->use(false);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}
