/*
 * Shows one entry of a text list on a main button and, while open, a stack of row buttons that
 * form a window onto the list. scroll_offset is the entry in the first row; refresh_rows fills the
 * rows from it, and select_entry sets it together with the selection. The open combo grabs mouse
 * and keys, which arrive in handle_event, while a click on a row comes through
 * receive_notification. Call set_visible_rows after set_choices, as it decides from the number of
 * entries whether the list scrolls. select_entry is silent; paths that count as a choice call
 * notify themselves.
 */
#include "widgetkinds/kvn_combo.h"

#include <GL/glew.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "control/kvn_osc_received_message.h"
#include "control/kvn_osc_reply.h"
#include "control/kvn_osc_reply_cut.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_desktop_settings.h"
#include "foundation/gl/kvn_gl_capability_guard.h"
#include "foundation/gl/kvn_gl_dispatch.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_matrix_scope.h"
#include "foundation/gl/kvn_gl_mouse.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/math/kvn_float_compare.h"
#include "foundation/xml/kvn_xml_values.h"
#include "imgui/items/kvn_imgui_combo_items.h"
#include "imgui/items/kvn_imgui_fitted_caption.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/events/kvn_io_event.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/kvn_app_context.h"

namespace {

const kvn_color combo_base_color{0.45f, 0.45f, 0.45f, 1.0f};
const kvn_color combo_arrow_color{0.05f, 0.05f, 0.05f, 1.0f};
const kvn_color combo_arrow_disabled_color{0.35f, 0.35f, 0.35f, 1.0f};
constexpr float combo_z_step = 1e-4f;

// Every live combo, for refresh_all.
std::set<kvn_combo*>& all_combos() {
    // A local static exists as soon as the first constructor asks for it, even for a combo built
    // during static initialisation.
    static std::set<kvn_combo*> combos;
    return combos;
}

// One typed text serves all combos; close_list empties it, so a search does not carry over to the
// next list.
wxString& combo_typeahead_text() {
    static wxString text;
    return text;
}

// 0 mouse, 1 keyboard: how the last open list was steered.
std::int32_t combo_last_input_was_keyboard = 0;

// With the base grey of 0.45 the rows alternate between 0.315 and 0.2925.
kvn_color combo_row_color(std::size_t row) {
    // The first, third, ... rows are the lighter ones.
    const float factor = row % 2 == 0 ? 0.7f : 0.65f;
    return {combo_base_color.r * factor, combo_base_color.g * factor, combo_base_color.b * factor, 1.0f};
}

}  // namespace

kvn_combo::kvn_combo() {
    reset();
    all_combos().insert(this);
    bbox.x2 = 8.0f;
    main_button.set_x2(7.0f);
    // row_count is 0 after reset, so no rows are made yet: the combo is a bare button until rows
    // are asked for.
    set_visible_rows(row_count);
    bbox.y2 = 1.0f;
    main_button.set_target(self(), main_button_index);
    match_cycle = 0;
}

kvn_combo::~kvn_combo() {
    drop_rows();
    // Otherwise refresh_all would call into a destroyed combo.
    all_combos().erase(this);
    mouse_receiver::release();
    key_receiver::release();
}

const wxString& kvn_combo::get_typeahead_text() { return combo_typeahead_text(); }

// Leaves the row widgets in place; set_visible_rows, which calls this when there is no list, drops
// them right after.
void kvn_combo::reset() {
    choices.reset();
    close_list();
    opens_upward = false;
    scrollable = false;
    scroll_offset = 0.0f;
    selection = 0;
    row_count = 0;
}

void kvn_combo::open_list() {
    chosen = false;
    open = true;
    // handle_mouseevent scrolls back to this when the list is closed without a choice. The
    // fraction is cut off: 2.6 comes back as 2.
    saved_offset = static_cast<std::int32_t>(scroll_offset);
    mouse_receiver::grab();
    key_receiver::grab();
}

