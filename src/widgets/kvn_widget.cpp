/*
 * Supplies the default behaviour that widgets inherit: geometry, pointer timing, drawing, pixel
 * scaling, naming and the parent-child links. draw() projects bbox through the current modelview
 * matrix into screen_rect, and the hover, nearness, scissor and edge-strip methods read that
 * rectangle, so they follow the last draw and not a later change of bbox. update() is the
 * per-frame step that moves a fade's value into the widget before routes and conditions look at
 * it. Links between widgets are weak references, and the registry is fetched from the application
 * context at each use and may be absent.
 */
#include "widgets/kvn_widget.h"

#include <GL/glew.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <wx/log.h>

#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_mouse.h"
#include "foundation/gl/kvn_gl_scissor.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/math/kvn_float_compare.h"
#include "foundation/math/kvn_rect_transform.h"
#include "foundation/report/kvn_translation.h"
#include "foundation/system/kvn_shell_state.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/events/kvn_drop_schedule.h"
#include "widgets/events/kvn_eventlistener.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_screen_rects.h"
#include "widgets/kvn_value_fade.h"

namespace {

// Kinds whose names are stored as given: their names are labels or entries
// that the widgets translate themselves.
bool keeps_untranslated_name(int kind) {
    switch (kind) {
        case kvn_widget_kind::button:
        case kvn_widget_kind::slider:
        case kvn_widget_kind::choice:
        case kvn_widget_kind::combo:
        case kvn_widget_kind::io_receiver: return true;
        default: return false;
    }
}

// A grabbed bit is the movable bit of the same edge shifted left by four, for example 0x2 and 0x20
// for x2.
constexpr std::uint32_t edge_movable_bits = 0x0F;
constexpr std::uint32_t edge_grabbed_bits = 0xF0;
constexpr float mouse_near_margin = 20.0f;
constexpr float drag_preview_drop = 10.0f;  // pixels below the pointer

// All four components must be zero; opaque black, or another colour with zero alpha, does not
// count.
bool is_transparent_black(const kvn_color& c) {
    return float_equals(c.r, 0.0f) && float_equals(c.g, 0.0f) && float_equals(c.b, 0.0f) && float_equals(c.a, 0.0f);
}

}  // namespace

// The registry receives the pointer while only the base part exists, so get_type_id() cannot be
// called on it yet. Without a registry, id keeps unregistered_id.
kvn_widget::kvn_widget() : value_caption(translate("Value")) {
    if (auto* registry = kvn_app_context::current().registry()) {
        id = static_cast<std::uint32_t>(registry->register_widget(this));
    }
}

// Unregistering comes last because it empties the weak references to this widget; the routes are
// detached while those still resolve. Resetting children drops only the references, not the child
// widgets.
kvn_widget::~kvn_widget() {
    detach_routes();
    value_fade.reset();
    children.reset();
    unregister_from_registry();
}

void kvn_widget::unregister_from_registry() noexcept {
    auto* registry = kvn_app_context::current().registry();
    // Without a strong owner the widget is not (or no longer) registered.
    if (!registry || strong_count() <= 0) return;
    // The destructor calls this, so an exception must not leave it: the function is noexcept, and
    // one that escaped would terminate the program.
    try {
        registry->unregister_widget(kvn_wptr<kvn_widget>(this));
    } catch (const std::exception& e) {
        wxLogDebug("kvn_widget: unregistering widget %u failed: %s", id, e.what());
    }
}

// ---- geometry ----------------------------------------------------------

void kvn_widget::set_x2(float x2) { bbox.x2 = x2; }

void kvn_widget::set_y2(float y2) { bbox.y2 = y2; }

float kvn_widget::get_width() const { return bbox.width(); }

float kvn_widget::get_height() const { return bbox.height(); }

// The returned reference is the live field, so a caller can go on changing the box through it.
kvn_rect& kvn_widget::set_bbox(const kvn_rect& box) {
    bbox = box;
    return bbox;
}

bool kvn_widget::is_active() const { return active != 0; }

void kvn_widget::set_enabled(bool on) { enabled = on ? 1 : 0; }

void kvn_widget::set_draggable(bool on) { draggable = on ? 1 : 0; }

// get_hover_time() asks this only after the point was found inside screen_rect, so an override can
// narrow the area but not extend it.
bool kvn_widget::hit_test(int /*x*/, int /*y*/) const { return true; }

