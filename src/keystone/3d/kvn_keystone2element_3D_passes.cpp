// The 3D element's render passes: every frame the output pass paints each
// facet with the content of its slot as the video projector sees the model;
// the editor previews, the shadow map and the pick renders run on request.
#include <GL/glew.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "clips/layers/kvn_layermanager.h"
#include "foundation/gl/kvn_gl_capability_guard.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_scissor_scope.h"
#include "foundation/gl/kvn_gl_shadow.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/gl/kvn_gl_texture_units.h"
#include "foundation/gldraw/kvn_floor_drawing.h"
#include "foundation/gldraw/kvn_framebuffer_object.h"
#include "foundation/gldraw/kvn_textured_quad.h"
#include "foundation/glsl/kvn_glslproxy.h"
#include "keystone/3d/kvn_3D_picking.h"
#include "keystone/3d/kvn_facet_lookup.h"
#include "keystone/3d/kvn_keystone2element_3D.h"
#include "keystone/3d/kvn_keystone3D_view.h"
#include "keystone/3d/kvn_widget3D_camera.h"
#include "keystone/3d/kvn_widget3D_texture_projector_shape_planar.h"
#include "keystone/kvn_keystone_content_sources.h"
#include "keystone/kvn_keystone_editor_link.h"
#include "keystone/models/kvn_filebased_3D_object_with_handle.h"
#include "media/textures/kvn_texture_pool.h"
#include "widgets/skin/kvn_skin_load_texture.h"

namespace {

// The programs every 3D element draws its passes with, made at the first
// pass and dropped with the last element.
struct passes3d_programs {
    kvn_glslproxy interactive;
    kvn_glslproxy interactive_base;
    kvn_glslproxy interactive_shadow;
    kvn_glslproxy output;
};

// Held through a pointer so that on_last_instance() can drop the programs, and an element made
// later loads them again at its first pass.
std::unique_ptr<passes3d_programs>& passes3d_program_store() {
    static std::unique_ptr<passes3d_programs> programs;
    return programs;
}

passes3d_programs& passes3d_shared_programs() {
    std::unique_ptr<passes3d_programs>& programs = passes3d_program_store();
    if (!programs) {
        programs = std::make_unique<passes3d_programs>();
        // A file that is missing or does not compile is reported by the proxy.
        programs->interactive.load("kvn_keystone2element_3D shader_interactive", "shaders/keystone3D_interactive.vert",
                                   "shaders/keystone3D_interactive.frag");
        programs->interactive_base.load("kvn_keystone2element_3D shader_interactive_base",
                                        "shaders/keystone3D_interactive_base.vert",
                                        "shaders/keystone3D_interactive_base.frag");
        programs->interactive_shadow.load("kvn_keystone2element_3D shader_interactive_shadow",
                                          "shaders/keystone3D_interactive_shadow.vert",
                                          "shaders/keystone3D_interactive_shadow.frag");
        programs->output.load("kvn_keystone2element_3D shader_output", "shaders/keystone3D_output.vert",
                              "shaders/keystone3D_output.frag");
    }
    return *programs;
}

// glUniform calls act on the program in use, not on the one passed here, so this and the two
// helpers below need program.use(true) to have been called first.
void passes3d_uniform_int(kvn_glslproxy& program, const char* name, GLint value) {
    glUniform1i(program.get_uniform_location(name, true), value);
}

void passes3d_uniform_float(kvn_glslproxy& program, const char* name, GLfloat value) {
    glUniform1f(program.get_uniform_location(name, true), value);
}

void passes3d_uniform_matrix(kvn_glslproxy& program, const char* name, const kvn_mat4& matrix) {
    // GL_FALSE means that the matrix data is handed over column by column, as OpenGL stores it.
    glUniformMatrix4fv(program.get_uniform_location(name, true), 1, GL_FALSE, matrix.data());
}

// A cross of four arms from inner to outer along x, turned a quarter each.
void passes3d_cross(float x, float y, float inner, float outer) {
    // The rotations add up from arm to arm, so the matrix is saved around the loop. The gap of
    // size inner leaves the marked point itself uncovered.
    push_matrix();
    translate_matrix(x, y, 0.0f);
    for (int arm = 0; arm < 4; ++arm) {
        glBegin(GL_LINES);
        glVertex2f(inner, 0.0f);
        glVertex2f(outer, 0.0f);
        glEnd();
        rotate_matrix(90.0f, 0.0f, 0.0f, 1.0f);
    }
    pop_matrix();
}

}  // namespace

void kvn_keystone2element_3D::on_last_instance() { passes3d_program_store().reset(); }