// Neither changes the selection nor tells the target; that is left to the callers.
void kvn_combo::close_list() {
    open = false;
    mouse_receiver::release();
    key_receiver::release();
    combo_typeahead_text().clear();
}

void kvn_combo::notify(float notification_kind) const {
    if (!target) return;
    target->receive_notification(
        t_widget_notification{static_cast<float>(target_index), 0.0f, 0.0f, notification_kind});
}

// A null list takes the rows away too, and a list with entries starts at its first one. With an
// empty list the rows go blank while the button keeps its last text, as show_selection finds
// nothing valid to show.
void kvn_combo::set_choices(choice_list entries) {
    choices = std::move(entries);
    if (!choices) {
        set_visible_rows(0);
        return;
    }
    if (!choices->IsEmpty()) {
        scroll_offset = 0.0f;
        selection = 0;
        refresh_rows();
        show_selection();
    }
    show_selection();
    refresh_rows();
    // 1 is the top of the bar, since the offset is worked out from 1 minus its value.
    scrollbar.setValue(1.0f);
    scrollbar.set_page(static_cast<std::int32_t>(rows.size()), static_cast<std::int32_t>(choices->GetCount()));
}

// With a registry the rows are only queued for removal; without one they are destroyed on the
// spot. In both cases the combo forgets them at once.
void kvn_combo::drop_rows() {
    kvn_widgetregistry* registry = kvn_app_context::current().registry();
    while (!rows.empty()) {
        if (registry) {
            registry->queue_top_layer_removal(kvn_wptr<kvn_widget>(rows.back()));
        } else {
            rows.back().destroy_target();
        }
        rows.pop_back();
    }
}

void kvn_combo::set_visible_rows(std::int32_t n) {
    // reset sets row_count to 0, so it has to run before the new count is stored. n is a copy,
    // which lets callers pass row_count itself.
    if (!choices) reset();
    drop_rows();
    row_count = n;
    const auto entries = static_cast<std::int64_t>(entry_count());
    // 10 entries in 4 rows scroll, 3 entries in 4 rows do not.
    scrollable = !choices || (n != 0 && n < entries);
    for (std::int32_t i = 0; i < n; ++i) {
        auto* row = new kvn_textbutton();
        rows.emplace_back(row);
        // The index tells receive_notification which row was clicked.
        row->set_target(self(), first_row_index + i);
        row->set_x2(bbox.x2 - 1.0f);
    }
    if (scrollable && choices) scrollbar.set_page(row_count, static_cast<std::int32_t>(entries));
    if (choices) refresh_rows();
}

void kvn_combo::select_entry(std::int32_t index) {
    // Without a list, or with an index outside it, everything stays as it was; stepping past
    // either end of the list relies on this.
    if (!choices || index < 0 || static_cast<std::size_t>(index) >= choices->GetCount()) return;
    selection = index;
    // The selected entry becomes the first row. Near the end, follow_scroll_position pulls the
    // offset back at the next drawing of the list.
    scroll_offset = static_cast<float>(index);
    refresh_rows();
    show_selection();
}

void kvn_combo::set_selection(std::int32_t index) { select_entry(index); }

void kvn_combo::set_selection_by_text(const wxString& text) {
    if (!choices) return;
    // The comparison respects case, and of equal entries the first is taken.
    const int found = choices->Index(text, true);
    if (found != wxNOT_FOUND) set_selection(found);
}

void kvn_combo::refresh_rows() {
    const std::size_t entries = entry_count();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A combo whose row widgets the registry has already destroyed (its
        // owner goes) may still be asked to refresh by another combo's list.
        if (!rows[i]) continue;
        // The offset may be fractional: at 2.6, row 1 shows entry 3 (3.6 cut off). Rows past the
        // end become blank, which keeps them from being drawn or chosen.
        const auto shown = static_cast<std::size_t>(static_cast<float>(i) + scroll_offset);
        rows[i]->set_text(shown < entries ? (*choices)[shown] : wxString());
    }
    if (choices) scrollbar.setValue(entries == 0 ? 0.0f : 1.0f - scroll_offset / static_cast<float>(entries));
}

