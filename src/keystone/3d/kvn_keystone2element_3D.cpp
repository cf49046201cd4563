/*
 * Builds, places and sizes the 3D mapping element, from reading the stored monitor index to having
 * a model, two projectors and GL render targets ready for the scene passes. The creation path
 * checks the monitor before the registry makes the element, then loads the model, because the
 * placing of both projectors is worked out from its bounding box. The monitor rectangle becomes a
 * rectangle in the output's 0..1 space, which drives the 2D warp grid, while the viewport sizes
 * the textures. Changes to the view or the undo state raise a bit in render_flags instead of
 * drawing at once. Target handling needs the GL context current.
 */
#include "keystone/3d/kvn_keystone2element_3D.h"

#include <wx/filename.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/desktop/kvn_monitor_info.h"
#include "foundation/files/kvn_app_folders.h"
#include "foundation/gl/kvn_gl_scissor_scope.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/gldraw/kvn_framebuffer_object.h"
#include "foundation/gldraw/kvn_renderbuffer.h"
#include "foundation/report/kvn_report.h"
#include "keystone/3d/kvn_facet_lookup.h"
#include "keystone/3d/kvn_widget3D_camera.h"
#include "keystone/3d/kvn_widget3D_texture_projector_shape_planar.h"
#include "keystone/3d/t_keystone_3d_undoable.h"
#include "keystone/elements/kvn_keystone2element_registry.h"
#include "keystone/kvn_keystone_editor_link.h"
#include "keystone/models/kvn_filebased_3D_object_with_handle.h"
#include "keystone/models/kvn_filebased_3D_selectable_group_member.h"
#include "keystone/outputs/kvn_output_display_modes.h"
#include "media/textures/kvn_texture_pool.h"
#include "startup/kvn_label_lists.h"

namespace {

// Only logged: set-up goes on with the whole output. The M011 text below is thrown instead and
// ends the call.
constexpr const char* element3d_size_warning = "M004: 3D keystone element error: size either null or too large";
constexpr const char* element3d_no_duplicate = "M011: Cannot duplicate this type of keystone2 element";
// The grid of a new 3D element: 8 pivots per side, grade 20.
constexpr std::int32_t element3d_pivots_per_side = 8;
constexpr std::int32_t element3d_precision = 20;

// The mipmap settings of a colour target in use, and those it goes back to
// the pool with.
void element3d_mipmapped(GLuint texture) {
    // Leaves the texture bound. The minifying filter reads the smaller levels too, so these must
    // be generated after each render into level 0 before the texture is sampled at reduced size.
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 1000);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    // 1.0 means no anisotropic filtering. It stays in place if the driver does not know the query,
    // since a failed glGetFloatv writes nothing.
    GLfloat anisotropy = 1.0f;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
}

void element3d_release_colour_target(GLuint& texture) {
    // Name 0 means there is no target. Going on would bind GL's default texture and change its
    // parameters.
    if (texture == 0) return;
    glBindTexture(GL_TEXTURE_2D, texture);
    // These parameters belong to the texture object and travel with it through the pool, so
    // everything element3d_mipmapped set is put back before the next user gets it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 1.0f);
    release_pooled_texture(texture);
}

GLuint element3d_colour_target(int width, int height) {
    const GLuint texture =
        acquire_pooled_texture(width, height, kvn_texture_usage::kept, kvn_texture_kind::uncompressed, GL_RGBA8);
    element3d_mipmapped(texture);
    return texture;
}

}  // namespace