void kvn_widget::set_layout_rect(const kvn_rect& rect) {
    // Written as a negated test so that a NaN size is rejected too; bbox then stays as it was.
    if (!(rect.width() > 0.0f && rect.height() > 0.0f)) return;
    // The union comes last, so the minimum wins over the maximum. In x, a rect of 5..30 with
    // maximum 0..20 and minimum 0..10 becomes 5..20, then 0..20.
    bbox = rect.intersection(layout_max).united(layout_min);
}

// Leaves bbox alone; the new limits take effect at the next set_layout_rect().
void kvn_widget::set_layout_margins(const kvn_rect& minimum, const kvn_rect& maximum) {
    layout_min = minimum;
    layout_max = maximum;
}

kvn_rect kvn_widget::get_screen_rect_flipped() const {
    const auto h = static_cast<float>(kvn_shell::canvas_height());
    // The y edges swap roles so that y1 remains the smaller one: with a canvas height of 1000,
    // 100..300 becomes 700..900.
    return {screen_rect.x1, h - screen_rect.y2, screen_rect.x2, h - screen_rect.y1};
}

void kvn_widget::set_flag_bit(unsigned bit) {
    // Bits 0 to 3 mark movable edges and 4 to 7 grabbed ones; the check also keeps the shift below
    // the width of the type.
    if (bit > 7) throw std::out_of_range("kvn_widget::set_flag_bit: bit above 7");
    edge_flags |= 1u << bit;
}

void kvn_widget::clear_flag_bit(unsigned bit) {
    if (bit > 7) throw std::out_of_range("kvn_widget::clear_flag_bit: bit above 7");
    edge_flags &= ~(1u << bit);
}

bool kvn_widget::is_resizable() const { return (edge_flags & edge_movable_bits) != 0; }

bool kvn_widget::is_edge_dragging() const { return (edge_flags & edge_grabbed_bits) != 0; }

// ---- pointer -----------------------------------------------------------

std::int64_t kvn_widget::get_hover_time() {
    const auto [x, y] = get_mouse_position_gl();
    const std::int64_t now = kvn_shell::engine_time_ms();
    if (screen_rect.contains(x, y) && hit_test(x, y)) {
        // The minus 1 keeps a fresh hover apart from the 0 that means outside: entering at 5000
        // stores 4999 and returns 1, and at 5016 the result is 17. Time counts from the first call
        // that sees the pointer, so this needs regular polling.
        if (hover_start == 0) hover_start = now - 1;
        return now - hover_start;
    }
    hover_start = 0;
    return 0;
}

// Shares hover_start with get_hover_time(), and each resets it when its own test fails, so polling
// both on one widget disturbs the count.
std::int64_t kvn_widget::get_drag_hover_time() {
    const std::int64_t now = kvn_shell::engine_time_ms();
    // The context is tested first because the other ImGui calls need one. The hover flag matters
    // because the drag source remains the active item during a drag and would otherwise block
    // hovering on other items.
    const bool payload_over_item = ImGui::GetCurrentContext() && ImGui::GetDragDropPayload() &&
                                   ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
    if (payload_over_item) {
        if (hover_start == 0) hover_start = now - 1;
        return now - hover_start;
    }
    hover_start = 0;
    return 0;
}

bool kvn_widget::is_mouse_near() {
    // Grows a copy, since screen_rect itself must keep the drawn size.
    kvn_rect near = screen_rect;
    near.grow(mouse_near_margin);
    const auto [x, y] = get_mouse_position_gl();
    return near.contains(x, y);
}

bool kvn_widget::is_other_widget(const kvn_wptr<kvn_widget>& other) const { return other.target() != this; }

// ---- drops and clipboard -----------------------------------------------

void kvn_widget::set_delegate(const kvn_wptr<kvn_widget>& to) { delegate = to; }

// The call is virtual, so a delegate may forward to its own delegate in turn; delegates must not
// form a ring.
bool kvn_widget::drop_files(const std::set<wxString>& names) { return delegate ? delegate->drop_files(names) : false; }

bool kvn_widget::can_paste() const {
    const auto* registry = kvn_app_context::current().registry();
    if (!registry) return false;
    const kvn_widget* copied = registry->copied_widget.target();
    return copied && copied != this && copied->get_type_id() == get_type_id();
}

bool kvn_widget::paste() {
    if (!can_paste()) return false;
    // can_paste() has already established that the registry and the copied widget exist. Going
    // through the virtual setValue() lets a derived widget react as to any other change.
    setValue(kvn_app_context::current().registry()->copied_widget->get_value());
    return true;
}

bool kvn_widget::copy() { return true; }

bool kvn_widget::cut() { return true; }

bool kvn_widget::dropped_on(const kvn_wptr<kvn_widget>& /*onto*/, std::uint32_t /*value*/) { return false; }

