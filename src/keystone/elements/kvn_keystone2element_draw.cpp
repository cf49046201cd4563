// kvn_keystone2element: what the element shows (its content) and how it is
// drawn into the mapped output and in the editor's two views, and its mouse
// behaviour in the mapping view.
#include <optional>
#include <string>

#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/gl/kvn_gl_capability_guard.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_scissor_scope.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/glsl/kvn_glslproxy.h"
#include "foundation/text/kvn_gltext_draw.h"
#include "foundation/text/kvn_ui_font.h"
#include "imgui/backend/kvn_imgui_core.h"
#include "keystone/elements/kvn_keystone2element.h"
#include "keystone/elements/kvn_keystone2pivot.h"
#include "keystone/elements/kvn_uvpivot.h"
#include "keystone/kvn_keystone_editor_link.h"
#include "keystone/kvn_keystone_layer_preload_content.h"
#include "keystone/outputs/kvn_keystone2_output_draw.h"
#include "keystone/views/kvn_keystone2_name_label.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/events/kvn_exclusive_focus.h"
#include "widgets/events/kvn_mouse_dispatch.h"

namespace {

// Small depth offset between layers drawn at the same place, so that fill, grid lines and border
// do not fight in the depth buffer.
constexpr float element_draw_step = 0.0001f;
constexpr float element_handles_lift = 0.05f;
constexpr float element_draw_grey = 0.55f;

const kvn_color element_grey{element_draw_grey, element_draw_grey, element_draw_grey, 1.0f};

// The preload as content for the length of one request, when one is assigned.
std::optional<kvn_keystone_layer_preload_content> element_preload_view(const kvn_wptr<kvn_layer_preload>& preload) {
    // The adapter lives inside the optional, and element_view_pointer() hands out a pointer into
    // it. Callers therefore keep the optional in a named local until the resolver has returned;
    // with no preload target the resolver gets a null pointer.
    std::optional<kvn_keystone_layer_preload_content> view;
    if (kvn_layer_preload* target = preload.target()) view.emplace(*target);
    return view;
}

kvn_keystone_preload_content* element_view_pointer(std::optional<kvn_keystone_layer_preload_content>& view) {
    return view ? &*view : nullptr;
}

}  // namespace

// ---- content ---------------------------------------------------------------------------

kvn_keystone2_content_choice kvn_keystone2element::get_content_choice(
    kvn_keystone_preload_content* preload_view) const {
    // Collects the element's current settings afresh for each request, so a changed track, layer
    // or helper texture takes effect at the next call. The preload pointer in it is valid only as
    // long as the caller's view.
    kvn_keystone2_content_choice choice;
    choice.type = type;
    choice.video_track_number = video_track_number;
    choice.video_layer_number = video_layer_number;
    choice.helper_texture = helper_texture;
    choice.helper_texture_size = helper_texture_size;
    choice.preload = preload_view;
    choice.sources = editor.content_sources();
    return choice;
}

GLuint kvn_keystone2element::get_content_texture() {
    auto view = element_preload_view(content_preload);
    return content_resolver.get_content_texture(get_content_choice(element_view_pointer(view)));
}

float kvn_keystone2element::get_content_opacity() {
    auto view = element_preload_view(content_preload);
    return content_resolver.get_content_opacity(get_content_choice(element_view_pointer(view)));
}

void kvn_keystone2element::before_draw_and_render() {
    auto view = element_preload_view(content_preload);
    content_resolver.before_draw_and_render(get_content_choice(element_view_pointer(view)));
}

// Goes through get_content_texture(), which kinds such as the black level override, so the bind
// calls pick up a kind's own content without being overridden themselves.
void kvn_keystone2element::bind_content_texture() { glBindTexture(GL_TEXTURE_2D, get_content_texture()); }
void kvn_keystone2element::bind_output_texture() { bind_content_texture(); }
void kvn_keystone2element::bind_preview_texture() { bind_content_texture(); }

// ---- the mapped output -------------------------------------------------------------------

