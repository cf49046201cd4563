/*
 * Lays out and draws two stacked navigable views inside one editor's box, and turns the pointer
 * and the drag rectangles over them into hover and selection state. The constructor builds the
 * views and gives them their callbacks; the destructor stores the split. A draw first clamps the
 * split, then paints the contents under a matrix worked out from each view's box and screen
 * rectangle. Picking runs before the elements are painted and leaves its result in the editor. Box
 * selection fills the editor's selection list and the per-type selections of kvn_selectablepivot,
 * from which the pivot section later gathers what to edit.
 */
#include "keystone/views/kvn_keystone2_views.h"

#include <GL/glew.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>
#include <tuple>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/gl/kvn_gl_capability_guard.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_matrix_scope.h"
#include "foundation/gl/kvn_gl_mouse.h"
#include "foundation/gl/kvn_gl_scissor_scope.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/gldraw/kvn_textured_quad.h"
#include "foundation/glsl/kvn_glslproxy.h"
#include "foundation/glsl/kvn_object_selection_render_helper.h"
#include "foundation/math/kvn_color.h"
#include "foundation/report/kvn_translation.h"
#include "foundation/text/kvn_gltext_draw.h"
#include "keystone/editor/kvn_keystone2_services.h"
#include "keystone/elements/kvn_keystone2element.h"
#include "keystone/elements/kvn_keystone2pivot.h"
#include "keystone/elements/kvn_keystone2pivot_uv.h"
#include "keystone/kvn_keystone2.h"
#include "keystone/kvn_keystone_content_sources.h"
#include "keystone/outputs/kvn_output_display_modes.h"
#include "keystone/views/kvn_bitmask_painter_view.h"
#include "keystone/views/kvn_keystone2_side_panel.h"
#include "widgetkinds/kvn_area_content_scope.h"
#include "widgetkinds/kvn_draggeablearea_navigatable.h"
#include "widgets/events/kvn_modifier_keys.h"
#include "widgets/pivots/kvn_selectablepivot.h"

namespace {

constexpr kvn_color views_black{0.0f, 0.0f, 0.0f, 1.0f};
constexpr kvn_color views_dark_grey{0.25f, 0.25f, 0.25f, 1.0f};
constexpr kvn_color views_mid_grey{0.45f, 0.45f, 0.45f, 1.0f};
constexpr kvn_color views_light_grey{0.75f, 0.75f, 0.75f, 1.0f};
constexpr kvn_color views_half_white{1.0f, 1.0f, 1.0f, 0.5f};

// Distances in z that lift one layer over the one before. They add up inside a matrix scope: ten
// elements at 3e-4 end 3e-3 higher.
constexpr float views_layer_step = 1e-4f;
constexpr float views_element_step = 3e-4f;
constexpr float views_overlay_step = 5e-4f;
// Pixels (times the DPI scale): the splitter grip's height, the clip inside
// a view, the least height a view is drawn at and the labels' size.
constexpr float views_grip_pixels = 10.0f;
constexpr float views_grip_inset_x = 12.0f;
constexpr float views_grip_inset_y = 3.0f;
constexpr float views_label_pixels = 18.0f;
constexpr float views_grip_shade = 0.2f;
// Pixels (times the DPI scale) the mapping view keeps above the height at
// which it shows its side panel at all: room for the panel's first rows.
constexpr float views_mapping_panel_room = 50.0f;
// The id read back when no mesh covers the pixel.
constexpr int views_no_element = kvn_object_selection_render_helper::no_object;

// m x translate(x, y, 0) and m x scale(x, y, 1), column-major.
void views_translate(kvn_mat4& m, double x, double y) {
    // Elements 12 to 15 are the translation column. As the new step is multiplied on the right, it
    // acts on a point before the steps already in m.
    for (std::size_t row = 0; row < 4; ++row)
        m[12 + row] = static_cast<float>(m[12 + row] + m[row] * x + m[4 + row] * y);
}

// Scales the first two columns, which again is a product on the right: the scale applies before
// what m already holds.
void views_scale(kvn_mat4& m, double x, double y) {
    for (std::size_t row = 0; row < 4; ++row) {
        m[row] = static_cast<float>(m[row] * x);
        m[4 + row] = static_cast<float>(m[4 + row] * y);
    }
}

// A z step kept in a running sum; the matrix scope around the drawing takes
// it back.
void views_step(float step) { translate_matrix(0.0f, 0.0f, step); }

// Resolves a list entry that has to be alive. A dead one throws instead of being skipped, so the
// editor's element list must not keep entries whose element is gone.
kvn_keystone2element& views_entry(const kvn_wptr<kvn_keystone2element>& entry) {
    kvn_keystone2element* element = entry.target();
    if (!element) throw std::runtime_error("Null pointer");
    return *element;
}

// NaN and infinity fail as well as zero and negative numbers, so the result can be divided by.
bool views_finite_positive(double value) { return std::isfinite(value) && value > 0.0; }

// A pivot's screen rectangle lies wholly inside the drag rectangle (its
// corners in either order).
template <class T>
std::vector<kvn_wptr<T>> views_inside(const std::vector<kvn_wptr<T>>& pivots, const kvn_rect& drag) {
    std::vector<kvn_wptr<T>> inside;
    for (const kvn_wptr<T>& pivot : pivots) {
        // Pivots that are gone are left out, and one that is only partly covered does not count.
        if (const T* target = pivot.target(); target && target->get_screen_rect().is_inside(drag))
            inside.push_back(pivot);
    }
    return inside;
}

}  // namespace

