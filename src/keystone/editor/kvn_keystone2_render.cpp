// The keystone editor's mapping pass: elements into the element texture,
// through the bitmask into the result texture, the result and the black
// levels into the target.
#include <memory>
#include <stdexcept>

#include "foundation/config/kvn_config.h"
#include "foundation/gl/kvn_gl_capability_guard.h"
#include "foundation/gl/kvn_gl_depth_offset_scope.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_matrix_scope.h"
#include "foundation/glsl/kvn_glslproxy.h"
#include "keystone/domeprojection/kvn_domeprojection_maps.h"
#include "keystone/domeprojection/kvn_domeprojection_warp.h"
#include "keystone/elements/kvn_bitmask.h"
#include "keystone/elements/kvn_bitmask_painter.h"
#include "keystone/kvn_keystone2.h"
#include "keystone/kvn_rectangle_texture_quad.h"
#include "keystone/outputs/kvn_keystone2_output_pass.h"

namespace {

constexpr float render_layer_step = gl_depth_offset_scope::layer_step;
constexpr const char* render_dome_section = "/windows/domeprojection/";
constexpr const char* render_dome_key = "open_on_start";

// Black levels are held back here because render_elements draws them later, over the finished
// result texture, which this pass has yet to fill.
bool render_draws_in_elements_pass(const kvn_keystone2element& element, const std::set<std::int32_t>& output_types) {
    return element.get_type() != kvn_keystone2element::type_blacklevel && output_types.contains(element.get_type());
}

}  // namespace

std::int32_t kvn_keystone2::sample_count() const { return output_pass_->sample_count(); }

// Runs the passes in a fixed order, each reading the texture the one before it filled: elements,
// dome warp, mask, target. With no size or no target it returns false before any drawing starts.
// An empty entry in the element list throws instead of being skipped.
bool kvn_keystone2::render_output(GLuint target) {
    const auto [width, height] = render_size();
    if (width < 1 || height < 1 || target == 0) return false;
    const gl_depth_offset_scope pipeline(render_layer_step);
    kvn_keystone2_output_pass& pass = *output_pass_;
    pass.prepare(width, height);

    pass.begin_elements();
    // By index, with no copy of the list: a frame allocates nothing.
    for (std::size_t index = 0; index < element_list.size(); ++index) {
        kvn_keystone2element* element = element_list[index].target();
        if (!element) throw std::runtime_error("Null pointer");
        if (!render_draws_in_elements_pass(*element, output_types)) continue;
        // Both scopes end with the iteration, so neither the texturing switch nor the matrix of
        // one element reaches the next.
        const gl_capability_guard texturing(GL_TEXTURE_2D, true);
        const gl_matrix_scope matrix;
        element->bind_output_texture();
        element->draw_output();
    }
    pass.end_elements();
    // Comes after end_elements because the warp reads the finished element texture. The name
    // returned is the dome texture or the element texture itself, and the mask pass below samples
    // it without needing to know which.
    const GLuint picture = render_domeprojection(width, height);

    pass.begin_result();
    {
        const gl_depth_offset_scope result_layer(render_layer_step);
        const gl_depth_offset_scope mask_layer(render_layer_step);
        // A mask never sized (the editor was made before the render size
        // was known) takes the render size now instead of failing every
        // frame.
        if (!bitmask_->element()) bitmask_->fit_to_render_size();
        kvn_keystone2element* mask_element = bitmask_->element().target();
        if (!mask_element) throw std::runtime_error("Null pointer");
        // Must run before the textures are bound below: it binds and then clears the rectangle
        // texture while uploading, which would wipe a binding already made on the active unit.
        const GLuint mask = bitmask_->prepare_texture();
        kvn_glslproxy* program = pass.bitmask_program();
        if (program) program->use(true);
        glActiveTexture(GL_TEXTURE0);
        glEnable(GL_TEXTURE_RECTANGLE);
        glBindTexture(GL_TEXTURE_RECTANGLE, picture);
        glActiveTexture(GL_TEXTURE1);
        glEnable(GL_TEXTURE_RECTANGLE);
        glBindTexture(GL_TEXTURE_RECTANGLE, mask);
        // glUniform1i writes to the program in use, so the samplers are set only after use(true).
        // TSAMP0 reads unit 0, the picture, and TSAMP1 reads unit 1, the mask.
        if (program) {
            glUniform1i(program->get_uniform_location("TSAMP0", true), 0);
            glUniform1i(program->get_uniform_location("TSAMP1", true), 1);
        }
        glActiveTexture(GL_TEXTURE0);
        mask_element->draw_output();
        // Units are cleared from 1 down to 0 so that unit 0 is the active one afterwards, as the
        // drawing that follows works on whichever unit was selected last.
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_RECTANGLE, 0);
        glDisable(GL_TEXTURE_RECTANGLE);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_RECTANGLE, 0);
        glDisable(GL_TEXTURE_RECTANGLE);
        if (program) program->use(false);
        // While the operator paints, the output shows the pen where it is.
        if (bitmask_mode) {
            const gl_depth_offset_scope cursor_layer(render_layer_step);
            const gl_capability_guard untextured(GL_TEXTURE_2D, false);
            // The pen gets the aspect ratio of the output: 1920 x 1080 gives about 1.78. The casts
            // keep the division from being done in whole numbers, which would give 1.
            bitmask_painter_->draw_pen_cursor(true, static_cast<double>(width) / static_cast<double>(height));
        }
    }

    // Draws from the result texture, so the block above, which fills it, has to be complete.
    render_elements(target, width, height);
    pass.finish();
    return true;
}