// ---- the frame ----------------------------------------------------------------------------

void kvn_keystone2element_3D::before_draw_and_render() {
    // Each change mark is asked only until one answers: those not asked keep
    // theirs for the next frame.
    bool redraw = editor_link().is_keystone_tab_active() || model->take_changed() || uv_projector->take_changed() ||
                  projector->take_changed() || keystone3D_element_preview_texture == preview_render_output;
    // An object pick alone does not redraw the preview, while the vertex and facet picks do,
    // because the preview shows their result. The picks run before the preview for the same
    // reason.
    if (render_flags & render_object_pick) render_pass(render_object_pick);
    if (render_flags & render_vertex_pick) {
        render_pass(render_vertex_pick);
        redraw = true;
    }
    if (render_flags & render_facet_pick) {
        render_pass(render_facet_pick);
        redraw = true;
    }
    if ((render_flags & render_preview) || redraw) {
        // The shadow map has to come first: render_lit_preview() samples the depth texture that
        // this pass fills.
        render_pass(pass_shadow_map);
        render_pass(render_preview);
    }
    render_pass(pass_output);
    // All requests are cleared together after the passes, so a flag raised while a pass runs is
    // lost too.
    render_flags = 0;
}

// Handles one kind per call: the kind is compared for equality, so combined flags would match no
// case. Target, matrices and drawing all follow from it, and the GL state changed on the way is
// put back at the end.
void kvn_keystone2element_3D::render_pass(std::uint32_t kind) {
    // Without render targets (a zero viewport) there is nothing to draw into.
    if (result_tex == 0 || !render_fbo || !shadow_fbo) return;
    const kvn_gl_area saved_viewport = get_viewport();
    {
        const gl_scissor_scope saved_scissor = save_scissor_state();
        set_viewport_int(render_viewport[0], render_viewport[1], render_viewport[2], render_viewport[3]);
        gl_disable(GL_SCISSOR_TEST);
        const gl_capability_guard depth_test(GL_DEPTH_TEST, true);

        // The three pick passes share picking_tex, so each result has to be read before the next
        // pass clears it.
        GLuint colour = picking_tex;
        if (kind == render_preview || kind == pass_shadow_map) colour = preview_tex;
        if (kind == pass_output) colour = result_tex;
        FramebufferObject& framebuffer = kind == pass_shadow_map ? *shadow_fbo : *render_fbo;
        framebuffer.bind();
        if (kind == pass_shadow_map) {
            framebuffer.attach_texture(GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_depth_tex, 0, 0);
            framebuffer.attach_texture(GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0, 0);
            // The shadow pass has preview_tex attached but writes depth alone. With no draw
            // buffer, the clear below leaves the colours of preview_tex as they are.
            glDrawBuffer(GL_NONE);
        } else {
            framebuffer.attach_texture(GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0, 0);
            glDrawBuffer(GL_COLOR_ATTACHMENT0);
            glReadBuffer(GL_COLOR_ATTACHMENT0);
        }
        if (kind == render_preview) glClearColor(0.2f, 0.2f, 0.2f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Passes other than the preview set no clear colour of their own, so the grey must not
        // stay behind: the pick and output passes count on clearing to zero.
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);

        // The members hold the matrices of the running pass, and the draw methods read them back.
        // In the shadow pass view_matrix is the light's, in the output pass the video projector's,
        // and otherwise the editor's.
        if (kind == pass_shadow_map) {
            light_matrices(projection_matrix, view_matrix);
        } else if (kind == pass_output) {
            projector->compute_view_matrix(projection_matrix, view_matrix);
        } else {
            projection_matrix = editor_projection();
            view_matrix = view.view_matrix();
        }
        // Both matrix stacks are pushed here and popped in reverse order at the end, leaving
        // modelview selected. An early return in between would leave them unbalanced.
        matrix_mode_projection();
        push_matrix();
        load_identity_matrix();
        load_matrix(projection_matrix);
        matrix_mode_modelview();
        push_matrix();
        load_identity_matrix();
        load_matrix(view_matrix);

        // Tells update_facet_selection() that a target is bound and that it may draw.
        pass_running = true;
        switch (kind) {
            case render_object_pick: pick_channel_0(); break;
            case render_vertex_pick: pick_channel_2(); break;
            case render_facet_pick: pick_channel_1(); break;
            case pass_shadow_map: render_shadow_map(); break;
            case pass_output: render_lookup_pass(); break;
            // The 2D warp matches none of the three modes, so its preview pass leaves just the
            // cleared picture.
            case render_preview:
                if (interaction_mode == mode_setup) render_lit_preview();
                if (interaction_mode == mode_calibrate) render_scene();
                if (interaction_mode == mode_facets) update_facet_selection();
                break;
            default: break;
        }
        pass_running = false;

        framebuffer.unbind();
        if (kind == render_preview || kind == pass_output) {
            // Only the top level was rendered, so the smaller levels are rebuilt; otherwise a
            // scaled-down picture would show old content. The framebuffer is unbound first, since
            // the texture should not be a render target while it is processed.
            glBindTexture(GL_TEXTURE_2D, colour);
            glGenerateMipmap(GL_TEXTURE_2D);
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        matrix_mode_modelview();
        pop_matrix();
        matrix_mode_projection();
        pop_matrix();
        matrix_mode_modelview();
    }
    set_viewport_int(static_cast<int>(saved_viewport.x), static_cast<int>(saved_viewport.y),
                     static_cast<int>(saved_viewport.width), static_cast<int>(saved_viewport.height));
}

// ---- matrices -----------------------------------------------------------------------------

kvn_mat4 kvn_keystone2element_3D::editor_projection() const {
    const kvn_rect& screen = get_screen_rect();
    float aspect = 1.0f;
    if (screen.height() > 0.0f && screen.width() > 0.0f) {
        aspect = screen.width() / screen.height();
    } else if (render_viewport[3] > 0) {
        // Not drawn in the editor yet: the picture's own shape.
        aspect = static_cast<float>(render_viewport[2]) / static_cast<float>(render_viewport[3]);
    }
    return kvn_keystone3D_view::projection(aspect);
}

// The light uses the editor's projection and differs only in the view. The shadow pass and
// render_lit_preview() both take their matrices from here, and they must agree or the shadows
// would not line up with the model.
void kvn_keystone2element_3D::light_matrices(kvn_mat4& projection, kvn_mat4& view) const {
    projection = editor_projection();
    view = this->view.light_view_matrix();  // the parameter hides the member
}

// ---- the output ---------------------------------------------------------------------------

void kvn_keystone2element_3D::render_lookup_pass() {
    kvn_keystone_content_sources* sources = editor_link().content_sources();
    // Tracks count from 1 and layers from 1 (0: the whole track) there.
    const auto source_of = [](const t_facet_content_slot& content) {
        // For track_index 0 and layer_index 2, a layer slot gives track 1 and layer 3, while a
        // track slot gives track 1 and layer 0.
        const int layer = content.render_track_layer == t_facet_content_slot::shows_layer ? content.layer_index + 1 : 0;
        return std::pair<int, int>{content.track_index + 1, layer};
    };
    // Answers false without sources and for the master output, so a true result also means that
    // sources may be dereferenced.
    const auto exists = [&](const t_facet_content_slot& content) {
        if (sources == nullptr) return false;
        const auto [track, layer] = source_of(content);
        if (content.render_track_layer == t_facet_content_slot::shows_track) return sources->has_track(track);
        if (content.render_track_layer == t_facet_content_slot::shows_layer) return sources->has_layer(track, layer);
        return false;
    };
    for (std::int32_t slot = 0; slot < static_cast<std::int32_t>(max_slot_count); ++slot) {
        const t_facet_content_slot& content = facet_content[slot];
        // The tracks and layers are rendered in a loop of their own, before the program and the
        // texture units are set up, so their drawing cannot disturb that setup.
        if (exists(content)) sources->render_preview(source_of(content).first, source_of(content).second);
    }

    passes3d_programs& programs = passes3d_shared_programs();
    kvn_glslproxy& program = programs.output;
    program.use(true);
    for (std::int32_t slot = 0; slot < static_cast<std::int32_t>(max_slot_count); ++slot) {
        const t_facet_content_slot& content = facet_content[slot];
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(slot));
        // Black is bound first as the fallback: a slot whose track or layer does not exist, or
        // that has no sources, shows black instead of what the unit held before.
        glBindTexture(GL_TEXTURE_2D, blacktex());
        if (content.render_track_layer == t_facet_content_slot::shows_master_output) {
            if (sources != nullptr) glBindTexture(GL_TEXTURE_2D, sources->master_output_texture());
        } else if (exists(content)) {
            glBindTexture(GL_TEXTURE_2D, sources->preview_texture(source_of(content).first, source_of(content).second));
        }
        passes3d_uniform_int(program, ("result_texture_" + std::to_string(slot)).c_str(), slot);
    }
    // Slot n uses texture unit n and the lookup texture uses unit 8, so more than eight slots
    // would collide with it.
    glActiveTexture(GL_TEXTURE8);
    glBindTexture(GL_TEXTURE_2D, facet_lookup_tex);
    passes3d_uniform_int(program, "lookup_texture", 8);
    // The facet lookup is switched on only in the facets view, so the view chosen in the editor
    // also reaches the output picture.
    passes3d_uniform_int(program, "lookup_mode_active", interaction_mode == mode_facets ? 1 : 0);
    passes3d_uniform_int(program, "lookup_texture_edge_size", facet_lookup_edge);
    passes3d_uniform_float(program, "use_texture_projector", current_projector_mode == uv_from_projector ? 1.0f : 0.0f);
    passes3d_uniform_matrix(program, "proj_matrix", uv_projector->uv_projection_matrix());
    // view_matrix is the video projector's here, because render_pass() stored it before calling.
    passes3d_uniform_matrix(program, "view_matrix_inverse", mat4_inverse(view_matrix));
    glActiveTexture(GL_TEXTURE0);
    model->draw_model(false);
    program.use(false);
    // The slots and the lookup leave textures bound on several units; they are reset so that later
    // drawing does not inherit them.
    reset_texture_units(kvn_layermanager::layer_count());
}