kvn_keystone2element_3D::kvn_keystone2element_3D(kvn_keystone_editor_link& editor, kvn_modal_dialogs* dialogs,
                                                 const kvn_3D_model_paths* paths)
    : kvn_keystone2element(editor, rect4{-0.5f, -0.5f, 0.5f, 0.5f}, rect4{0.0f, 0.0f, 1.0f, 1.0f},
                           element3d_pivots_per_side, element3d_precision, type_plain),
      dialogs_(dialogs),
      model(std::make_unique<kvn_filebased_3D_object_with_handle>(editor.config(), dialogs, paths)),
      uv_projector(std::make_unique<kvn_widget3D_texture_projector_shape_planar>(editor.config())),
      projector(std::make_unique<kvn_widget3D_camera>()) {
    // The bounding box and the rectangle given to the base describe the same area: the base
    // rectangle is relative to the element's position, so centre 0.5 with -0.5..0.5 gives 0..1.
    // Change one and the other must follow, as cover_output_rect does.
    set_bbox(kvn_rect(0.0f, 0.0f, 1.0f, 1.0f));
    element_centre = {0.5, 0.5};
    set_position_d(element_centre);
    set_edit_mode(kvn_keystone_edit_mode::pivot);
    current_slot = 1;

    int configured = kvn_settings::keystone_facet_assignment_slot_count.fallback;
    configured = editor.config().get(kvn_settings::keystone_facet_assignment_slot_count);
    slot_setup slots = slots_for_setting(configured);
    facet_assignment_slot_count = slots.slot_count;
    facet_content = std::move(slots.content);

    model->set_highlighted_vertex(no_vertex);
    render_flags |= render_preview;
    interaction_mode = mode_setup;
    current_projector_mode = uv_from_model;
    keystone3D_element_preview_texture = preview_white_raster;
    show_texture_projection_shape = true;
    show_projector_with_target = true;
    keystone_element_name = element3d_name_label();
}

// The instance-counting base is destroyed after this body, so this element still counts itself and
// a count of 1 means it is the last. Input is released first, while the element is still whole.
kvn_keystone2element_3D::~kvn_keystone2element_3D() {
    release_input();
    if (kvn_instancecounted<kvn_keystone2element_3D>::live_count() == 1) on_last_instance();
    release_render_targets();
    render_viewport = {0, 0, 0, 0};
}

kvn_keystone2element_3D::slot_setup kvn_keystone2element_3D::slots_for_setting(int configured) {
    slot_setup setup;
    // Caps the count, so a setting of 20 gives 8 and the loop below stays within the slots the
    // output serves.
    setup.slot_count = std::min(static_cast<std::uint32_t>(configured), max_slot_count);
    if (configured > 1) {
        // With a setting of 4, slots 1, 2 and 3 first become layers 0, 1 and 2. The loop after
        // this one then turns slots 1 and 2 into tracks 0 and 1, so only slot 3 stays a layer.
        // Slot 0 keeps the table's default. The order of the two loops matters.
        for (std::uint32_t slot = 1; slot < setup.slot_count; ++slot) {
            setup.content[static_cast<std::int32_t>(slot)] = {t_facet_content_slot::shows_layer, 0,
                                                              static_cast<std::int32_t>(slot) - 1};
        }
    }
    // Slots 1 and 2 show tracks 0 and 1 whatever the setting.
    for (std::int32_t slot : {1, 2}) {
        t_facet_content_slot& entry = setup.content[slot];
        entry.render_track_layer = t_facet_content_slot::shows_track;
        entry.track_index = slot - 1;
    }
    return setup;
}

// ---- creation and set-up ------------------------------------------------------------------

wxString kvn_keystone2element_3D::default_model_path(kvn_config& config) {
    const wxString fallback = working_dir_path("./skin/objects/examples/sphere.obj");
    // The settings hold UTF-8 text, so the fallback goes in as UTF-8 and the answer is converted
    // back; paths with non-ASCII letters depend on both conversions.
    return wxString::FromUTF8(config.get_string(kvn_settings::keystone_widget3d_obj_default.section,
                                                kvn_settings::keystone_widget3d_obj_default.key,
                                                fallback.utf8_string()));
}

