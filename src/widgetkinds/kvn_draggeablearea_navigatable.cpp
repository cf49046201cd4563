/*
 * Adds a view that can be zoomed and panned, and an ImGui side dialog, to the drag area. Hovering
 * claims exclusive mouse and key delivery and leaving gives it up; in between, events also arrive
 * through the two handle_event methods. While panning is set, mouse events move the navigator's
 * view instead of stretching the rectangle, and apply_view folds that view into a caller's matrix.
 * Dialog and splitter take their size from the screen rectangle and from one width share common to
 * all areas, so the area has to be drawn first.
 */
#include "widgetkinds/kvn_draggeablearea_navigatable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include <imgui.h>
#include <wx/intl.h>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings_paths.h"
#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/desktop/kvn_main_frame.h"
#include "foundation/system/kvn_shell_state.h"
#include "imgui/backend/kvn_imgui_viewport.h"
#include "imgui/docking/middle_splitter_separator_helper.h"
#include "imgui/items/kvn_imgui_text_lines.h"
#include "widgets/events/kvn_modifier_keys.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/kvn_app_context.h"

namespace {

// Neither the dialog nor the rest of the area gets narrower (pixels).
constexpr float navigatable_splitter_minimum_side = 150.0f;
// Areas up to this many pixels (times the DPI scale) high draw no dialog.
constexpr float navigatable_least_dialog_height = 100.0f;
constexpr float navigatable_margin_pixels = 10.0f;
// Edge flag of a widget whose y1 edge can be dragged.
constexpr std::uint32_t navigatable_movable_y1 = 0x8;

float navigatable_clamped_fraction(float fraction) {
    // std::clamp would let NaN through, since its comparisons with NaN are false, so NaN is
    // replaced by the default first. Other values are limited: -0.2 gives 0 and 1.7 gives 1.
    if (std::isnan(fraction)) return kvn_draggeablearea_navigatable::default_dialog_width_fraction;
    return std::clamp(fraction, 0.0f, 1.0f);
}

// One share for every navigable area.
float& navigatable_shared_fraction() {
    // Moving the splitter of one area resizes the dialogs of the others too. write_settings does
    // not store this share.
    static float fraction = kvn_draggeablearea_navigatable::default_dialog_width_fraction;
    return fraction;
}

std::string navigatable_section(const wxString& area_name) {
    return kvn_settings::navigable_area_section(area_name.utf8_string());
}

// Navigable areas are made from a file (skins, show parts): the settings
// come from the context's store.
bool navigatable_read_bool(const std::string& section, const kvn_settings::setting_key<bool>& setting) {
    return kvn_app_context::current().config().get_bool(section, setting.key, setting.fallback);
}

std::string navigatable_label(const wxString& text, int id) {
    // ImGui does not display what follows "##" but includes it in the widget's ID, so two controls
    // with the same text stay distinct through their numbers.
    return (wxGetTranslation(text) + wxString::Format("##%d", id)).utf8_string();
}

// The scale multiplies column 0 of m by x and column 1 by y (column 2 by 1).
void navigatable_scale(kvn_mat4& m, double x, double y) {
    for (std::size_t row = 0; row < 4; ++row) {
        m[row] = static_cast<float>(m[row] * x);
        m[4 + row] = static_cast<float>(m[4 + row] * y);
    }
}

// The translation adds column 0 times x and column 1 times y to column 3.
void navigatable_translate(kvn_mat4& m, double x, double y) {
    // The offset is counted in units of the columns as they are now, so a scale applied earlier
    // also scales the translation. apply_view relies on this.
    for (std::size_t row = 0; row < 4; ++row) {
        m[12 + row] = static_cast<float>(m[12 + row] + m[row] * x + m[4 + row] * y);
    }
}

}  // namespace

kvn_draggeablearea_navigatable::kvn_draggeablearea_navigatable(const wxString& name)
    : splitter(name + "splitter", navigatable_splitter_minimum_side), area_name(name) {
    // Runs in the body because it needs area_name for the section and writes into the navigator
    // member.
    read_settings();
}

// Toggles reach the settings only here, so the application context must still exist when an area
// is destroyed.
kvn_draggeablearea_navigatable::~kvn_draggeablearea_navigatable() { write_settings(); }

void kvn_draggeablearea_navigatable::read_settings() {
    const std::string section = navigatable_section(area_name);
    show_navigator = navigatable_read_bool(section, kvn_settings::navigable_area_show_navigator);
    hide_dialog = navigatable_read_bool(section, kvn_settings::navigable_area_hide_dialog);
    navigator.undo_enabled = navigatable_read_bool(section, kvn_settings::navigable_area_enable_undo);
}

void kvn_draggeablearea_navigatable::write_settings() const {
    // Stores the two flags that the dialog and the Tab key can change. The undo flag is read from
    // the same section but not written back.
    const std::string section = navigatable_section(area_name);
    kvn_config& cfg = kvn_app_context::current().config();
    cfg.set_bool(section, kvn_settings::navigable_area_show_navigator.key, show_navigator);
    cfg.set_bool(section, kvn_settings::navigable_area_hide_dialog.key, hide_dialog);
}

