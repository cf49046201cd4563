/*
 * Keeps one integer within a range and lets the user change it by drag, wheel, keys, step buttons,
 * ImGui or a settings dialog. Most paths store a new number and end in refresh, which clamps it,
 * rebuilds the shown text and notifies the target, with a kind that tells a running drag from a
 * finished change. setValue is the exception and only stores. The text in pool_text decides
 * whether the control holds a pool: if so, dragging and the step buttons leave the number alone,
 * and a new number comes from the dialog's answer.
 */
#include "widgetkinds/sliders/kvn_intcontrol.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_desktop_settings.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/math/kvn_timecode.h"
#include "foundation/text/kvn_number_text.h"
#include "imgui/values/kvn_imgui_edit_scalar.h"
#include "widgetkinds/buttons/kvn_addbutton.h"
#include "widgetkinds/buttons/kvn_subtractbutton.h"
#include "widgetkinds/sliders/kvn_parse_number_list.h"
#include "widgetkinds/sliders/kvn_show_intcontrol_settings.h"
#include "widgets/events/kvn_exclusive_focus.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/kvn_app_context.h"

namespace {

// Six control heights of drag cover the drag range.
constexpr double intcontrol_drag_heights = 6.0;
// With step 1 a full drag covers 50, unless the range is smaller.
constexpr std::int64_t intcontrol_drag_steps = 50;
const wxString intcontrol_disabled_caption = "---";

// A number as an int, saturated at the int's limits; NaN counts as 0.
std::int32_t intcontrol_saturate(double n) {
    // NaN would pass through std::clamp, and casting it to an int is undefined.
    if (std::isnan(n)) return 0;
    const double low = std::numeric_limits<std::int32_t>::min();
    const double high = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(n, low, high));
}

// The caption as literal text in a printf format.
wxString intcontrol_format_literal(const wxString& text) {
    wxString escaped = text;
    escaped.Replace("%", "%%");
    return escaped;
}

}  // namespace

kvn_intcontrol::kvn_intcontrol(int type)
    : plus_button(std::make_unique<kvn_addbutton>()),
      minus_button(std::make_unique<kvn_subtractbutton>()),
      pool_allowed(type == type_pool),
      time_value(type == type_time) {
    bbox.x2 = 6.0f;
    refresh(kind_changed);
    // The buttons report back to this control; the index comes back as the notification's id and
    // tells up from down.
    plus_button->set_target(self(), step_up_index);
    minus_button->set_target(self(), step_down_index);
}

kvn_intcontrol::~kvn_intcontrol() {
    // Hovering may have given this object the mouse and key focus, so both are released before its
    // members go.
    mouse_receiver::release();
    key_receiver::release();
}

// Takes 64 bits so that wider numbers are compared before they are narrowed. With the range 0 to
// 100, 150 gives 100 and -5 gives 0.
std::int32_t kvn_intcontrol::clamp(std::int64_t n) const {
    if (n > maximum) return maximum;
    if (n < minimum) return minimum;
    return static_cast<std::int32_t>(n);
}

float kvn_intcontrol::get_width() const {
    float width = bbox.width();
    // The buttons lie outside bbox, which covers the text part only.
    if (show_step_buttons) width += plus_button->get_width() + minus_button->get_width();
    return width;
}

void kvn_intcontrol::set_enabled(bool on) {
    kvn_textbutton::set_enabled(on);
    // The real caption stays in caption, so enabling the control again can restore it.
    display_caption = on ? caption : intcontrol_disabled_caption;
    refresh(kind_changed);
}

bool kvn_intcontrol::uses_pool() const {
    // A text that is just a signed number is no pool: "12" gives false, "1,2,3x4" gives true. A
    // time value has no pool at all.
    return !time_value && !pool_text.empty() && !kvn_number_text::is_signed_digits(std::string(pool_text.utf8_str()));
}

void kvn_intcontrol::refresh(float notification_kind) {
    // A disabled control shows its caption alone, and neither clamps its number nor notifies the
    // target.
    if (!enabled) {
        set_text(display_caption);
        return;
    }
    int_value = clamp(int_value);
    // Without a pool the text follows the number, so the settings dialog gets the current number
    // as its pool text.
    if (!uses_pool()) pool_text = wxString::Format("%ld", static_cast<long>(int_value));
    // With the label "7", the caption "Count" gives "Count 7", while the pool "7,9" gives "7
    // (7,9)" without the caption.
    set_text(uses_pool() ? get_label() + " (" + pool_text + ")" : display_caption + " " + get_label());
    if (!target) return;
    target->receive_notification(
        t_widget_notification{static_cast<float>(target_index), 0.0f, 0.0f, notification_kind});
}

wxString kvn_intcontrol::get_label() const {
    return format_timecode(kvn_app_context::current().config(), int_value, display_format);
}