void kvn_keystone2element::draw_output() {
    // Grid changes only set mesh_dirty; the buffers are rebuilt here, once, however many changes
    // came before the draw.
    if (mesh_dirty) rebuild_mesh_buffers();
    kvn_keystone2_output_params params;
    params.type = type;
    params.element_fade_mode = element_fade_mode;
    params.offset_x = get_x();
    params.offset_y = get_y();
    // Only plain elements fetch the fade program and the content's opacity. For other types this
    // block leaves both untouched, so a kind can have its own program in use around this call, as
    // the black level does.
    if (type == type_plain) {
        // shared_fade_program is a weak reference and keeps nothing alive; the elements' own
        // pointers do. The first plain element to draw loads the program, later ones lock the same
        // one, and once the last holder is gone the next draw loads it again.
        if (!fade_program) fade_program = shared_fade_program.lock();
        if (!fade_program) {
            fade_program = std::make_shared<kvn_glslproxy>();
            fade_program->load(kvn_keystone2_output_draw::fade_program_name,
                               kvn_keystone2_output_draw::fade_vertex_file,
                               kvn_keystone2_output_draw::fade_fragment_file);
            shared_fade_program = fade_program;
        }
        params.opacity = get_content_opacity();
    }
    // The warp grid is gathered only when the surface has to be recomputed. A clean surface gets
    // an empty grid, so the grid must not be relied on in that case.
    const kvn_warp_grid grid = warp_surface.is_dirty() ? get_warp_grid() : kvn_warp_grid{};
    kvn_keystone2_output_draw::draw_output(warp_surface, grid, params, fade_program.get());
}

// ---- the mapping view --------------------------------------------------------------------

void kvn_keystone2element::draw_surface_in_mapping_view() {
    {
        // These guards last to the end of the inner block, which confines texturing and automatic
        // normals to the fill. The lines after it are drawn untextured.
        const gl_capability_guard vertex_map(GL_MAP2_VERTEX_3, true);
        const gl_capability_guard normals(GL_AUTO_NORMAL, true);
        const gl_capability_guard texture_map(GL_MAP2_TEXTURE_COORD_2, true);
        const gl_capability_guard textured(GL_TEXTURE_2D, true);
        setup_evaluators(true, false);
        draw_grid_fill();
    }
    // The evaluator maps defined by setup_evaluators() above stay in the GL state, so the lines
    // follow the same warped surface once the vertex map is enabled again. The fill block
    // therefore has to come first.
    const gl_capability_guard vertex_map(GL_MAP2_VERTEX_3, true);
    translate_matrix(0.0f, 0.0f, element_draw_step);
    draw_grid_lines();
    translate_matrix(0.0f, 0.0f, element_draw_step);
    set_color(element_grey);
    draw_border(false);
}

void kvn_keystone2element::draw_handles_in_mapping_view() {
    translate_matrix(0.0f, 0.0f, element_handles_lift);
    // Pivot handles appear only in pivot mode. A reference whose pivot no longer exists gives a
    // null target and is skipped.
    if (construction_mode == kvn_keystone_edit_mode::pivot) {
        for (const auto& reference : pivots) {
            if (kvn_keystone2pivot* pivot = reference.target()) pivot->draw();
        }
    }
    translate_matrix(0.0f, 0.0f, element_draw_step);
    // Takes back the lift and the step, so this method leaves the depth where it found it. The sum
    // at the end of draw() counts on that.
    translate_matrix(0.0f, 0.0f, -(element_handles_lift + element_draw_step));
}

void kvn_keystone2element::draw() {
    matrix_mode_modelview();
    push_matrix();
    // Depth is built up along the way: one step here, two in draw_surface_in_mapping_view(), none
    // left over from the handles and one before draw_in_editor(). That makes the four steps taken
    // back at the end; a new layer has to be added to that sum.
    translate_matrix(0.0f, 0.0f, element_draw_step);
    set_color(kvn_color{0.0f, 0.0f, 0.0f, 0.0f});
    draw_transformed(false);  // also records the screen rectangle the mouse reaches
    draw_surface_in_mapping_view();
    draw_handles_in_mapping_view();
    translate_matrix(0.0f, 0.0f, element_draw_step);
    draw_in_editor();
    draw_context_popups();
    translate_matrix(0.0f, 0.0f, -4.0f * element_draw_step);
    // Selects the modelview stack again, so the pop matches the push above whatever matrix mode
    // the calls in between left behind.
    matrix_mode_modelview();
    pop_matrix();
}