void kvn_combo::show_selection() {
    if (choices && selection >= 0 && static_cast<std::size_t>(selection) < choices->GetCount()) {
        main_button.set_text((*choices)[static_cast<std::size_t>(selection)]);
    }
}

// Combos may share one list, so a change to it concerns them all. Only rows and scrollbars are
// refreshed; button texts and selections stay.
void kvn_combo::refresh_all() {
    for (kvn_combo* combo : all_combos()) combo->refresh_rows();
}

void kvn_combo::follow_scroll_position() {
    const auto entries = static_cast<float>(entry_count());
    float offset = (1.0f - scrollbar.get_value()) * entries;
    // Stops the last page at the list's end: with 10 entries, 4 rows and the bar at 0.2 the offset
    // is 6 instead of 8, and refresh_rows moves the bar to 0.4. With more rows than entries there
    // is no such limit.
    if (row_count <= static_cast<std::int32_t>(entry_count())) {
        offset = std::min(entries - static_cast<float>(row_count), offset);
    }
    scroll_offset = offset;
    refresh_rows();
}

void kvn_combo::set_x2(float x) {
    bbox.x2 = x;
    main_button.set_x2(x - 1.0f);
    // The rows get their width when they are made, so a new width means making them again. The
    // unit the main button leaves free holds the arrow.
    set_visible_rows(row_count);
}

void kvn_combo::handle_mouseevent(const t_widget_mouse_event& event) {
    kvn_widget::handle_mouseevent(event);
    if (event.kind == kvn_mouse_kind::release) {
        // Forgets the rectangle of the last drawing, so a press is not tested against a place the
        // list no longer has.
        dropdown_rect = kvn_rect();
        if (!enabled) return;
        if (open) {
            // Scrolling without choosing is undone; after a choice the offset already belongs to
            // the new selection.
            if (!chosen) {
                scroll_offset = static_cast<float>(saved_offset);
                refresh_rows();
            }
            close_list();
        } else {
            open_list();
        }
    } else if (event.kind == kvn_mouse_kind::other_pressed && open) {
        // Before the list was drawn there is no rectangle to test against.
        if (dropdown_rect.width() <= 0.0f || dropdown_rect.height() <= 0.0f) return;
        const auto [x, y] = get_mouse_position_gl();
        // A press elsewhere closes the list only when it lies outside the combo and its rows,
        // since a press on a row also happens outside the combo itself.
        if (!dropdown_rect.contains(x, y)) close_list();
    }
}

void kvn_combo::receive_notification(const t_widget_notification& notification) {
    const auto index = static_cast<std::int32_t>(notification.id);
    const auto notification_kind = static_cast<std::int32_t>(notification.kind);
    // A click on the main button of an open list only closes it, and the target hears nothing.
    if (index == main_button_index && notification_kind == kvn_mouse_kind::release && open) {
        close_list();
        return;
    }
    std::int32_t row = -1;
    // While closed the main button stands for the first row, so its events reach the target as
    // that row's do.
    if (index == main_button_index) row = 0;
    if (index >= first_row_index && index <= first_row_index + static_cast<std::int32_t>(rows.size())) {
        row = index - first_row_index;
    }
    if (rows.empty() || row < 0 || static_cast<std::size_t>(row) >= rows.size()) return;
    if (rows[static_cast<std::size_t>(row)]->get_text().empty()) return;
    if (notification_kind == kvn_mouse_kind::release) {
        // With the offset at 3, a click on row 2 selects entry 5. A fractional offset is cut off
        // just as in refresh_rows, so the entry chosen is the one shown.
        scroll_offset += static_cast<float>(row);
        selection = static_cast<std::int32_t>(scroll_offset);
        show_selection();
        refresh_rows();
        chosen = true;
        close_list();
    }
    // Comes last, so that the target already sees the new selection. Other kinds than a release
    // are passed on without choosing anything.
    notify(static_cast<float>(notification_kind));
}