kvn_keystone2_views::kvn_keystone2_views(kvn_keystone2& editor)
    : editor_(editor),
      uv_(std::make_unique<kvn_draggeablearea_navigatable>(wxS("UV View"))),
      mapping_(std::make_unique<kvn_draggeablearea_navigatable>(wxS("Mapping View"))),
      painter_view_(std::make_unique<kvn_bitmask_painter_view>(editor)) {
    const kvn_wptr<kvn_widget> owner(&editor);
    uv_->set_bbox(editor.get_bbox());
    mapping_->set_bbox(editor.get_bbox());
    uv_->set_target(owner, kvn_keystone2::index_uv_view);
    mapping_->set_target(owner, kvn_keystone2::index_mapping_view);
    // The UV view's lower edge is the split between the views.
    uv_->set_flag_bit(3);
    // The callbacks capture this, which holds because the views are members and the class cannot
    // be copied.
    uv_->content_callback = [this] { draw_pivots_section(); };
    mapping_->content_callback = [this] { draw_side_panel(); };
    // The editor's keys come first; a key it used goes no further.
    const auto editor_keys = [this](const kvn_wxkeyevent& event) { return !editor_.handle_key_event(event); };
    uv_->key_callback = editor_keys;
    mapping_->key_callback = editor_keys;
    double uv_height = default_uv_view_height;
    {
        kvn_config& config = editor_.config();
        uv_height = config.get(kvn_settings::keystone_uv_view_height);
        // The fraction is static, shared by all navigable areas, so the stored value is checked
        // before it reaches them.
        kvn_draggeablearea_navigatable::set_dialog_width_fraction(sanitized_splitter_position(
            static_cast<float>(config.get(kvn_settings::keystone_horizontal_splitter_position))));
    }
    // Last, because it overwrites the provisional boxes set above and needs both views to exist.
    place_views(static_cast<float>(uv_height));
}

// Runs while uv_ still exists, and needs the editor and its configuration to be alive: the editor
// must outlive this object.
kvn_keystone2_views::~kvn_keystone2_views() {
    kvn_config& config = editor_.config();
    config.set(kvn_settings::keystone_uv_view_height, uv_->get_bbox().height());
    config.set(kvn_settings::keystone_horizontal_splitter_position,
               kvn_draggeablearea_navigatable::dialog_width_fraction());
}

float kvn_keystone2_views::sanitized_splitter_position(float value) {
    // The finite test is what catches NaN, for which both range comparisons would be false.
    if (!std::isfinite(value) || value < 0.0f || value > 1.0f) return default_splitter_position;
    return value;
}