float kvn_draggeablearea_navigatable::dialog_width_fraction() {
    return navigatable_clamped_fraction(navigatable_shared_fraction());
}

void kvn_draggeablearea_navigatable::set_dialog_width_fraction(float fraction) {
    navigatable_shared_fraction() = navigatable_clamped_fraction(fraction);
}

// ---- mouse and keys ----------------------------------------------------

bool kvn_draggeablearea_navigatable::is_other_widget(const kvn_wptr<kvn_widget>& other) const {
    // A pan drag keeps the area hovered wherever the pointer goes.
    if (panning && ImGui::GetCurrentContext() && ImGui::IsMouseDragging(ImGuiMouseButton_Left)) return false;
    return kvn_draggeablearea::is_other_widget(other);
}

void kvn_draggeablearea_navigatable::handle_mouseevent(const t_widget_mouse_event& event) {
    // The base handling is skipped entirely while panning. The flag is tested before the switch
    // below can change it, so a hover event that turns panning on is still handled as a normal
    // one.
    if (panning) {
        // The content follows the pointer; no rubber band, no notification.
        navigator.drag_view(event, navigator.get_zoom(), screen_rect, -1.0f, -1.0f);
    } else {
        kvn_draggeablearea::handle_mouseevent(event);
    }
    switch (event.kind) {
        case kvn_mouse_kind::hover:
            take_exclusive_delivery();
            // set_pan_mode also replaces the frame's cursor, so it is left alone while an edge is
            // being dragged. Polling Alt on hover catches a key that was pressed before the
            // pointer came in.
            if (!is_edge_dragging()) set_pan_mode(kvn_is_alt_down());
            break;
        case kvn_mouse_kind::double_click: navigator.reset_view(); break;
        case kvn_mouse_kind::leave:
            give_up_exclusive_delivery();
            // Delivery is given up on every leave, but panning and its cursor end only when the
            // hover time reads 0.
            if (get_hover_time() == 0) set_pan_mode(false);
            break;
        default: break;
    }
}

void kvn_draggeablearea_navigatable::take_exclusive_delivery() {
    mouse_receiver::grab();
    key_receiver::grab();
}

void kvn_draggeablearea_navigatable::give_up_exclusive_delivery() {
    mouse_receiver::release();
    key_receiver::release();
}

void kvn_draggeablearea_navigatable::set_pan_mode(bool on) {
    panning = on;
    if (!on) {
        set_main_frame_cursor(*wxSTANDARD_CURSOR, false);
        return;
    }
    // The hand cursor is created on the first pan and kept for later ones.
    if (!hand_cursor.IsOk()) hand_cursor = wxCursor(wxCURSOR_HAND);
    set_main_frame_cursor(hand_cursor, false);
}

t_eventreceiver_event_result kvn_draggeablearea_navigatable::handle_event(wxMouseEvent event) {
    return navigator.handle_event(event);
}

t_eventreceiver_event_result kvn_draggeablearea_navigatable::handle_event(kvn_wxkeyevent event) {
    // The callback sees each key event first, character events included. When it returns false the
    // event counts as consumed and the keys below do nothing; without a callback they work as
    // usual.
    if (key_callback && !key_callback(event)) return t_eventreceiver_event_result::event_consumed;
    // A Tab character event carries the same code as WXK_TAB, so without this test it would be
    // consumed below.
    if (event.key_kind == kvn_wxkeyevent::character) return t_eventreceiver_event_result::event_not_consumed;
    switch (event.GetKeyCode()) {
        case WXK_TAB:
            // Toggles on key down only, yet the matching key up is consumed as well, so nobody
            // else receives half a key press.
            if (event.key_kind == kvn_wxkeyevent::key_down) show_navigator = !show_navigator;
            return t_eventreceiver_event_result::event_consumed;
        case WXK_ALT:
            // Any Alt event other than key down ends panning.
            set_pan_mode(event.key_kind == kvn_wxkeyevent::key_down);
            return t_eventreceiver_event_result::event_consumed;
        default: return t_eventreceiver_event_result::event_not_consumed;
    }
}

// ---- view ----------------------------------------------------------------

void kvn_draggeablearea_navigatable::apply_view(kvn_mat4& m) const {
    const double w = bbox.width();
    const double h = bbox.height();
    // Nothing to normalise by.
    if (w == 0.0 || h == 0.0) return;
    const double zoom = navigator.get_zoom();
    // Points pass through these steps in reverse: x * zoom / w, plus the offset, times w, which is
    // x * zoom + offset * w. Offsets are therefore fractions of the bounding box. With w = 200,
    // zoom 2 and offset 0.1, x = 50 lands at 100 + 20 = 120. Changing the order would change the
    // unit of the offset.
    navigatable_scale(m, w, h);
    navigatable_translate(m, navigator.get_offset_x(), navigator.get_offset_y());
    navigatable_scale(m, zoom / w, zoom / h);
}