// ---- drawing -----------------------------------------------------------

void kvn_widget::draw() {
    refresh_projection_snapshot();
    // The matrix is read at the time of the call, so the caller must have applied the widget's
    // transforms before draw().
    const kvn_mat4 modelview = get_matrix_copy(GL_MODELVIEW_MATRIX);
    const auto first = project_to_window(modelview, bbox.x1, bbox.y1, 0.0);
    const auto second = project_to_window(modelview, bbox.x2, bbox.y2, 0.0);
    screen_rect = kvn_rect(static_cast<float>(first[0]), static_cast<float>(first[1]), static_cast<float>(second[0]),
                           static_cast<float>(second[1]));
    t_screen_rect_entry entry{screen_rect, first[2], id};
    // Only the recorded entry is clipped, so parts hidden by the scissor are not in the hit-test
    // list; screen_rect keeps the full box.
    if (is_scissor_enabled()) entry.rect = screen_rect.intersection(get_scissor_corners());
    add_screen_rect(entry);
    // A current colour of transparent black records the box without filling it, which gives an
    // invisible but hittable widget.
    if (!is_transparent_black(get_current_color())) bbox.draw_filled();
}

void kvn_widget::draw_outline() { bbox.draw_outline(); }

void kvn_widget::draw_drag_preview() {
    // Skipped while an ImGui payload is being dragged, which has its own preview, and while an
    // edge is being dragged.
    if (ImGui::GetDragDropPayload() || is_edge_dragging()) return;
    const auto [x, y] = get_mouse_position();
    // The pivot (0.5, 0) places the window's top centre at this point: a pointer at (400, 300)
    // puts it at (400, 310).
    ImGui::SetNextWindowPos(ImVec2(static_cast<float>(x), static_cast<float>(y) + drag_preview_drop), ImGuiCond_Always,
                            ImVec2(0.5f, 0.0f));
    constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                       ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse |
                                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize;
    // ImGui requires End() whatever Begin() returns, so the result is not tested.
    ImGui::Begin("##WidgetDuringDrag663", nullptr, flags);
    ImGui::TextUnformatted(translate("Drag").utf8_str());
    ImGui::End();
}

void kvn_widget::draw_edge_strips(float pixel_width) {
    // Needs a screen_rect of non-zero size from an earlier draw(). A box 1 unit wide shown over
    // 200 pixels gives d = 0.005, so a 4 pixel strip is 0.02 units wide. Each strip stops one
    // pixel short of the corners.
    const float d = bbox.width() / screen_rect.width();    // units per pixel in x
    const float e = bbox.height() / screen_rect.height();  // and in y
    const float w = pixel_width;
    const kvn_rect& b = bbox;
    if (edge_strip_bits & 1) kvn_rect(b.x2 - w * d, b.y1 + e, b.x2, b.y2 - e).draw_filled();
    if (edge_strip_bits & 2) kvn_rect(b.x1 + d, b.y1, b.x2 - d, b.y1 + w * e).draw_filled();
    if (edge_strip_bits & 4) kvn_rect(b.x1, b.y1 + e, b.x1 + w * d, b.y2 - e).draw_filled();
    if (edge_strip_bits & 8) kvn_rect(b.x1 + d, b.y2 - w * e, b.x2 - d, b.y2).draw_filled();
}

bool kvn_widget::draw_imgui() { return false; }

void kvn_widget::update() {
    // Runs first so that routes and conditions see this frame's value. In the frame where the fade
    // ends, current() returns the result and clears the kind, so the final value is still set
    // once.
    if (value_fade && value_fade->is_running()) setValue(static_cast<float>(value_fade->current()));
    update_routes_and_conditions();
    deliver_pending_drop();
}

// Replaces the current scissor rectangle without saving it; the caller has to restore it if it is
// needed again.
void kvn_widget::apply_scissor() {
    set_scissor_rect(screen_rect.x1, screen_rect.y1, screen_rect.width(), screen_rect.height());
    enable_scissor_test();
}

void kvn_widget::apply_scissor_clipped() {
    // Intersecting with the scissor rectangle already set keeps a nested widget from drawing
    // outside its surroundings.
    const kvn_rect clipped = screen_rect.intersection(get_scissor_corners());
    set_scissor_rect(clipped.x1, clipped.y1, clipped.width(), clipped.height());
    enable_scissor_test();
}