// ---- layout -----------------------------------------------------------------

void kvn_keystone2_views::place_views(float uv_height) {
    // A stored height that is no number keeps the default.
    const float height = std::isfinite(uv_height) ? uv_height : default_uv_view_height;
    // With an editor top at 10 and a height of 1.5, the view spans 7.0 to 8.5. The height may
    // still be out of range here; apply_split corrects it.
    kvn_rect uv = editor_.get_bbox();
    uv.y2 -= uv_view_top_gap;
    uv.y1 = uv.y2 - height;
    uv_->set_bbox(uv);
    apply_split();
}

// Takes the UV view's present lower edge as the wish and fits everything else to it. It runs at
// every draw, so a dragged edge or a resized editor is picked up there.
void kvn_keystone2_views::apply_split() {
    const kvn_rect box = editor_.get_bbox();
    const float top = box.y2 - uv_view_top_gap;
    const float lowest = box.y1 + least_mapping_height();
    kvn_rect uv = uv_->get_bbox();
    uv.x1 = box.x1;
    uv.x2 = box.x2;
    uv.y2 = top;
    // For an editor from 0 to 10 with a least mapping height of 0.5, the top is 8.5: an edge at
    // 8.4 moves down to 8.25, and one at 0.2 moves up to 0.5. The mapping view's bound is applied
    // last and would win, but least_mapping_height keeps the two from clashing unless the editor
    // is too short even for the gap and the band.
    uv.y1 = std::min(uv.y1, top - least_uv_view_height);
    uv.y1 = std::max(uv.y1, lowest);
    uv_->set_bbox(uv);
    // A drag of the lower edge stays within the same bounds: the UV view
    // always covers its least band below the top and never reaches below
    // the mapping view's least height.
    uv_->set_layout_margins(kvn_rect(box.x1, top - least_uv_view_height, box.x2, top),
                            kvn_rect(box.x1, lowest, box.x2, top));
    kvn_rect mapping = box;
    // Both views share this edge, so no gap or overlap can arise between them.
    mapping.y2 = uv.y1;
    mapping_->set_bbox(mapping);
}

float kvn_keystone2_views::least_mapping_height() const {
    const kvn_rect& box = editor_.get_bbox();
    const kvn_rect& screen = editor_.get_screen_rect();
    float least = least_mapping_view_height;
    // Pixels can be turned into units only once there is a screen rectangle; until then the fixed
    // least height stands.
    if (screen.height() > 0.0f && box.height() > 0.0f) {
        const float pixels =
            kvn_draggeablearea_navigatable::tall_enough_height() + views_mapping_panel_room * get_dpi_scale();
        // Units per pixel come from the editor's own box: in a box 8 units high on 800 pixels, 150
        // pixels need 1.5 units.
        least = std::max(least, pixels * box.height() / screen.height());
    }
    // An editor too short for both keeps the UV view's least band.
    const float room = box.height() - uv_view_top_gap - least_uv_view_height;
    // An editor 2 units high leaves 0.25 of room, which then replaces the 0.5. One of 1 unit
    // leaves less than nothing, and the result is 0 rather than negative.
    return std::max(std::min(least, room), 0.0f);
}

// ---- the view transform ---------------------------------------------------