bool kvn_combo::any_part_hovered() {
    if (get_hover_time() != 0 || main_button.get_hover_time() != 0) return true;
    return std::any_of(rows.begin(), rows.end(),
                       [](const kvn_wptr<kvn_textbutton>& row) { return row->get_hover_time() != 0; });
}

t_eventreceiver_event_result kvn_combo::handle_event(wxMouseEvent event) {
    // Any mouse event, even without a turn of the wheel, makes the mouse the steering input;
    // draw_row_buttons marks rows accordingly.
    combo_last_input_was_keyboard = 0;
    const int rotation = event.GetWheelRotation();
    if (rotation == 0 || !any_part_hovered()) return t_eventreceiver_event_result::event_consumed;
    int step = rotation > 0 ? 1 : -1;
    if (is_mousewheel_reversed(kvn_app_context::current().config())) step = -step;
    // A scrolling list moves by one entry and keeps its selection: with 10 entries the bar goes
    // from 0.7 to 0.8, the offset at the next drawing from 3 to 2. A list shown whole moves the
    // selection instead.
    if (scrollable) {
        const auto entries = static_cast<float>(entry_count());
        if (entries > 0.0f) scrollbar.setValue(scrollbar.get_value() + static_cast<float>(step) / entries);
    } else {
        set_selection(selection - step);
    }
    return t_eventreceiver_event_result::event_consumed;
}

t_eventreceiver_event_result kvn_combo::handle_event(kvn_wxkeyevent event) {
    if (event.key_kind != kvn_wxkeyevent::character) return t_eventreceiver_event_result::event_consumed;
    combo_last_input_was_keyboard = 1;
    // The entry to fall back to when the typed text matches nothing.
    const std::int32_t before = selection;
    wxString& typed = combo_typeahead_text();
    switch (event.GetKeyCode()) {
        case WXK_BACK:
        case WXK_DELETE:
            if (!typed.empty()) typed.RemoveLast();
            break;
        // Tab steps to the next match of the same text; typing another character starts again at
        // the first match.
        case WXK_TAB: ++match_cycle; break;
        case WXK_RETURN:
            // The arrow keys and the search only move the selection; Return is what tells the
            // target.
            notify(kind_chosen);
            close_list();
            return t_eventreceiver_event_result::event_consumed;
        case WXK_LEFT:
        case WXK_DOWN: set_selection(before + 1); return t_eventreceiver_event_result::event_consumed;
        case WXK_UP:
        case WXK_RIGHT: set_selection(before - 1); return t_eventreceiver_event_result::event_consumed;
        default:
            typed += static_cast<wxChar>(event.GetUnicodeKey());
            match_cycle = 0;
            break;
    }
    search_typeahead(before);
    return t_eventreceiver_event_result::event_consumed;
}

void kvn_combo::search_typeahead(std::int32_t fallback) {
    const wxString& typed = combo_typeahead_text();
    // Selecting the fallback again also scrolls it back to the first row.
    if (typed.empty() || !choices) {
        set_selection(fallback);
        return;
    }
    // The entries are lowered, the typed text is not.
    std::vector<wxString> matches;
    for (const wxString& entry : *choices) {
        if (entry.Lower().Contains(typed)) matches.push_back(entry);
    }
    if (matches.empty()) {
        set_selection(fallback);
        return;
    }
    // Wraps around: with 3 matches, the third Tab sets the cycle to 3 and leads back to match 0.
    // The matches keep their original spelling, which the exact search by text needs.
    if (match_cycle > static_cast<std::int32_t>(matches.size()) - 1) match_cycle = 0;
    set_selection_by_text(matches[static_cast<std::size_t>(match_cycle)]);
}