void kvn_widget::apply_pixel_scale(std::pair<double, double> size) {
    const auto [sx, sy] = get_modelview_scale_pixels();
    // The box now measures width * sx pixels: with width 2 and sx 50 that is 100, so a requested
    // 25 gives a factor of 0.25. Width and modelview scale must not be zero.
    const double fx = size.first < 0.0 ? 1.0 : size.first / (get_width() * sx);
    const double fy = size.second < 0.0 ? 1.0 : size.second / (get_height() * sy);
    scale_matrix(static_cast<float>(fx), static_cast<float>(fy), 1.0f);
}

// Keeps the x1, y1 corner and moves the other: x1 = 1, sx = 50 and 100 pixels give x2 = 3. It
// writes bbox directly, so overrides of set_x2() and set_y2() are not called.
void kvn_widget::set_size_in_pixels(std::pair<double, double> size) {
    const auto [sx, sy] = get_modelview_scale_pixels();
    bbox.x2 = static_cast<float>(bbox.x1 + size.first / sx);
    bbox.y2 = static_cast<float>(bbox.y1 + size.second / sy);
}

void kvn_widget::translate_in_pixels(std::pair<double, double> offset) {
    // The matrix translates in drawing units, so the pixel offset is divided by the current scale;
    // call this after any scaling that should count.
    const auto [sx, sy] = get_modelview_scale_pixels();
    translate_matrix(static_cast<float>(offset.first / sx), static_cast<float>(offset.second / sy), 0.0f);
}

// The leading :: selects the free function, which this member's name would otherwise hide.
void kvn_widget::apply_rect_transform(std::pair<double, double> position, std::pair<double, double> size,
                                      const kvn_rect& rect) {
    ::apply_rect_transform(position.first, position.second, size.first, size.second, rect);
}

// ---- hierarchy and names -----------------------------------------------

void kvn_widget::receive_notification(const t_widget_notification& /*notification*/) {}

void kvn_widget::set_target(const kvn_wptr<kvn_widget>& to, std::int32_t index) {
    target = to;
    target_index = index;
}

// A child named "Fader:3" is found as "fader". The argument itself is not cut, so one containing
// ":" matches nothing.
kvn_wptr<kvn_widget> kvn_widget::get_child(const wxString& child_name) const {
    if (!children) return {};
    for (const auto& child : *children) {
        // A child destroyed before its parent leaves an empty entry. Names
        // are compared without regard to letter case.
        if (child && child->get_name().BeforeFirst(':').IsSameAs(child_name, false)) return child;
    }
    return {};
}

// Empty entries are skipped, so a position in the result need not match the position in children.
std::vector<wxString> kvn_widget::get_child_names() const {
    std::vector<wxString> names;
    if (!children) return names;
    for (const auto& child : *children) {
        if (child) names.push_back(child->get_name().BeforeFirst(':'));
    }
    return names;
}

void kvn_widget::set_parent(const kvn_wptr<kvn_widget>& to) { parent = to; }

kvn_wptr<kvn_widget> kvn_widget::get_parent() const { return parent; }

// What is stored is the translated text, and get_child() compares against that. The kind comes
// from a pure virtual call, so this must not run from the base constructor.
void kvn_widget::set_name(const wxString& text) {
    name = keeps_untranslated_name(get_type_id()) ? text : translate(text);
}

wxString kvn_widget::get_name() const { return name; }

wxString kvn_widget::get_label() const { return name; }

void kvn_widget::set_label(const wxString& text) { set_name(text); }

wxString kvn_widget::get_display_name() const { return wxString::Format("%u", id); }

void kvn_widget::add_child(const wxString& child_name, kvn_widget* child) {
    // Both references are built before anything changes: either throws without a strong owner, and
    // then name, list and parent are still untouched. child must not be null, and adding the same
    // one twice lists it twice.
    kvn_wptr<kvn_widget> child_ref(child);
    const kvn_wptr<kvn_widget> self_ref = self();
    child->set_name(child_name);
    if (!children) children = std::make_unique<std::vector<kvn_wptr<kvn_widget>>>();
    children->push_back(std::move(child_ref));
    child->set_parent(self_ref);
}

// Without a registry the address is still stored, but no lookup table knows it.
void kvn_widget::set_address(const wxString& text) {
    address = text;
    if (auto* registry = kvn_app_context::current().registry()) registry->register_address(self(), text);
}

wxString kvn_widget::get_address_or_id() const {
    // The precision pads with zeros: id 42 gives "000042". An unregistered id converts to -1 and
    // gives "-000001".
    return has_address() ? address : wxString::Format("%.6d", static_cast<int>(id));
}

// ---- undo --------------------------------------------------------------

void kvn_widget::undo() {}

void kvn_widget::redo() {}