kvn_mat4 kvn_keystone2_views::view_matrix(const view_geometry& geometry, const kvn_draggeablearea_navigatable& view) {
    // An output without a proper size has no aspect ratio: a square.
    const bool sized = views_finite_positive(geometry.output_width) && views_finite_positive(geometry.output_height);
    // Height over width, the inverse of the usual ratio: 1920 x 1080 gives 0.5625.
    const double aspect = sized ? geometry.output_height / geometry.output_width : 1.0;
    // The longer side takes two thirds of the view's height. In a view 3 units high, 1920 x 1080
    // becomes 2 wide and 1.125 high; 1080 x 1920 has its size divided by 1.778 and becomes 1.125
    // wide and 2 high.
    const double size = (2.0 / 3.0 * geometry.view_box.height()) / std::max(1.0, aspect);
    const auto [centre_x, centre_y] = geometry.view_box.center();
    const double unit_aspect = views_finite_positive(geometry.unit_aspect) ? geometry.unit_aspect : 1.0;
    kvn_mat4 m = mat4_identity();
    // Half the panel's width moves the centre into the middle of the free part: in a box from 0 to
    // 12 with a panel of 4, it lies at 8, halfway between 4 and 12.
    views_translate(m, centre_x + geometry.panel_width / 2.0, centre_y);
    // Must stay between the centring and the scaling: the view's own transform gets a matrix whose
    // origin is that centre and whose units are still those of the layout.
    view.apply_view(m);
    views_scale(m, size, size);
    views_scale(m, 1.0, aspect);
    // Moves the square's middle to the origin. Being multiplied on the right, it reaches a point
    // before the scales above, which therefore work about the middle and not about a corner.
    views_translate(m, -0.5, -0.5);
    views_scale(m, 1.0, unit_aspect);
    return m;
}

std::pair<double, double> kvn_keystone2_views::output_size() const {
    // The display targets are not asked for while the services are shutting down; the render size
    // is used instead.
    if (editor_.output_layout_mode && !editor_.services().is_shutting_down()) {
        // The monitors and output windows are laid out over the main
        // frame's window; without one (no size) the render size stands.
        if (kvn_output_display_targets* targets = editor_.services().display_targets()) {
            const wxRect frame = targets->main_frame_rect();
            if (frame.GetWidth() > 0 && frame.GetHeight() > 0)
                return {static_cast<double>(frame.GetWidth()), static_cast<double>(frame.GetHeight())};
        }
    }
    const std::pair<int, int> render = editor_.render_size();
    return {static_cast<double>(render.first), static_cast<double>(render.second)};
}

kvn_mat4 kvn_keystone2_views::compute_view_matrix(const kvn_draggeablearea_navigatable& view) const {
    view_geometry geometry;
    std::tie(geometry.output_width, geometry.output_height) = output_size();
    geometry.view_box = view.get_bbox();
    const kvn_rect& screen = view.get_screen_rect();
    // The dialog's width is in pixels: 350 of 1000 pixels in a box 10 units wide are 3.5 units. A
    // view without a screen width keeps the default of 0, so the square is centred in the whole
    // box.
    if (screen.width() != 0.0f) geometry.panel_width = view.dialog_width() * geometry.view_box.width() / screen.width();
    const kvn_rect& editor_box = editor_.get_bbox();
    const kvn_rect& editor_screen = editor_.get_screen_rect();
    // All three divisors are checked; otherwise unit_aspect stays 1. An editor of 1600 x 900
    // pixels over 16 x 8 units gives 1.778 / 2 = 0.889.
    if (editor_screen.height() != 0.0f && editor_box.height() != 0.0f && editor_box.width() != 0.0f) {
        geometry.unit_aspect =
            (editor_screen.width() / editor_screen.height()) / (editor_box.width() / editor_box.height());
    }
    return view_matrix(geometry, view);
}

wxString kvn_keystone2_views::render_size_label(int width, int height) {
    return wxString::Format("%d,%d", width, height);
}

// ---- drawing ------------------------------------------------------------------

void kvn_keystone2_views::draw() {
    // First, since all that follows reads the boxes it may change.
    apply_split();
    uv_->draw_splitter();
    mapping_->draw_splitter();
    views_step(views_layer_step);
    set_color(views_black);
    uv_->draw_area_rect(false);
    mapping_->draw_area_rect(false);
    views_step(views_layer_step);
    set_color(views_dark_grey);
    // Holds to the end of the function, so the grip and the contents cover each other in the order
    // they are drawn, whatever their z.
    const gl_capability_guard no_depth(GL_DEPTH_TEST, false);
    draw_splitter_grip();
    // A view too short for its content keeps just its background.
    if (mapping_->is_tall_enough()) draw_mapping_content();
    if (uv_->is_tall_enough()) draw_uv_content();
}