void kvn_combo::draw_arrow() const {
    const float h = bbox.height();
    // The triangle points left, towards the button. A quarter turn anticlockwise points it down
    // for an open list, a clockwise one up.
    const GLfloat corners[6] = {0.3f * h, 0.3f * h, -0.3f * h, 0.0f, 0.3f * h, -0.3f * h};
    const gl_matrix_scope pushed;
    translate_matrix(bbox.width() - 0.5f * h, 0.5f * h, 0.0f);
    if (open) rotate_matrix(opens_upward ? -90.0f : 90.0f, 0.0f, 0.0f, 1.0f);
    set_color(enabled ? combo_arrow_color : combo_arrow_disabled_color);
    kvn_gl.VertexPointer(2, GL_FLOAT, 0, corners);
    // corners lives on the stack, so it has to be drawn before the function returns.
    kvn_gl.DrawArrays(GL_TRIANGLES, 0, 3);
}

void kvn_combo::draw() {
    const gl_matrix_scope pushed;
    // Body, arrow and button each lie one small step above the last, so they do not fight over the
    // same depth.
    translate_matrix(0.0f, 0.0f, combo_z_step);
    set_color(combo_base_color);
    kvn_widget::draw();
    translate_matrix(0.0f, 0.0f, combo_z_step);
    // With fewer than two rows there is nothing to drop down, hence no arrow.
    if (rows.size() >= 2) draw_arrow();
    translate_matrix(0.0f, 0.0f, combo_z_step);
    set_color(combo_base_color);
    main_button.set_enabled(enabled != 0);
    main_button.draw();
    if (choices && open && enabled && rows.size() != 1) draw_rows();
}

void kvn_combo::draw_rows() {
    follow_scroll_position();
    const gl_matrix_scope in_front;
    kvn_mat4 placed = get_matrix_copy(GL_MODELVIEW_MATRIX);
    // Element 14 is the z translation. Dropping it and moving to 0.999 puts the list in front,
    // whatever depth the combo was drawn at.
    placed[14] = 0.0f;
    load_matrix(placed);
    translate_matrix(0.0f, 0.0f, 0.999f);
    draw_row_buttons();
    if (scrollable) draw_scrollbar();
}

void kvn_combo::draw_row_buttons() {
    const gl_matrix_scope row_steps;
    // Grows by each row drawn below; handle_mouseevent uses it to tell a press inside the list
    // from one outside.
    dropdown_rect = screen_rect;
    // Four rows start at 4.1 and go down to 1.1, just above the combo. A list opening downwards
    // covers the combo with its first row.
    if (opens_upward) translate_matrix(0.0f, 0.1f + static_cast<float>(rows.size()), 0.0f);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        kvn_textbutton& row = *rows[i];
        if (row.get_text().empty()) continue;
        row.set_enabled(enabled != 0);
        row.set_press_feedback(combo_last_input_was_keyboard == 0);
        set_color(combo_base_color);
        set_color(combo_row_color(i));
        // Counted from 1: selection 5 at offset 3 marks the third row. A scrolling list shows the
        // mark only under keyboard control, and a fractional offset matches no row.
        const float marked_row = static_cast<float>(selection) + 1.0f - scroll_offset;
        if ((!scrollable || combo_last_input_was_keyboard) && float_equals(static_cast<float>(i + 1), marked_row)) {
            kvn_button::shift_current_color(0.2f);
        }
        if (!scrollable) row.set_x2(bbox.width());
        row.draw();
        dropdown_rect.unite(row.get_screen_rect());
        translate_matrix(0.0f, -1.0f, 0.0f);
    }
}