kvn_keystone2element_3D& kvn_keystone2element_3D::create_for_default_monitor(kvn_keystone2element_registry& registry,
                                                                             kvn_keystone_editor_link& editor,
                                                                             kvn_output_display_targets* displays,
                                                                             kvn_modal_dialogs* dialogs,
                                                                             const kvn_3D_model_paths* paths) {
    const int index = editor.config().get(kvn_settings::keystone_widget3d_monitordefault);
    const wxString path = default_model_path(editor.config());
    const std::vector<kvn_monitor_info> monitors = displays ? displays->monitors() : enumerate_monitors();
    // The negative test must come before the cast, which would turn -1 into a huge number. The
    // message counts from 1: index 2 with two monitors reports that there is no monitor 3.
    if (index < 0 || static_cast<std::size_t>(index) >= monitors.size()) {
        throw std::out_of_range("M019: 3D keystone element error: there is no monitor " + std::to_string(index + 1) +
                                " (" + std::to_string(monitors.size()) + " monitors)");
    }
    const wxRect& geometry = monitors[static_cast<std::size_t>(index)].geometry;
    auto& element = registry.create<kvn_keystone2element_3D>(editor, dialogs, paths);
    // The monitor rectangle keeps its desktop position, which decides where the element lies in
    // the output. The viewport starts at 0, 0 with the same size, so the render targets get one
    // texel per monitor pixel.
    element.setup_for_monitor({geometry.x, geometry.y, geometry.width, geometry.height},
                              {0, 0, geometry.width, geometry.height}, path, displays);
    return element;
}

std::optional<std::array<double, 4>> kvn_keystone2element_3D::monitor_output_rect(const int_rect& monitor,
                                                                                  std::pair<int, int> render_size) {
    const auto [width, height] = render_size;
    // Guards the divisions below against a zero render size.
    if (width <= 0 || height <= 0) return std::nullopt;
    const double w = width;
    const double h = height;
    const auto [x, y, monitor_width, monitor_height] = monitor;
    // Monitor y counts down from the top and output y counts up, so the bottom edge gives the
    // lower value. A monitor 0, 0, 1920, 1080 in a 3840 x 2160 render gives 0, 0.5, 0.5, 1: the
    // upper left quarter.
    const std::array<double, 4> rect{x / w, 1.0 - (static_cast<double>(y) + monitor_height) / h,
                                     (static_cast<double>(x) + monitor_width) / w, 1.0 - y / h};
    const bool inside = std::all_of(rect.begin(), rect.end(), [](double v) { return v >= 0.0 && v <= 1.0; });
    // A monitor of zero width or height can lie inside the output and pass the range test, so its
    // extent is tested separately. Touching the borders at exactly 0 or 1 is allowed.
    if (!inside || rect[2] - rect[0] <= 0.0 || rect[3] - rect[1] <= 0.0) return std::nullopt;
    return rect;
}

void kvn_keystone2element_3D::setup_for_monitor(const int_rect& monitor, const int_rect& viewport,
                                                const wxString& model_path, kvn_output_display_targets* displays) {
    // A failed load only leaves the name as it was; placing, covering and sizing still go on.
    if (model->load(model_path.utf8_string()))
        keystone_element_name = element3d_name_label() + " " + wxFileName(model_path).GetFullName();

    vec3f low;
    vec3f high;
    if (const kvn_filebased_3D_selectable_group_member* loaded = model->get_model()) {
        low = loaded->bbox_min;
        high = loaded->bbox_max;
    }
    uv_projector->set_position({-0.5f, 1.5f, 4.0f, 0.0f});
    // The planar projector is stretched to the model's width and height in x and y, so a model
    // reaching from -1 to 1 in x gets a scale of 2. Position and scale must both be set before
    // store_as_default, which makes them the defaults.
    uv_projector->set_scale({high.x - low.x, high.y - low.y, 1.0f, 1.0f});
    uv_projector->store_as_default();
    if (model->get_uv_flag() == 1) current_projector_mode = uv_from_projector;

    const vec3f centre{(low.x + high.x) / 2.0f, (low.y + high.y) / 2.0f, (low.z + high.z) / 2.0f};
    // The offsets are fixed and do not grow with the model. For a model centred at the origin the
    // target is 0, 0, 1 and the eye 0, 2, 6, so the projector looks slightly down at it from the
    // positive z side.
    projector->set_target({centre.x, centre.y, centre.z + 1.0f});
    projector->set_eye({centre.x, centre.y + 2.0f, centre.z + 6.0f});

    monitor_rect = monitor;
    if (displays && displays->count() > 0) {
        const int first_window_x = displays->window(0).rect.x;
        // Makes x relative to the first output window: a monitor at 1920 with that window also at
        // 1920 gets 0. A monitor to the left of the window keeps its x, so the subtraction never
        // yields a negative value.
        if (monitor_rect[0] >= first_window_x) monitor_rect[0] -= first_window_x;
    }
    std::optional<std::array<double, 4>> rect = monitor_output_rect(monitor_rect, editor_link().render_size());
    if (!rect) {
        KVN_INFO(element3d_size_warning);
        rect = std::array<double, 4>{0.0, 0.0, 1.0, 1.0};
    }
    cover_output_rect(*rect);
    resize_render_targets(viewport);
    reset_view();
}