void kvn_keystone2_views::draw_splitter_grip() {
    const kvn_rect& box = uv_->get_bbox();
    const kvn_rect& screen = uv_->get_screen_rect();
    // Both are divisors below; a view without a screen rectangle gets no grip this time.
    if (screen.width() == 0.0f || screen.height() == 0.0f) return;
    const float pixels = views_grip_pixels * get_dpi_scale();
    // One pixel in layout units, by which the strip stays clear of the view's left and right
    // edges.
    const float unit_x = box.width() / screen.width();
    const float unit_y = box.height() / screen.height();
    const kvn_rect strip(box.x1 + unit_x, box.y1, box.x2 - unit_x, box.y1 + pixels * unit_y);
    // Filled in the colour the caller has set. This plain strip is what remains if there is no
    // shader, and the border around the clipped grip if there is one.
    strip.draw_filled();
    kvn_glslproxy* program = handle_program();
    if (!program) return;
    // In screen pixels, as the scissor needs, while the strip is in layout units. The insets are
    // not scaled: a strip of 10 pixels leaves 4 for the grip, one of 20 leaves 14.
    const kvn_rect grip(screen.x1 + views_grip_inset_x, screen.y1 + views_grip_inset_y, screen.x2 - views_grip_inset_x,
                        screen.y1 + pixels - views_grip_inset_y);
    if (grip.width() <= 0.0f || grip.height() <= 0.0f) return;
    const gl_scissor_scope clip = push_scissor_intersection(grip);
    program->use(true);
    glUniform1f(program->get_uniform_location("col_floor", true), views_grip_shade);
    glUniform1f(program->get_uniform_location("col_base", true), views_grip_shade);
    // The same strip again, now through the shader; the scissor limits it to the grip, and its
    // scope lifts the limit on return.
    strip.draw_filled();
    program->use(false);
}

// Loads the shader at the first draw, when a GL context is current, and keeps it. A failure is
// remembered, so that loading is not tried again every frame. The caller gets null in either case
// of no usable program.
kvn_glslproxy* kvn_keystone2_views::handle_program() {
    if (handle_program_) return handle_program_->is_valid() ? handle_program_.get() : nullptr;
    if (handle_program_failed_) return nullptr;
    handle_program_ = std::make_unique<kvn_glslproxy>();
    if (!handle_program_->load("handle_grid", "shaders/ui/handle_grid.vert", "shaders/ui/handle_grid.frag")) {
        // Reported by the loader; the grip stays a plain strip.
        handle_program_failed_ = true;
        handle_program_.reset();
        return nullptr;
    }
    return handle_program_.get();
}

void kvn_keystone2_views::draw_output_frame() const {
    // Takes back the z step below, so callers add their own before the next layer.
    const gl_matrix_scope frame;
    const kvn_rect unit(0.0f, 0.0f, 1.0f, 1.0f);
    set_color(views_mid_grey);
    unit.draw_filled();
    views_step(views_layer_step);
    set_color(views_light_grey);
    unit.draw_outline();
}

void kvn_keystone2_views::draw_frame_labels() const {
    // The cast drops the fraction: at a scale of 1.25, 22.5 becomes 22.
    const int size = static_cast<int>(views_label_pixels * get_dpi_scale());
    const std::pair<int, int> render = editor_.render_size();
    set_color(views_light_grey);
    // The glyphs come from the font atlas texture.
    const gl_capability_guard textured(GL_TEXTURE_2D, true);
    {
        // Closed before the second label, whose offset is therefore counted from the square's own
        // origin and not from this one. Both offsets are fractions of the output's sides.
        const gl_matrix_scope origin;
        translate_matrix(0.0f, -0.1f, 0.0f);
        gltext_draw(wxS("0,0"), size);
    }
    const gl_matrix_scope corner;
    translate_matrix(0.9f, 1.05f, 0.0f);
    gltext_draw(render_size_label(render.first, render.second), size);
}