void kvn_intcontrol::set_label(const wxString& text) {
    // Reads the text with the same parser family that get_label writes with, then limits the
    // result to the range.
    int_value = clamp(parse_timecode(kvn_app_context::current().config(), text));
    refresh(kind_changed);
}

void kvn_intcontrol::set_value(int n) {
    int_value = clamp(n);
    refresh(kind_changed);
}

void kvn_intcontrol::set_value_from(const kvn_io_event& event) {
    // Cuts the fraction off (2.9 gives 2), unlike setValue, which rounds.
    int_value = clamp(intcontrol_saturate(std::trunc(event.raw_value)));
    refresh(kind_changed);
    // Calls the base version on purpose of the result: this class's own setValue would replace the
    // number just stored.
    kvn_widget::setValue(event.value);
}

// Stores the rounded number without refresh, so the shown text and the target do not follow until
// the next refresh.
void kvn_intcontrol::setValue(float x) {
    const float nearest = std::isnan(x) ? 0.0f : std::round(x);
    if (nearest > static_cast<float>(maximum)) {
        int_value = maximum;
    } else if (nearest < static_cast<float>(minimum)) {
        int_value = minimum;
    } else {
        // The float of a maximum of 2147483647 is 2147483648; a value equal to it gets past the
        // test above and is saturated here.
        int_value = intcontrol_saturate(nearest);
    }
}

void kvn_intcontrol::set_range(int minimum_value, int maximum_value, int step_value) {
    minimum = minimum_value;
    maximum = maximum_value;
    step = step_value;
    const std::int32_t before = int_value;
    int_value = clamp(int_value);
    // The target hears of a new range only if the number had to move: 80 becomes 50 when the range
    // shrinks to 0 to 50.
    if (int_value != before) refresh(kind_changed);
}

void kvn_intcontrol::set_caption(const wxString& text) {
    caption = text;
    display_caption = caption;
    refresh(kind_changed);
}

void kvn_intcontrol::set_step_labels() {
    plus_button->set_text("+");
    minus_button->set_text("-");
}

void kvn_intcontrol::step_number(bool up) {
    // Added in 64 bits, so a step at the int's limits cannot overflow. The control's own range is
    // applied later by refresh.
    const std::int64_t stepped = static_cast<std::int64_t>(int_value) + (up ? step : -static_cast<std::int64_t>(step));
    int_value = intcontrol_saturate(static_cast<double>(stepped));
}

void kvn_intcontrol::add_step(bool up) {
    step_number(up);
    refresh(kind_changed);
}

void kvn_intcontrol::set_focus(bool on) { set_exclusive_focus(*this, *this, on); }

void kvn_intcontrol::handle_mouseevent(const t_widget_mouse_event& event) {
    kvn_textbutton::handle_mouseevent(event);
    switch (event.kind) {
        // Hovering takes the focus, so wheel and key events come here without a click.
        case kvn_mouse_kind::hover: set_focus(true); break;
        case kvn_mouse_kind::leave: set_focus(false); break;
        case kvn_mouse_kind::press:
            // Drags are measured from this number and position, not from the previous drag event,
            // so rounding does not add up.
            int_value_at_press = int_value;
            press_y = event.y;
            break;
        case kvn_mouse_kind::drag:
            if (!uses_pool()) drag_to(event.y);
            break;
        case kvn_mouse_kind::release:
            // Closes a drag: the drag itself sent kind_dragging, and this sends the final
            // kind_changed.
            if (!uses_pool()) refresh(kind_changed);
            break;
        case kvn_mouse_kind::double_click: show_settings_dialog(); break;
        default: break;
    }
}

void kvn_intcontrol::drag_to(std::int32_t y) {
    // Example: range 0 to 100, step 5, height 10, pressed at 20, moved by 31. The span is min(250,
    // 100) = 100, the share 31 / 60, n becomes 71 and the grid makes it 70.
    const std::int64_t span =
        std::min(static_cast<std::int64_t>(step) * intcontrol_drag_steps, static_cast<std::int64_t>(maximum) - minimum);
    double share = static_cast<double>(y - press_y) / (screen_rect.height() * intcontrol_drag_heights);
    // Not drawn yet: no height to measure the drag by.
    if (std::isnan(share)) share = 0.0;
    // Moving beyond six heights changes the number by no more than one span.
    share = std::clamp(share, -1.0, 1.0);
    const double n = std::trunc(share * static_cast<double>(span) + int_value_at_press);
    // A step of 0 or less has no grid: whole numbers then.
    const double grid = step > 0 ? step : 1.0;
    // The grid counts from 0, not from minimum, and floor rounds downwards: -3 on a grid of 5
    // gives -5. refresh then applies the range.
    int_value = intcontrol_saturate(std::floor(n / grid) * grid);
    refresh(kind_dragging);
}