void kvn_keystone2element_3D::cover_output_rect(const std::array<double, 4>& rect) {
    const auto [x0, y0, x1, y1] = rect;
    set_bbox(kvn_rect(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1), static_cast<float>(y1)));
    // For the rectangle 0, 0.5, 0.5, 1 the centre is 0.25, 0.75 and both halves are 0.25, so
    // output_rect becomes -0.25..0.25 around the element's position.
    element_centre = {(x0 + x1) / 2.0, (y0 + y1) / 2.0};
    set_position_d(element_centre);
    const auto half_width = static_cast<float>((x1 - x0) / 2.0);
    const auto half_height = static_cast<float>((y1 - y0) / 2.0);
    texture_rect = {0.0f, 0.0f, 1.0f, 1.0f};
    output_rect = {-half_width, -half_height, half_width, half_height};
    // The old pivots belong to the former rectangle, so they are dropped and the grid is built
    // again once the new rectangles are set. Any warp made before is lost.
    release_pivots();
    rebuild_pivot_grid(true);
    mark_mesh_dirty();
}

void kvn_keystone2element_3D::reset_view() {
    view.reset();
    // The preview picture depends on the view, so a new one is requested here and drawn by the
    // next before_draw_and_render.
    render_flags |= render_preview;
}

// ---- render targets -----------------------------------------------------------------------