void kvn_keystone2_views::draw_mapping_content() {
    const kvn_mat4 matrix = compute_view_matrix(*mapping_);
    kvn_area_content_scope content(*mapping_);
    {
        const gl_matrix_scope view;
        mult_matrix(matrix);
        // Bitmask mode neither picks nor draws elements; the painter view takes their place on the
        // output.
        if (editor_.bitmask_mode) {
            // The mask position under the pointer first; the output frame
            // covers that pass, the mask lies over the frame.
            const bool hovered = is_pointer_over(*mapping_);
            painter_view_->measure(hovered, hovered ? get_mouse_position_gl() : std::pair<int, int>{0, 0});
            views_step(views_layer_step);
            draw_output_frame();
            views_step(views_layer_step);
            const auto [output_width, output_height] = output_size();
            // An output without height has no ratio; 1 avoids the division.
            painter_view_->draw_overlay(output_height > 0.0 ? output_width / output_height : 1.0);
        } else {
            // Before the drawing, so that the hovered element is already this frame's when the
            // elements draw themselves.
            pick_hovered_element();
            if (!editor_.output_layout_mode) {
                draw_output_frame();
                draw_frame_labels();
            }
            views_step(views_layer_step);
            // A copy: an element's drawing may change the list.
            const kvn_keystone_element_list shown = editor_.elements();
            for (const kvn_wptr<kvn_keystone2element>& entry : shown) {
                kvn_keystone2element& element = views_entry(entry);
                // The same filter as in pick_hovered_element; the two must agree, or an element
                // that is not shown could be hovered.
                if (!editor_.editor_types.contains(element.get_type())) continue;
                element.bind_preview_texture();
                element.draw();
                views_step(views_element_step);
            }
        }
    }
    // Comes after the inner block, so the view's matrix is popped before the content scope ends.
    content.end();
}

void kvn_keystone2_views::draw_uv_content() {
    const kvn_mat4 matrix = compute_view_matrix(*uv_);
    kvn_area_content_scope content(*uv_);
    {
        const gl_matrix_scope view;
        mult_matrix(matrix);
        views_step(views_layer_step);
        kvn_keystone_content_sources* sources = editor_.content_sources();
        // 0 is GL's name for no texture. It stands both for missing sources and for no output
        // picture, and leads to the plain outline below.
        const GLuint texture = sources ? sources->master_output_texture() : 0;
        const kvn_rect unit(0.0f, 0.0f, 1.0f, 1.0f);
        if (texture != 0) {
            draw_textured_quad(unit, unit, texture, true, views_half_white, views_dark_grey);
        } else {
            set_color(views_dark_grey);
            unit.draw_outline();
        }
        views_step(views_layer_step);
        const kvn_keystone_element_list shown = editor_.elements();
        for (const kvn_wptr<kvn_keystone2element>& entry : shown) {
            // Every element is asked here, without the type filter of the mapping view.
            views_entry(entry).draw_edit_overlay();
            views_step(views_overlay_step);
        }
    }
    content.end();
}

// ---- picking ------------------------------------------------------------------

bool kvn_keystone2_views::is_pointer_over(kvn_draggeablearea_navigatable& view) const {
    return view.get_hover_time() != 0;
}