// ---- editor previews ----------------------------------------------------------------------

void kvn_keystone2element_3D::draw_floor() {
    // The floor is left out when the eye is level with it or below, so it does not hide the model
    // from underneath. Written as a negation, the test also skips a height that is not a number.
    if (!(view.eye.y > 0.0f)) return;
    push_matrix();
    // A quarter turn about x lays the flat rectangle down as a floor 16 units wide, centred on the
    // origin.
    rotate_matrix(90.0f, 1.0f, 0.0f, 0.0f);
    draw_textured_rect(kvn_rect(-8.0f, -8.0f, 8.0f, 8.0f), 8.0, 8.0, checker_texture());
    pop_matrix();
}

void kvn_keystone2element_3D::render_scene() {
    draw_floor();
    model->draw_selected();
}

// Also called when a keystone file was read: then only the lookup texture
// is rebuilt, and the preview follows with the next preview pass.
void kvn_keystone2element_3D::update_facet_selection() {
    if (pass_running) draw_floor();
    // Uploaded before the facets are drawn, so preview and output use the new assignments in the
    // same frame.
    if (facet_lookup_tex != 0) kvn_facet_lookup::upload(facet_lookup_tex, facet_assignments);
    if (!pass_running) return;
    model->draw_facet_selection(facet_lookup_edge);
    glBindTexture(GL_TEXTURE_2D, 0);
}