void kvn_keystone2element::draw_in_editor() {
    // Without a registry no widget counts as active, and the decision rests on the edit mode and
    // the two hover times.
    const kvn_widgetregistry* registry = editor.widget_registry();
    const kvn_widget* active = registry != nullptr ? registry->active_widget_ptr() : nullptr;
    if (!kvn_keystone2_name_label::is_shown(construction_mode, get_hover_time() > 0, active == name_pivot.get(),
                                            name_pivot->get_hover_time() > 0, active != nullptr)) {
        return;
    }
    matrix_mode_modelview();
    push_matrix();
    translate_matrix(0.0f, 0.0f, element_handles_lift);
    const kvn_label_point size = kvn_keystone2_name_label::size_pixels(1.0);  // the handle applies the DPI scale
    translate_matrix(0.0f, 0.0f, element_draw_step);
    set_color(element_grey);
    name_pivot->draw_handle(size.x, size.y, true);
    {
        const gl_capability_guard textured(GL_TEXTURE_2D, true);
        // Limits the text to the label's rectangle on screen, so a long element name is cut off at
        // its edge instead of running over the view.
        const gl_scissor_scope clip(name_pivot->get_screen_rect());
        // The move to the label's position is for the text only. It is undone before the
        // connector, whose points are in element coordinates.
        push_matrix();
        translate_matrix(name_pivot->get_x(), name_pivot->get_y(), 0.0f);
        gltext_draw(keystone_element_name, static_cast<int>(ui_font_size_normal()));
        pop_matrix();
    }

    // The connector, in the element's coordinates (the label's too).
    const kvn_rect& box = name_pivot->get_bbox();
    // The factors turn the label's box from pixels into the element's units. The result is still
    // relative to the label's position, which is added further down for label_area: an edge at
    // -0.1 with the label at 0.5 lies at 0.4.
    const auto factor = name_pivot->get_pixel_factor();
    const kvn_label_rect label{box.x1 * factor.first, box.y1 * factor.second, box.x2 * factor.first,
                               box.y2 * factor.second};
    const kvn_label_point at{name_pivot->get_x(), name_pivot->get_y()};
    const kvn_warp_grid grid = get_warp_grid();
    // Without a valid grid there are no corners to point at; the label is still drawn, only its
    // connector is missing.
    if (grid.is_valid()) {
        std::array<kvn_label_point, 4> corners;
        const auto indexes = kvn_keystone2_name_label::corner_indexes(grid.pivots_per_side);
        for (std::size_t i = 0; i < 4; ++i) {
            const auto& point = grid.points[static_cast<std::size_t>(indexes[i])];
            corners[i] = {point.x, point.y};
        }
        // On a warped surface the corners need not lie on the bounding box, so connector() gets
        // both: the corners as such and the area the whole grid covers.
        const kvn_warp_bounds bounds = kvn_keystone2_warp_surface::output_bounds(grid);
        const kvn_label_rect label_area{label.x1 + at.x, label.y1 + at.y, label.x2 + at.x, label.y2 + at.y};
        const kvn_label_rect element_area{bounds.x1, bounds.y1, bounds.x2, bounds.y2};
        if (const auto line = kvn_keystone2_name_label::connector(label, at, corners, label_area, element_area)) {
            const gl_capability_guard smooth(GL_LINE_SMOOTH, true);
            // With the depth test off, the line is not hidden by surfaces that lie in front of it.
            const gl_capability_guard depth(GL_DEPTH_TEST, false);
            set_color(element_grey);
            glBegin(GL_LINES);
            glVertex2d(line->from.x, line->from.y);
            glVertex2d(line->to.x, line->to.y);
            glEnd();
        }
    }
    translate_matrix(0.0f, 0.0f, -(element_handles_lift + element_draw_step));
    matrix_mode_modelview();
    pop_matrix();
}