void kvn_keystone2_views::pick_hovered_element() {
    // Cleared first, so each early return below leaves no hovered element behind.
    editor_.set_hovered_element({});
    if (!is_pointer_over(*mapping_)) return;
    const auto [x, y] = get_mouse_position_gl();
    const gl_capability_guard no_depth(GL_DEPTH_TEST, false);
    const gl_matrix_scope picking_matrix;
    // Only the pixel under the pointer is read: only it is drawn.
    const kvn_rect pointer_pixel(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + 1),
                                 static_cast<float>(y + 1));
    int id = views_no_element;
    {
        // The block keeps the scissor and the picking target's use together: the id has to be read
        // after the last mesh and before the scope closes.
        const gl_scissor_scope only_pointer = push_scissor_intersection(pointer_pixel);
        // Made at the first pick over the view, not in the constructor.
        if (!picking_) picking_ = std::make_unique<kvn_object_selection_render_helper>();
        picking_->bind();
        const kvn_keystone_element_list& list = editor_.elements();
        // With the depth test off, the mesh drawn last wins the pixel. The list order is that of
        // the visible drawing, so the topmost element is the one found.
        for (std::size_t index = 0; index < list.size(); ++index) {
            kvn_keystone2element& element = views_entry(list[index]);
            if (!editor_.editor_types.contains(element.get_type())) continue;
            // The id is the place in the full list plus 1, counting filtered elements too. If the
            // second of three is skipped, the others get 1 and 3, and reading 3 leads back to
            // place 2.
            picking_->set_id(static_cast<int>(index + 1));
            element.draw_mesh();
        }
        id = picking_->read_id(x, y);
    }
    const kvn_keystone_element_list& list = editor_.elements();
    if (id == views_no_element) return;
    const auto position = static_cast<std::size_t>(id - 1);
    // An id of 0 would have wrapped to a huge position above; the test for at least 1 and the
    // list's size keep such values from being used.
    if (id >= 1 && position < list.size()) editor_.set_hovered_element(list[position]);
}

// ---- events -------------------------------------------------------------------

void kvn_keystone2_views::forward_key_event(const kvn_wxkeyevent& event) {
    // A view gets its own copy, so what it does to the event reaches neither the other view nor
    // the caller.
    if (is_pointer_over(*uv_)) uv_->handle_event(kvn_wxkeyevent(event));
    if (is_pointer_over(*mapping_)) mapping_->handle_event(kvn_wxkeyevent(event));
}

void kvn_keystone2_views::forward_mouse_event(const wxMouseEvent& event) {
    if (is_pointer_over(*uv_)) uv_->handle_event(wxMouseEvent(event));
    if (is_pointer_over(*mapping_)) mapping_->handle_event(wxMouseEvent(event));
}

// A pan counts only while the pointer is over the view that is panning.
bool kvn_keystone2_views::no_view_is_panning() const {
    if (uv_->is_panning() && is_pointer_over(*uv_)) return false;
    if (mapping_->is_panning() && is_pointer_over(*mapping_)) return false;
    return true;
}

// ---- box selection --------------------------------------------------------------

void kvn_keystone2_views::box_select() {
    // The editor's own list, changed in place and emptied even with Ctrl held. It is filled only
    // from the mapping view, so a box over the UV view alone leaves it empty and goes on to the
    // pivots.
    kvn_keystone_element_list& selection = editor_.selection_list;
    selection.clear();
    const bool over_mapping = is_pointer_over(*mapping_);
    const bool over_uv = is_pointer_over(*uv_);
    if (over_mapping) {
        const kvn_rect& drag = mapping_->get_drag_rect_px();
        for (const kvn_wptr<kvn_keystone2element>& entry : editor_.elements()) {
            const kvn_keystone2element& element = views_entry(entry);
            // An element in another edit mode is passed over here; those in pivot mode offer their
            // pivots instead.
            if (element.get_screen_rect().is_inside(drag) && element.get_edit_mode() == kvn_keystone_edit_mode::element)
                selection.push_back(entry);
        }
    }
    const bool ctrl = kvn_is_ctrl_down();
    // Without Ctrl the old selection of all three kinds goes first. With it, they stay and the box
    // is added on the pivots' side.
    if (!ctrl) {
        kvn_selectablepivot<kvn_keystone2pivot>::deselect_all(true);
        kvn_selectablepivot<kvn_keystone2pivot_uv>::deselect_all(true);
        kvn_selectablepivot<kvn_keystone2element>::deselect_all(true);
    }
    if (selection.empty() || ctrl) {
        select_pivots_in_box(over_mapping, over_uv);
    } else {
        select_elements_in_box();
    }
}