GLuint kvn_keystone2element_3D::preview_content_texture() {
    // Without sources the render output becomes black. A value that is neither the render output
    // nor the black raster falls back to the white raster.
    if (keystone3D_element_preview_texture == preview_render_output) {
        kvn_keystone_content_sources* sources = editor_link().content_sources();
        return sources != nullptr ? sources->master_output_texture() : blacktex();
    }
    const char* raster = keystone3D_element_preview_texture == preview_black_raster ? "Raster_Black" : "Raster_White";
    return static_cast<GLuint>(kvn_skin_load_texture("keystone", "1920x1080", raster).texture);
}

void kvn_keystone2element_3D::render_shadow_map() {
    // The offset pushes the stored depths slightly away from the light, so that a surface does not
    // cast a shadow on itself through rounding.
    glPolygonOffset(2.0f, 2.0f);
    const gl_capability_guard offset(GL_POLYGON_OFFSET_FILL, true);
    kvn_glslproxy& program = passes3d_shared_programs().interactive_shadow;
    program.use(true);
    // Both matrices are the light's in this pass. The uniform takes their plain product here,
    // while render_lit_preview() puts shadow_bias() in front of it under the same name.
    passes3d_uniform_matrix(program, "bias_depth_matrix", mat4_multiply(projection_matrix, view_matrix));
    passes3d_uniform_matrix(program, "view_matrix_inverse", mat4_inverse(view_matrix));
    model->draw_model(false);
    program.use(false);
}