void kvn_combo::draw_scrollbar() {
    const gl_matrix_scope placed;
    const gl_capability_guard no_depth_test(GL_DEPTH_TEST, false);
    const auto shown_rows = static_cast<float>(rows.size());
    // One unit shorter than the rows, as the bar runs beside those beyond the combo's own line:
    // with 4 rows and y1 = 0 it covers -3 to 0 when the list opens downwards.
    scrollbar.set_bbox(kvn_rect(0.0f, 0.0f, 1.0f, shown_rows - 1.0f));
    if (opens_upward) {
        translate_matrix(bbox.x2, bbox.y2, 0.0f);
    } else {
        translate_matrix(bbox.x2, bbox.y1 - shown_rows + 1.0f, 0.0f);
    }
    scrollbar.draw();
}

// Converts the label only when it changed, not in each frame. The pointer holds until the next
// call with another label.
const char* kvn_combo::imgui_label_text(const wxString& label) {
    if (imgui_label_converted.empty() || label != imgui_label_source) {
        imgui_label_source = label;
        imgui_label_converted = label.utf8_string();
    }
    return imgui_label_converted.c_str();
}

bool kvn_combo::draw_imgui(const wxString& label) {
    // Each push here has its pop at the end of the function; an early return in between would
    // upset ImGui's stacks.
    if (!enabled) {
        ImGui::PushItemFlag(ImGuiItemFlags_Disabled, true);
        ImGui::PushStyleVar(ImGuiStyleVar_Alpha, ImGui::GetStyle().Alpha * 0.5f);
    }
    bool result = false;
    // A caption too long for the room beside the combo is shortened, with
    // the whole of it as its tooltip.
    const kvn_imgui_fitted_caption fitted{std::string(imgui_label_text(label))};
    if (rows.size() < 2) {
        // What follows ## is not shown but goes into ImGui's identity for the button, which keeps
        // combos with the same text apart.
        const wxString button_label = main_button.get_text() + "##" + label;
        result = ImGui::Button(button_label.utf8_str(), ImVec2(ImGui::CalcItemWidth(), 0.0f));
        if (fitted.shortened()) {
            fitted.draw_after_item();
        } else {
            ImGui::SameLine();
            ImGui::TextUnformatted(label.BeforeFirst('#').utf8_str());
        }
    } else {
        ImGui::PushItemFlag(ImGuiItemFlags_Disabled, entry_count() == 0);
        // The getter converts only the texts ImGui shows (the closed combo's
        // one), however long the list.
        wxArrayString none;
        wxArrayString* entries = choices ? choices.get() : &none;
        // ImGui writes to a copy; the choice then goes through set_value_from, so rows, button and
        // target all follow.
        int current = selection;
        if (ImGui::Combo(fitted.item_label(), &current, imgui_combo_item_getter, entries,
                         static_cast<int>(entries->GetCount()), -1)) {
            set_value_from(kvn_io_event{0.0f, static_cast<float>(current), 0, 0});
            result = true;
        }
        show_status_text();
        ImGui::PopItemFlag();
        fitted.draw_after_item();
    }
    if (!enabled) {
        ImGui::PopStyleVar();
        ImGui::PopItemFlag();
    }
    return result;
}

void kvn_combo::osc_append_reply(kvn_osc_reply& reply) {
    // Counts from 0 here, while osc_message takes numbers counted from 1.
    reply.append_int32(selection);
    // Room for the text: what is left after its own type tag, the count
    // with its tag and the shortest list ("..." with its tag).
    constexpr std::size_t rest_of_reply = 4 + 4 + 4 + 4 + 4;
    const wxString shown = main_button.get_text();
    reply.append_string(
        osc_reply_cut_text(shown.utf8_string(), osc_reply_room_left(reply.packet_size() + rest_of_reply)));
    reply.append_int32(static_cast<std::int32_t>(entry_count()));
    // An empty string stands in for the list, so the reply has the same four arguments either way.
    if (!choices) {
        reply.append_string(std::string());
        return;
    }
    std::vector<std::string> entries;
    entries.reserve(choices->GetCount());
    for (const wxString& entry : *choices) entries.push_back(entry.utf8_string());
    // The list's type tag may take four more bytes.
    reply.append_string(osc_reply_cut_list(entries, osc_reply_room_left(reply.packet_size() + 4)));
}