// Made on first use and kept for later frames, so the output folder is looked up once and not at
// all while the dome setting stays off.
kvn_domeprojection_warp& kvn_keystone2::domeprojection_warp() {
    if (!dome_warp_) dome_warp_ = std::make_shared<kvn_domeprojection_warp>(kvn_domeprojection_maps::output_folder());
    return *dome_warp_;
}

// The setting is read on every call, so a change shows in the next frame. Callers always get a
// texture to go on with: when the warp is off or apply reports false, the element texture is
// passed on unwarped.
GLuint kvn_keystone2::render_domeprojection(int width, int height) {
    kvn_keystone2_output_pass& pass = *output_pass_;
    if (!config().get_bool(render_dome_section, render_dome_key, false)) return pass.element_texture();
    kvn_domeprojection_warp& warp = domeprojection_warp();
    const GLuint dome = warp.prepare(width, height);
    pass.begin_dome(dome);
    const gl_depth_offset_scope dome_layer(render_layer_step);
    return warp.apply(pass.element_texture(), width, height) ? dome : pass.element_texture();
}

// Puts the result on the target as one quad, then draws the black levels over it in list order.
// Each black level has the result texture on unit 0 and its own texture on unit 1 while it draws.
void kvn_keystone2::render_elements(GLuint target, int width, int height) {
    kvn_keystone2_output_pass& pass = *output_pass_;
    pass.begin_target(target);
    const gl_depth_offset_scope result_layer(render_layer_step);
    {
        const gl_capability_guard rectangle(GL_TEXTURE_RECTANGLE, true);
        draw_rectangle_texture_quad(pass.result_texture(), width, height);
    }
    // Each black level lies a step in front of the one before.
    float black_level_depth = 0.0f;
    // By index, with no copy of the list: a frame allocates nothing.
    for (std::size_t index = 0; index < element_list.size(); ++index) {
        kvn_keystone2element* element = element_list[index].target();
        if (!element) throw std::runtime_error("Null pointer");
        // Both filters come before the translation, so elements that are not drawn here use up no
        // depth step.
        if (element->get_type() != kvn_keystone2element::type_blacklevel) continue;
        if (!output_types.contains(element->get_type())) continue;
        translate_matrix(0.0f, 0.0f, render_layer_step);
        black_level_depth += render_layer_step;
        glActiveTexture(GL_TEXTURE0);
        glEnable(GL_TEXTURE_RECTANGLE);
        glBindTexture(GL_TEXTURE_RECTANGLE, pass.result_texture());
        glActiveTexture(GL_TEXTURE1);
        glEnable(GL_TEXTURE_2D);
        // Unit 1 has to be the active one here so that the element's texture lands beside the
        // result on unit 0 instead of on top of it.
        element->bind_output_texture();
        glActiveTexture(GL_TEXTURE0);
        element->draw_output();
        glActiveTexture(GL_TEXTURE1);
        glDisable(GL_TEXTURE_2D);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_RECTANGLE, 0);
        glDisable(GL_TEXTURE_RECTANGLE);
    }
    // Takes back the sum of the steps, since the loop moves the matrix without a scope of its own.
    // After three black levels the matrix stands three steps forward and returns by those three at
    // once.
    if (black_level_depth != 0.0f) translate_matrix(0.0f, 0.0f, -black_level_depth);
}