void kvn_keystone2element_3D::render_lit_preview() {
    const kvn_keystone3D_view& editor_view = view;
    const std::array<float, 4> ambient{0.2f, 0.2f, 0.2f, 1.0f};
    const std::array<float, 4> diffuse{0.4f, 0.4f, 0.4f, 1.0f};
    const std::array<float, 4> position = editor_view.light_position();
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient.data());
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse.data());
    // OpenGL transforms the light position by the current modelview matrix, which render_pass()
    // has set to the editor view. Set before that, the light would move along with the eye.
    glLightfv(GL_LIGHT0, GL_POSITION, position.data());

    kvn_mat4 light_projection;
    kvn_mat4 light_view;
    // Computed again because projection_matrix and view_matrix now hold the editor's matrices;
    // those of the shadow pass have been overwritten.
    light_matrices(light_projection, light_view);
    const kvn_mat4 light =
        mat4_multiply(kvn_keystone3D_view::shadow_bias(), mat4_multiply(light_projection, light_view));
    const kvn_mat4 view_inverse = mat4_inverse(view_matrix);
    // The shadow map stays on unit 1 for the floor and the model, while unit 0 changes from the
    // checker to the preview content in between.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadow_depth_tex);

    passes3d_programs& programs = passes3d_shared_programs();
    programs.interactive_base.use(true);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, checker_texture());
    passes3d_uniform_int(programs.interactive_base, "shadow_texture", 1);
    passes3d_uniform_int(programs.interactive_base, "checker_texture", 0);
    passes3d_uniform_matrix(programs.interactive_base, "bias_depth_matrix", light);
    passes3d_uniform_matrix(programs.interactive_base, "view_matrix_inverse", view_inverse);
    draw_floor();
    programs.interactive_base.use(false);

    // The grid is drawn after the floor's program is switched off and does not depend on the eye
    // height, so it stays visible from below.
    push_matrix();
    rotate_matrix(90.0f, 1.0f, 0.0f, 0.0f);
    set_color(kvn_color{1.0f, 1.0f, 1.0f, 1.0f});
    draw_floor_grid(16.0);
    pop_matrix();

    kvn_glslproxy& program = programs.interactive;
    program.use(true);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, preview_content_texture());
    passes3d_uniform_int(program, "shadow_texture", 1);
    passes3d_uniform_int(program, "result_texture", 0);
    passes3d_uniform_matrix(program, "bias_depth_matrix", light);
    passes3d_uniform_matrix(program, "proj_matrix", uv_projector->uv_projection_matrix());
    passes3d_uniform_matrix(program, "view_matrix_inverse", view_inverse);
    passes3d_uniform_float(program, "object_alpha", 1.0f);
    passes3d_uniform_float(program, "use_texture_projector", current_projector_mode == uv_from_projector ? 1.0f : 0.0f);
    model->draw_model(true);
    program.use(false);
    // Both units are emptied and unit 0 is made active again, which the code that follows takes as
    // the normal state.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);

    // The shapes are drawn without texturing and under the same conditions as in pick_channel_0();
    // if the two differed, a visible shape could not be picked or a hidden one could.
    if (current_projector_mode == uv_from_projector && show_texture_projection_shape) {
        const gl_capability_guard untextured(GL_TEXTURE_2D, false);
        uv_projector->draw_shape(true);
    }
    if (show_projector_with_target) {
        const gl_capability_guard untextured(GL_TEXTURE_2D, false);
        projector->draw_in_scene();
    }
}

// ---- pick renders -------------------------------------------------------------------------

void kvn_keystone2element_3D::pick_channel_0() {
    model->render_picking();
    if (current_projector_mode == uv_from_projector && show_texture_projection_shape) uv_projector->render_picking();
    if (show_projector_with_target) projector->render_picking();
    pick_object_in_rect(get_screen_rect());
}

void kvn_keystone2element_3D::pick_channel_2() {
    model->render_vertex_picking();
    pick_vertex_in_rect(get_screen_rect());
}

void kvn_keystone2element_3D::pick_channel_1() {
    model->render_facet_picking();
    pick_facet_in_rect(get_screen_rect());
}

// ---- calibration markers ------------------------------------------------------------------

void kvn_keystone2element_3D::draw_vertex_markers() {
    if (interaction_mode != mode_calibrate) return;
    // Without the depth test the markers cannot disappear behind the picture that was just drawn
    // at nearly the same depth.
    const gl_capability_guard no_depth(GL_DEPTH_TEST, false);
    const gl_capability_guard untextured(GL_TEXTURE_2D, false);
    set_color(kvn_color{1.0f, 1.0f, 0.0f, 1.0f});
    // The large cross follows pointer_position, while the small ones below mark the stored places,
    // so the current vertex shows both until it is placed. A vertex of no_vertex is negative and
    // draws no large cross.
    if (current_vertex >= 0) passes3d_cross(pointer_position.first, pointer_position.second, 0.005f, 0.75f);
    for (const auto& [vertex, selected] : model->get_selected_vertices(true)) {
        // The marker that a click would pick up is drawn at twice the size: its arms run from 0.01
        // to 0.02 instead of from 0.005 to 0.01.
        const float scale = vertex == pending_vertex ? 2.0f : 1.0f;
        passes3d_cross(selected.p2D_x, selected.p2D_y, 0.005f * scale, 0.01f * scale);
    }
}