bool kvn_combo::osc_message(const kvn_osc_received_message& message, const std::string& id) {
    // With a non-empty id the first argument is skipped.
    std::size_t argument = id.empty() ? 0 : 1;
    const std::size_t count = message.argument_count();
    // "select" may be followed by a text or a number; the number is handled by the branch below.
    // An unknown text keeps the selection, but the target is still told.
    if (argument < count && message.type_tag(argument) == 's' && message.string_value(argument) == "select") {
        ++argument;
        if (argument < count && message.type_tag(argument) == 's') {
            set_selection_by_text(wxString::FromUTF8(message.string_value(argument)));
            notify(kind_chosen);
            return true;
        }
    }
    if (argument < count) {
        const char tag = message.type_tag(argument);
        if (tag == 'd' || tag == 'f' || tag == 'h' || tag == 'i') {
            // Number 3 selects entry 2. An index outside the list changes nothing, yet the
            // notification goes out.
            select_entry(static_cast<std::int32_t>(message.number_value(argument) - 1.0));
            notify(kind_chosen);
            return true;
        }
    }
    return kvn_widget::osc_message(message, id);
}

void kvn_combo::store_xml(TiXmlNode* parent) {
    auto element = std::make_unique<TiXmlElement>("Choice2");
    TiXmlElement* stored = element.get();
    const int value = selection;
    xml_put_int(stored, {"value", &value});
    kvn_widget::store_xml(stored);
    // The parent owns the element from here on.
    parent->LinkEndChild(element.release());
}

void kvn_combo::load_xml(const TiXmlElement* element, std::int32_t mode) {
    // The reader only reads; it takes the element by mutable reference.
    auto* readable = const_cast<TiXmlElement*>(element);
    // Two forms are read. With a positive "elements" the value is a fraction of that count: 8
    // elements and 0.375 give entry 3. Otherwise it is the index itself, as store_xml writes it.
    int elements = 0;
    xml_get_int(readable, {"elements", &elements});
    std::int32_t index = 0;
    if (elements > 0) {
        double fraction = 0.0;
        xml_get_double(readable, {"value", &fraction});
        index = static_cast<std::int32_t>(elements * fraction);
    } else {
        int value = 0;
        xml_get_int(readable, {"value", &value});
        index = value;
    }
    // The list has to be set before loading, or the index is refused. The target is not told.
    // element must not be null.
    select_entry(index);
    if (const TiXmlElement* inner = element->FirstChildElement("InnerWidget")) kvn_widget::load_xml(inner, mode);
}

// Entry 3 of 8 gives 0.375; an empty or absent list gives 0.
float kvn_combo::get_value() const {
    const std::size_t entries = entry_count();
    return entries == 0 ? 0.0f : static_cast<float>(selection) / static_cast<float>(entries);
}

void kvn_combo::setValue(float value) {
    // Below 1 the value is a fraction of the visible rows: 0.5 with 4 rows gives entry 2. From 1
    // upwards it is a row number counted from 1 and limited to the rows, so 3 gives entry 2.
    const auto n = static_cast<float>(row_count);
    float index = 0.0f;
    if (value < 0.0f) {
        index = 0.0f;
    } else if (value < 1.0f) {
        index = std::round(n * value);
    } else {
        index = std::min(value, n) - 1.0f;
    }
    set_value_from(kvn_io_event{index, index, 0, 0});
}

void kvn_combo::set_value_from(const kvn_io_event& event) {
    // raw_value carries the index. The value kept by the base class is limited to 0..1, so an
    // index passed there by setValue ends as 0 or 1.
    select_entry(static_cast<std::int32_t>(event.raw_value));
    kvn_widget::setValue(std::clamp(event.value, 0.0f, 1.0f));
    notify(kind_chosen);
}