// ---- the UV view -------------------------------------------------------------------------

void kvn_keystone2element::draw_edit_overlay() {
    if (!bshow_in_uv) return;
    matrix_mode_modelview();
    push_matrix();
    // The matrix moves outlast the inner blocks, whose guards restore only GL capabilities. Three
    // single steps are made in this method, here, before the fill and before the border, and the
    // -3 steps at the end take them back.
    translate_matrix(0.0f, 0.0f, element_draw_step);
    set_color(kvn_color{0.0f, 0.0f, 0.0f, 0.0f});
    uv_pivot->draw_transformed(false);  // also records its screen rectangle
    translate_matrix(0.0f, 0.0f, element_draw_step);
    {
        const gl_capability_guard vertex_map(GL_MAP2_VERTEX_3, true);
        const gl_capability_guard normals(GL_AUTO_NORMAL, true);
        const gl_capability_guard texture_map(GL_MAP2_TEXTURE_COORD_2, true);
        setup_evaluators(true, true);
        set_color(kvn_color{1.0f, 0.0f, 0.0f, 0.4f});
        // Evaluates iprecision by iprecision cells of the mesh, so a precision of 10 fills 100
        // quads. The colour's alpha of 0.4 lets the content below show through when blending is
        // on.
        glEvalMesh2(GL_FILL, 0, iprecision, 0, iprecision);
    }
    {
        const gl_capability_guard vertex_map(GL_MAP2_VERTEX_3, true);
        translate_matrix(0.0f, 0.0f, element_draw_step);
        set_color(element_grey);
        draw_border(true);
    }
    if (construction_mode == kvn_keystone_edit_mode::pivot) {
        translate_matrix(0.0f, 0.0f, element_handles_lift);
        for (const auto& reference : pivots) {
            if (kvn_keystone2pivot* pivot = reference.target()) pivot->draw_uv_handle();
        }
        // The lift is taken back within the branch, so the depth after it is the same in every
        // edit mode.
        translate_matrix(0.0f, 0.0f, -element_handles_lift);
    }
    translate_matrix(0.0f, 0.0f, -3.0f * element_draw_step);
    matrix_mode_modelview();
    pop_matrix();
}

// ---- mouse -------------------------------------------------------------------------------

void kvn_keystone2element::handle_mouseevent(const t_widget_mouse_event& event) {
    // The element is an exclusive receiver twice, for mouse and for key events. The two typed
    // references pick the base that each argument of set_exclusive_focus() needs.
    kvn_mutual_exclusive_eventreceiver<wxMouseEvent>& mouse = *this;
    kvn_mutual_exclusive_eventreceiver<kvn_wxkeyevent>& keys = *this;
    switch (event.kind) {
        case kvn_mouse_kind::press: kvn_pivot::set_selected(this, true); break;
        case kvn_mouse_kind::double_click: cycle_edit_mode(); break;
        case kvn_mouse_kind::leave: set_exclusive_focus(mouse, keys, false); break;
        // The popup is named after the element's id, so the request concerns this element's menu
        // and not that of another one.
        case kvn_mouse_kind::right_release: imgui_request_popup(std::to_string(get_id())); break;
        case kvn_mouse_kind::hover:
            // Focus is taken only while the editor still lists the element; leaving gives it up
            // without that check.
            if (editor.has_element(*this)) set_exclusive_focus(mouse, keys, true);
            break;
        default: break;
    }
    // Reads the mode after the switch, so a double click that has just changed to element mode
    // already reaches the base pivot handling. In other modes a press still selects the element,
    // but the base handler does not see it.
    if (construction_mode == kvn_keystone_edit_mode::element) kvn_pivot::handle_mouseevent(event);
}

bool kvn_keystone2element::hit_test(int x, int y) const {
    // Tests the position with the kind of event now being dispatched, since acceptance can depend
    // on it. Elements other than the editor's current one never count as hit, even where they
    // overlap it.
    return accepts_mouse_event(t_widget_mouse_event{x, y, dispatched_mouse_kind(), -1}) &&
           editor.is_current_element(*this);
}