void kvn_keystone2element_3D::resize_render_targets(const int_rect& viewport) {
    render_viewport = viewport;
    // The old targets go first, even when the new size is zero; otherwise their names would be
    // overwritten below and the textures leaked.
    release_render_targets();
    const int width = viewport[2];
    const int height = viewport[3];
    if (width > 0 && height > 0) {
        preview_tex = element3d_colour_target(width, height);
        picking_tex = element3d_colour_target(width, height);
        result_tex = element3d_colour_target(width, height);
        facet_lookup_tex = acquire_pooled_texture(facet_lookup_edge, facet_lookup_edge, kvn_texture_usage::kept,
                                                  kvn_texture_kind::uncompressed, GL_RGBA8);
        // A pooled texture comes with what its last user left in it.
        kvn_facet_lookup::upload(facet_lookup_tex, facet_assignments);
        // These three objects are made once and kept across size changes; only the depth storage
        // is set anew and attached again.
        if (!depth_renderbuffer) depth_renderbuffer = std::make_unique<Renderbuffer>();
        if (!render_fbo) render_fbo = std::make_unique<FramebufferObject>();
        if (!shadow_fbo) shadow_fbo = std::make_unique<FramebufferObject>();
        depth_renderbuffer->set(GL_DEPTH_COMPONENT, width, height);
        render_fbo->attach_renderbuffer(GL_DEPTH_ATTACHMENT, depth_renderbuffer->get_id());
        // This texture does not come from the pool, so release_render_targets deletes it with
        // glDeleteTextures instead of handing it back.
        glGenTextures(1, &shadow_depth_tex);
        glBindTexture(GL_TEXTURE_2D, shadow_depth_tex);
        // Nearest filtering keeps depths from being blended across edges, and a filter without
        // mipmaps makes the texture complete with its single level. The null data pointer below
        // only reserves storage.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
        // Must come after the framebuffer and result_tex exist. The pooled texture may still hold
        // another user's picture, which would reach the output until the first output pass.
        clear_result_texture();
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

void kvn_keystone2element_3D::release_render_targets() {
    element3d_release_colour_target(preview_tex);
    element3d_release_colour_target(picking_tex);
    element3d_release_colour_target(result_tex);
    release_pooled_texture(facet_lookup_tex);
    if (shadow_depth_tex != 0) glDeleteTextures(1, &shadow_depth_tex);
    shadow_depth_tex = 0;
}

void kvn_keystone2element_3D::clear_result_texture() {
    const gl_scissor_scope saved = save_scissor_state();
    // glClear obeys the scissor box, so with the test left on only part of the texture might be
    // cleared.
    gl_disable(GL_SCISSOR_TEST);
    render_fbo->bind();
    render_fbo->attach_texture(GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, result_tex, 0, 0);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    render_fbo->unbind();
}

// ---- element operations -------------------------------------------------------------------

void kvn_keystone2element_3D::draw_output() {
    // The markers are drawn after the warped picture so that they lie on top of it.
    kvn_keystone2element::draw_output();
    draw_vertex_markers();
}

void kvn_keystone2element_3D::bind_output_texture() { glBindTexture(GL_TEXTURE_2D, result_tex); }

void kvn_keystone2element_3D::bind_preview_texture() {
    // Relies on the three 3D modes having consecutive numbers, 6000 to 6002. The 2D warp mode,
    // 5999, shows the result texture, which is what the warp grid carries to the output.
    const bool scene_view = interaction_mode >= mode_calibrate && interaction_mode <= mode_facets;
    glBindTexture(GL_TEXTURE_2D, scene_view ? preview_tex : result_tex);
}

kvn_wptr<kvn_keystone2element> kvn_keystone2element_3D::duplicate() {
    throw std::runtime_error(element3d_no_duplicate);
}

void kvn_keystone2element_3D::setup_evaluators(bool /*opacity_alpha*/, bool /*texture_space*/) {
    // Both requests are ignored: the base is set up with false for each, whatever the caller
    // passes.
    kvn_keystone2element::setup_evaluators(false, false);
}

void kvn_keystone2element_3D::cycle_edit_mode() {
    if (interaction_mode == mode_2d_warp) kvn_keystone2element::cycle_edit_mode();
}

wxString kvn_keystone2element_3D::get_display_name() const { return kvn_widget::get_display_name() + "3D"; }

// ---- undo ---------------------------------------------------------------------------------

std::shared_ptr<void> kvn_keystone2element_3D::get_undo_state() {
    auto state = std::make_shared<t_keystone_3d_undoable>();
    state->eye = view.eye;
    state->look = view.look;
    state->up = view.up;
    // The selection lives in the model, so it is fetched from there. Interaction mode, current
    // vertex and the projector's placing are not among the values copied here.
    state->selected_vertices = model->get_selected_vertices(true);
    state->facet_content = facet_content;
    state->facet_assignments = facet_assignments;
    state->base = kvn_keystone2element::get_undo_state();
    return state;
}

void kvn_keystone2element_3D::set_undo_state(std::shared_ptr<void> state) {
    // Checked before any field is written, so a null state leaves the element unchanged.
    if (!state) throw std::runtime_error("Null pointer");
    // A void pointer carries no type to check, so the state must come from this class's
    // get_undo_state; one from another element type would be read as the wrong structure.
    const auto& stored = *static_cast<const t_keystone_3d_undoable*>(state.get());
    view.eye = stored.eye;
    view.look = stored.look;
    view.up = stored.up;
    facet_content = stored.facet_content;
    facet_assignments = stored.facet_assignments;
    kvn_keystone2element::set_undo_state(stored.base);
    model->set_selected_vertices(stored.selected_vertices);
    render_flags |= render_preview;
}