void kvn_draggeablearea_navigatable::zoom_by(float f) { navigator.zoom_by(f); }

// ---- dialog and splitter -------------------------------------------------

bool kvn_draggeablearea_navigatable::is_tall_enough() const { return screen_rect.height() > tall_enough_height(); }

// At a DPI scale of 1.5 the limit is 150 pixels. The comparison is strict, so an area exactly 150
// high gets neither dialog nor splitter.
float kvn_draggeablearea_navigatable::tall_enough_height() { return navigatable_least_dialog_height * get_dpi_scale(); }

float kvn_draggeablearea_navigatable::dialog_width() const {
    return hide_dialog ? 0.0f : screen_rect.width() * dialog_width_fraction();
}

float kvn_draggeablearea_navigatable::margin() { return navigatable_margin_pixels * get_dpi_scale(); }

float kvn_draggeablearea_navigatable::dialog_height() const {
    const float height = screen_rect.height();
    // With a movable lower edge the dialog stops short of it, leaving a strip of the area
    // uncovered there. At a DPI scale of 1.5 a 400 pixel area gets a dialog of 385.
    return (edge_flags & navigatable_movable_y1) ? height - margin() : height;
}

void kvn_draggeablearea_navigatable::draw_area_rect(bool show) {
    // The base drawing comes first because it updates the screen rectangle that the height test
    // and the dialog use.
    kvn_draggeablearea::draw_area_rect(show);
    if (is_tall_enough()) draw_dialog();
}

void kvn_draggeablearea_navigatable::draw_dialog() {
    const float width = screen_rect.width() * dialog_width_fraction() - 1.0f;
    const float height = dialog_height();
    const ImVec2 origin = imgui_window_pos();
    // Screen rectangles have y up and ImGui has y down, so the dialog's top comes from y2: on a
    // canvas 800 high, y2 = 700 gives 100 before the window origin is added.
    const ImVec2 position(screen_rect.x1 + origin.x,
                          static_cast<float>(kvn_shell::canvas_height()) - screen_rect.y2 + origin.y);
    // Equal minimum and maximum pin the size despite the auto-resize flag. A hidden dialog gets no
    // constraint and shrinks to its one row of controls.
    if (!hide_dialog) ImGui::SetNextWindowSizeConstraints(ImVec2(width, height), ImVec2(width, height));
    ImGui::PushStyleColor(ImGuiCol_WindowBg,
                          ImVec4(dialog_background_grey, dialog_background_grey, dialog_background_grey, 1.0f));
    ImGui::SetNextWindowPos(position, ImGuiCond_Always);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                                   (hide_dialog ? ImGuiWindowFlags_NoScrollbar : ImGuiWindowFlags_NoResize);
    // ImGui identifies windows by name, so areas shown together need different names.
    const std::string window_name = area_name.utf8_string();
    if (ImGui::Begin(window_name.c_str(), nullptr, flags)) draw_dialog_controls();
    // ImGui requires End after Begin even when Begin returned false.
    ImGui::End();
    ImGui::PopStyleColor();
}

void kvn_draggeablearea_navigatable::draw_dialog_controls() {
    // This button is drawn in both states, so a hidden dialog can be opened again. The flag takes
    // effect below in the same frame, but the window's constraints and flags were already chosen
    // and follow in the next one.
    if (ImGui::Button(navigatable_label(area_name, 242).c_str())) hide_dialog = !hide_dialog;
    ImGui::SameLine();
    kvn_imgui_help_marker(wxGetTranslation("Alt: Pan\nDoubleclick: Reset\nMousewheel: Zoom\nTab: toggle navigator")
                              .utf8_string()
                              .c_str());
    if (hide_dialog) return;
    if (ImGui::CollapsingHeader(wxGetTranslation("Navigation").utf8_string().c_str())) {
        if (ImGui::SmallButton(navigatable_label("Reset", 253).c_str())) navigator.reset_view();
        ImGui::SameLine();
        ImGui::Checkbox(navigatable_label("Navigator", 258).c_str(), &show_navigator);
    }
    if (content_callback) content_callback();
}

void kvn_draggeablearea_navigatable::draw_splitter() {
    // The same height test as for the dialog, so no separator appears without a dialog beside it.
    if (!is_tall_enough() || hide_dialog) return;
    kvn_rect rect = get_screen_rect_flipped();
    rect_to_imgui_screen(rect.x1, rect.y1, rect.x2, rect.y2);
    // Flipped, the y1 edge is at the bottom.
    if (edge_flags & navigatable_movable_y1) rect.y2 -= margin();
    float fraction = dialog_width_fraction();
    middle_splitter_separator_helper(splitter, fraction, rect);
    // The helper worked on a local value; the setter limits the result to 0..1 before all areas
    // share it.
    set_dialog_width_fraction(fraction);
}