void kvn_keystone2_views::select_pivots_in_box(bool over_mapping, bool over_uv) {
    std::vector<kvn_wptr<kvn_keystone2pivot>> pivots;
    for (const kvn_wptr<kvn_keystone2element>& entry : editor_.elements()) {
        const kvn_keystone2element& element = views_entry(entry);
        // Gathered once for both views: the grid pivots are tested directly, the UV handles are
        // reached through them.
        if (element.get_edit_mode() == kvn_keystone_edit_mode::pivot) element.get_pivots(pivots);
    }
    if (over_mapping)
        kvn_selectablepivot<kvn_keystone2pivot>::select_list(views_inside(pivots, mapping_->get_drag_rect_px()));
    if (over_uv) {
        std::vector<kvn_wptr<kvn_keystone2pivot_uv>> handles;
        for (const kvn_wptr<kvn_keystone2pivot>& pivot : pivots) {
            if (kvn_keystone2pivot* target = pivot.target()) handles.emplace_back(&target->get_uv_handle());
        }
        // The handles are tested by their own screen rectangles against the UV view's drag, as
        // they lie elsewhere than their grid pivots.
        kvn_selectablepivot<kvn_keystone2pivot_uv>::select_list(views_inside(handles, uv_->get_drag_rect_px()));
    }
}

void kvn_keystone2_views::select_elements_in_box() {
    kvn_keystone_element_list& selection = editor_.selection_list;
    // A DMX grabber is chosen alone: the first one of the box.
    const auto grabber =
        std::find_if(selection.begin(), selection.end(), [](const kvn_wptr<kvn_keystone2element>& entry) {
            return views_entry(entry).get_type() == kvn_keystone2element::type_dmx_grabber;
        });
    if (grabber != selection.end()) {
        // A copy, because clear() invalidates the iterator. A box with two other elements and a
        // grabber ends with the grabber alone.
        const kvn_wptr<kvn_keystone2element> only = *grabber;
        selection.clear();
        selection.push_back(only);
    }
    kvn_selectablepivot<kvn_keystone2element>::select_list(
        std::vector<kvn_wptr<kvn_keystone2element>>(selection.begin(), selection.end()));
}

// ---- the side panel and the "Pivots" section --------------------------------------------------------

void kvn_keystone2_views::draw_side_panel() {
    kvn_keystone2_side_panel& panel = editor_.side_panel();
    // Set once and left alone if something is there already. It captures this, so the panel must
    // not call it after these views are gone.
    if (!panel.zoom_mapping_view) panel.zoom_mapping_view = [this](float factor) { mapping_->zoom_by(factor); };
    panel.draw();
}

std::vector<kvn_wptr<kvn_keystone2pivot>> kvn_keystone2_views::pivots_to_edit() const {
    std::vector<kvn_wptr<kvn_keystone2pivot>> pivots;
    // A pivot can be selected itself and through its UV handle; the set lets it in once, so an
    // edit does not treat it twice. Grid pivots are added first, and the pivot editor takes its
    // shown values from the first in the list.
    std::set<const kvn_keystone2pivot*> seen;
    const auto add = [&](const kvn_wptr<kvn_keystone2pivot>& pivot) {
        if (const kvn_keystone2pivot* target = pivot.target(); target && seen.insert(target).second)
            pivots.push_back(pivot);
    };
    for (const kvn_wptr<kvn_keystone2pivot>& pivot : kvn_selectablepivot<kvn_keystone2pivot>::get_all_selected())
        add(pivot);
    for (const kvn_wptr<kvn_keystone2pivot_uv>& handle :
         kvn_selectablepivot<kvn_keystone2pivot_uv>::get_all_selected()) {
        if (const kvn_keystone2pivot_uv* target = handle.target()) add(target->parent);
    }
    return pivots;
}

void kvn_keystone2_views::draw_pivots_section() {
    const wxString label = translate("Pivots") + wxS("##1621");
    // While the section is closed, the selection is not gathered at all.
    if (!ImGui::CollapsingHeader(label.utf8_str())) return;
    editor_.side_panel().draw_pivot_editor(pivots_to_edit(), true, false, false);
}