void kvn_intcontrol::receive_notification(const t_widget_notification& notification) {
    const int id = static_cast<int>(notification.id);
    if (notification.kind == static_cast<float>(kvn_mouse_kind::release)) {
        if (id != step_up_index && id != step_down_index) return;
        // With a pool the number stays, but the target is still notified.
        if (!uses_pool()) step_number(id == step_up_index);
        refresh(kind_changed);
    } else if (notification.kind == static_cast<float>(kvn_mouse_kind::double_click)) {
        // The second click of a double click steps once more.
        t_widget_notification again = notification;
        again.kind = static_cast<float>(kvn_mouse_kind::release);
        // The copy now has the release kind, so this call goes one level deep.
        receive_notification(again);
    }
}

t_eventreceiver_event_result kvn_intcontrol::handle_event(wxMouseEvent event) {
    const int rotation = event.GetWheelRotation();
    // The comparison flips the direction when the setting reverses the wheel; a rotation of 0 is
    // consumed without a step.
    if (rotation != 0) add_step((rotation > 0) != is_mousewheel_reversed(kvn_app_context::current().config()));
    return t_eventreceiver_event_result::event_consumed;
}

t_eventreceiver_event_result kvn_intcontrol::handle_event(kvn_wxkeyevent event) { return handle_key_event(event); }

t_eventreceiver_event_result kvn_intcontrol::handle_key_event(const kvn_wxkeyevent& event) {
    // The other kinds of key event are consumed without a step.
    if (event.key_kind == kvn_wxkeyevent::character) {
        switch (event.GetKeyCode()) {
            case WXK_LEFT:
            case WXK_UP: add_step(true); break;
            case WXK_RIGHT:
            case WXK_DOWN: add_step(false); break;
            default: break;
        }
    }
    return t_eventreceiver_event_result::event_consumed;
}

void kvn_intcontrol::draw() {
    // Read before the base class draws, and set again before each button, so both start from the
    // same colour whatever was drawn in between.
    const kvn_color colour = get_current_color();
    kvn_textbutton::draw();
    if (!show_step_buttons) return;
    matrix_mode_modelview();
    push_matrix();
    translate_matrix(bbox.width(), 0.0f, 0.0f);
    set_color(colour);
    plus_button->draw();
    translate_matrix(plus_button->get_width(), 0.0f, 0.0f);
    set_color(colour);
    minus_button->draw();
    // Selected again so that the pop meets the stack pushed above, even if a button's drawing
    // changed the matrix mode.
    matrix_mode_modelview();
    pop_matrix();
}

void kvn_intcontrol::set_from_imgui(int edited) {
    set_value_from(kvn_io_event{0.0f, static_cast<float>(edited), 0, 0});
}

bool kvn_intcontrol::draw_imgui() {
    // ImGui edits a copy; with a pool the edit is dropped and the number stays.
    int v = int_value;
    const wxString format = intcontrol_format_literal(display_caption) + " %d";
    if (kvn_imgui_drag_int(("##" + display_caption).utf8_str(), &v, static_cast<float>(step), minimum, maximum,
                           format.utf8_str(), ImGuiSliderFlags_None) &&
        !uses_pool())
        set_from_imgui(v);
    // Refers to the item drawn last, so it must directly follow the drag field. It is true once,
    // when an edit ends.
    bool result = ImGui::IsItemDeactivatedAfterEdit();
    if (show_step_buttons) {
        ImGui::SameLine(0.0f, 0.0f);
        ImGui::PushItemWidth(1.0f);
        // Read again, because the drag field may just have changed the number.
        int w = int_value;
        // The "##ff" prefix gives this field an ImGui id of its own. Its edits count as finished
        // at once, so result is set without waiting for the end.
        if (ImGui::InputInt(("##ff" + display_caption).utf8_str(), &w, 1, 100, ImGuiInputTextFlags_None) &&
            !uses_pool()) {
            set_from_imgui(w);
            result = true;
        }
        ImGui::PopItemWidth();
    }
    return result;
}

void kvn_intcontrol::show_settings_dialog() {
    kvn_intcontrol_settings settings;
    settings.minimum = minimum;
    settings.maximum = maximum;
    settings.value = int_value;
    settings.display_format = display_format;
    settings.time_value = time_value;
    settings.pool_allowed = pool_allowed;
    settings.uses_pool = uses_pool();
    settings.label = get_label();
    settings.pool_text = pool_text;
    const std::optional<kvn_intcontrol_settings_answer> answer = kvn_show_intcontrol_settings(settings);
    // Without an answer the control stays as it was.
    if (!answer) return;
    if (answer->pool_selected) {
        pool_text = answer->text;
        // The number comes from the pool text. If that text is a plain number, refresh treats the
        // control as having no pool.
        int_value = clamp(parse_number_list(answer->text));
        refresh(kind_changed);
        return;
    }
    // Set before set_label, whose refresh already writes the label in this format.
    display_format = answer->display_format;
    set_label(answer->text);
    // Drops a former pool; the second refresh then shows the caption and number again and refills
    // pool_text from the number.
    pool_text.clear();
    refresh(kind_changed);
}
