/*
 * Turns key, wheel and pointer events into edits of a short text, and that text into values of a
 * linked widget. handle_character splits the text at the caret or selection, lets the key build a
 * candidate text and passes it to take_edit, which stores it only if it still reads as a number,
 * the beginning of one, or a timecode. Enter and the step keys set the linked widget on the way,
 * and send_commit tells the target last. Without focus shown_text rebuilds the text from the
 * linked widget, so the edit buffer lasts only as long as the focus.
 */
#include "widgetkinds/sliders/kvn_spinctrl.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_desktop_settings.h"
#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/gl/kvn_gl_depth_offset_scope.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_scissor_scope.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/math/kvn_float_compare.h"
#include "foundation/math/kvn_muparser.h"
#include "foundation/math/kvn_timecode.h"
#include "foundation/text/kvn_c_numeric_scope.h"
#include "foundation/text/kvn_gltext_draw.h"
#include "foundation/text/kvn_ui_font.h"
#include "widgetkinds/sliders/kvn_format_number_g.h"
#include "widgets/events/kvn_exclusive_focus.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_widget_kind.h"

// The key codes the control answers are the toolkit's.
static_assert(WXK_LEFT == 314 && WXK_UP == 315 && WXK_RIGHT == 316 && WXK_DOWN == 317);
static_assert(WXK_NUMPAD0 == 324 && WXK_NUMPAD9 == 333 && WXK_NUMPAD_ENTER == 370 && WXK_NUMPAD_DECIMAL == 391);

namespace {

constexpr int spinctrl_digit_px = 9;
constexpr int spinctrl_other_px = 3;
constexpr float spinctrl_small_text_px = 17.0f;
constexpr float spinctrl_text_inset = 0.1f;
constexpr int spinctrl_number_chars = 8;
constexpr int spinctrl_time_chars = 15;
constexpr kvn_color spinctrl_focus_color{0.6f, 0.0f, 0.0f, 1.0f};
constexpr kvn_color spinctrl_idle_color{0.45f, 0.45f, 0.45f, 1.0f};
constexpr kvn_color spinctrl_highlight_color{0.15f, 0.15f, 0.15f, 1.0f};
constexpr kvn_color spinctrl_text_color{1.0f, 1.0f, 1.0f, 1.0f};

// The whole text as a number in the "C" locale.
bool spinctrl_parse(const wxString& s, double* value) { return s.ToCDouble(value); }

bool spinctrl_is_digit(wxUniChar c) { return c >= '0' && c <= '9'; }

// Position of the first "." or the text's length.
std::int32_t spinctrl_point_position(const wxString& s) {
    const int found = s.Find('.');
    return found == wxNOT_FOUND ? static_cast<std::int32_t>(s.length()) : found;
}

// Characters before the pixel offset d, at 9 pixels a digit and 3 another.
std::int32_t spinctrl_char_index(const wxString& s, double d) {
    if (d <= 0.0) return 0;
    for (std::size_t i = 0; i < s.length(); ++i) {
        // Example: for "12.5" and d = 20 the two digits leave 11 and then 2, the point takes d to
        // -1, and the result is 2, a caret just before the point.
        d -= wxIsdigit(s[i]) ? spinctrl_digit_px : spinctrl_other_px;
        if (d <= 0.0) return static_cast<std::int32_t>(i);
    }
    return static_cast<std::int32_t>(s.length());
}

// The arithmetic expression's value; false when the parser rejects it.
bool spinctrl_evaluate(const wxString& expression, double* value) {
    try {
        // Keeps the decimal point a point while the parser reads, whatever the user's locale. When
        // SetExpr or Eval throws, *value is left as it was.
        const kvn_c_numeric_scope c_numbers;
        mu::Parser parser;
        parser.SetExpr(std::string(expression.utf8_str()));
        *value = parser.Eval();
        return true;
    } catch (const mu::Parser::exception_type&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

wxString spinctrl_format(const char* format, double v) {
    const kvn_c_numeric_scope c_numbers;
    return wxString::Format(format, v);
}

}  // namespace

kvn_spinctrl::kvn_spinctrl() { bbox.x2 = 4.0f; }

kvn_spinctrl::~kvn_spinctrl() {
    previous_field = kvn_wptr<kvn_spinctrl>();
    next_field = kvn_wptr<kvn_spinctrl>();
    linked = kvn_wptr<kvn_widget>();
    mouse_receiver::release();
    key_receiver::release();
}

void kvn_spinctrl::set_focus(bool on) { set_exclusive_focus(*this, *this, on); }

float kvn_spinctrl::get_value() const {
    double v = 0.0;
    if (mode != mode_number || !spinctrl_parse(text, &v)) return 0.0f;
    return static_cast<float>(v);
}

void kvn_spinctrl::link_value(const kvn_wptr<kvn_widget>& widget, std::int32_t new_mode, float frame) {
    if (!widget) {
        linked = kvn_wptr<kvn_widget>();
        text.clear();
        return;
    }
    // Linking the same widget again with an equal frame leaves text and caret alone, so a repeated
    // call does not disturb an edit in progress.
    if (widget == linked && float_equals(frame, frame_param)) return;
    mode = new_mode;
    frame_param = frame;
    const int widget_kind = widget->get_type_id();
    // For a widget of another kind the old link stays, and the text below is rebuilt from that one
    // in the new mode.
    if (widget_kind == kvn_widget_kind::button || widget_kind == kvn_widget_kind::slider) linked = widget;
    if (!linked) return;
    const float v = linked->get_scaled_value();
    if (mode == mode_number) {
        visible_chars = spinctrl_number_chars;
        text = spinctrl_format("%f", v);
    } else {
        visible_chars = spinctrl_time_chars;
        text = format_time_with_frame(static_cast<std::int32_t>(v), frame);
    }
    // The caret starts right of the first decimal: in "0.500000" the point is at 1 and the caret
    // at 3, so that Up and Down step by 0.1. A text without a point, such as a timecode, has it at
    // the end.
    cursor = text.Find('.') == wxNOT_FOUND ? static_cast<std::int32_t>(text.length()) : text.Find('.') + 2;
}

wxString kvn_spinctrl::unfocused_text() const {
    const float v = linked->get_scaled_value();
    // Larger values trade decimals for room: 7.25 shows as "7.25", 0.5 as "0.5000", and exactly 5
    // still as "5.0000". Needs a link; shown_text checks for it.
    if (mode == mode_number) return spinctrl_format(std::fabs(v) > 5.0f ? "%.2f" : "%.4f", v);
    return format_time_with_frame(static_cast<std::int32_t>(v), frame_param);
}

wxString kvn_spinctrl::shown_text() {
    if (has_focus()) {
        // The caret can lie beyond the end, since the text may have been rebuilt shorter while the
        // focus was elsewhere.
        const std::size_t at = std::min(static_cast<std::size_t>(std::max(cursor, 0)), text.length());
        return text.Left(at) + "|" + text.Mid(at);
    }
    // This overwrites the edit buffer itself: an edit that was not entered is gone at the first
    // draw without focus, and the next focus starts from the linked widget's value.
    if (linked) text = unfocused_text();
    return text;
}

float kvn_spinctrl::pixels_per_unit() const {
    const float box_width = bbox.width();
    if (float_equals(box_width, 0.0f)) return 0.0f;
    return screen_rect.width() / box_width;
}

void kvn_spinctrl::handle_mouseevent(const t_widget_mouse_event& event) {
    if (event.kind == kvn_mouse_kind::hover) {
        set_focus(true);
        return;
    }
    if (event.kind == kvn_mouse_kind::leave) {
        set_focus(false);
        return;
    }
    // Not drawn yet: no pixels to place a caret by.
    const float scale = pixels_per_unit();
    if (float_equals(scale, 0.0f)) return;
    // d is in pixels from the box's left edge, as spinctrl_char_index expects; the highlight ends
    // are kept in bounding-box units, hence the divisions by scale.
    const double d = event.x - screen_rect.x1;
    const auto length = static_cast<std::int32_t>(text.length());
    if (event.kind == kvn_mouse_kind::double_click) {
        selection_anchor = 0;
        selection_end = length;
        highlight_anchor_x = 0.0f;
        // One character is counted at 6 pixels and the others at 9: "12.50" makes 4 x 9 + 6 = 42
        // pixels, which at 20 pixels a unit ends the highlight at 2.1.
        highlight_end_x = static_cast<float>((length - 1) * spinctrl_digit_px + 6) / scale;
    } else if (event.kind == kvn_mouse_kind::press) {
        const std::int32_t i = std::min(spinctrl_char_index(text, d), length);
        selection_anchor = i;
        selection_end = i;
        cursor = i;
        highlight_anchor_x = static_cast<float>(d / scale);
        highlight_end_x = highlight_anchor_x;
    } else if (event.kind == kvn_mouse_kind::drag) {
        const std::int32_t i = spinctrl_char_index(text, d);
        selection_end = i;
        cursor = i;
        // A drag can run past the box, so the highlight is held inside it; the character index is
        // already limited to the text by spinctrl_char_index.
        highlight_end_x = std::clamp(static_cast<float>(d / scale), 0.0f, bbox.width());
    }
}

void kvn_spinctrl::draw() {
    const bool focus = has_focus();
    set_color(focus ? spinctrl_focus_color : spinctrl_idle_color);
    kvn_widget::draw();
    if (!focus) {
        draw_text();
        return;
    }
    // Stays in force while draw_text adds a step of its own, which puts the text above the
    // highlight and the highlight above the box.
    const gl_depth_offset_scope highlight_layer(gl_depth_offset_scope::layer_step);
    set_color(spinctrl_highlight_color);
    kvn_rect(highlight_anchor_x, bbox.y1, highlight_end_x, bbox.y2).draw_filled();
    draw_text();
}

void kvn_spinctrl::draw_text() {
    const gl_depth_offset_scope text_layer(gl_depth_offset_scope::layer_step);
    set_color(spinctrl_text_color);
    matrix_mode_modelview();
    push_matrix();
    translate_matrix(spinctrl_text_inset, spinctrl_text_inset, 0.0f);
    // The cut comes after the caret bar is inserted, so the bar uses up one of the visible
    // characters.
    const wxString shown = shown_text().Left(static_cast<std::size_t>(std::max(visible_chars, 0)));
    const float size =
        screen_rect.height() < spinctrl_small_text_px * get_dpi_scale() ? ui_font_size_small() : ui_font_size_normal();
    {
        const gl_scissor_scope saved = save_scissor_state();
        apply_scissor_clipped();
        gltext_draw(shown, static_cast<int>(size));
    }
    matrix_mode_modelview();
    pop_matrix();
}

bool kvn_spinctrl::draw_imgui() {
    const wxString shown = shown_text();
    // The converted buffer is a temporary that lives to the end of this statement, so its pointer
    // must not be kept.
    ImGui::TextUnformatted(shown.mb_str(*wxConvCurrent).data());
    return true;
}

t_eventreceiver_event_result kvn_spinctrl::handle_event(wxMouseEvent event) {
    const int rotation = event.GetWheelRotation();
    if (rotation != 0) {
        wxKeyEvent key(wxEVT_CHAR);
        // A turn up means Up unless the setting reverses it. Only the direction counts: however
        // far the wheel turned, one event makes one step, on the same path as a key press.
        key.m_keyCode =
            ((rotation > 0) != is_mousewheel_reversed(kvn_app_context::current().config())) ? WXK_UP : WXK_DOWN;
        static_cast<key_receiver&>(*this).handle_event(kvn_wxkeyevent(key, kvn_wxkeyevent::character));
    }
    return t_eventreceiver_event_result::event_consumed;
}

t_eventreceiver_event_result kvn_spinctrl::handle_event(kvn_wxkeyevent event) {
    if (event.key_kind == kvn_wxkeyevent::character) handle_character(event);
    return t_eventreceiver_event_result::event_consumed;
}

void kvn_spinctrl::handle_character(const kvn_wxkeyevent& event) {
    const int k = event.GetKeyCode();
    if (k == WXK_TAB) {
        tab_to_next(event.ShiftDown());
        return;
    }
    const auto length = static_cast<std::int32_t>(text.length());
    wxString left;
    wxString right;
    wxString s;
    // The selection is cut out before the key is looked at, and a typed character takes its place:
    // with 1 to 4 selected in "12.50", left is "1", right is "0", and typing 7 gives "170" with
    // the caret at 2.
    if (selection_end != selection_anchor) {
        const std::int32_t lo = std::clamp(std::min(selection_end, selection_anchor), 0, length);
        const std::int32_t hi = std::clamp(std::max(selection_end, selection_anchor), 0, length);
        left = text.Left(static_cast<std::size_t>(lo));
        right = text.Mid(static_cast<std::size_t>(hi));
        s = left + right;
        cursor = lo;
        selection_end = selection_anchor = 0;
        highlight_end_x = highlight_anchor_x = 0.0f;
    } else {
        const std::int32_t at = std::clamp(cursor, 0, length);
        left = text.Left(static_cast<std::size_t>(at));
        right = text.Mid(static_cast<std::size_t>(at));
        s = text;
    }
    // h is the caret move that take_edit applies if it accepts the text; commit asks for a
    // notification after that.
    std::int32_t h = 0;
    bool commit = false;
    switch (k) {
        case WXK_BACK:
            if (!left.empty()) {
                s = left.Left(left.length() - 1) + right;
                h = -1;
            }
            commit = true;
            break;
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER:
            // When an expression was taken, the new text is stored and the target told already;
            // going on to take_edit would put the old text back.
            if (commit_enter(s, commit)) return;
            break;
        case WXK_DELETE:
            if (!right.empty()) s = left + right.Mid(1);
            commit = true;
            break;
        case WXK_LEFT: h = cursor > 0 ? -1 : 0; break;
        case WXK_RIGHT: h = cursor < length ? 1 : 0; break;
        case WXK_UP:
        case WXK_DOWN:
            if (linked)
                commit =
                    mode == mode_number ? step_number(s, k == WXK_UP, event.ShiftDown()) : step_time(s, k == WXK_UP);
            break;
        default: {
            wxUniChar c(static_cast<wxUniChar::value_type>(k));
            // Keypad codes must become characters before the time-mode test, which would otherwise
            // turn them into ":" as non-digits. Example: 331 is 324 + 7 and becomes "7".
            if (k >= WXK_NUMPAD0 && k <= WXK_NUMPAD9) c = wxUniChar('0' + (k - WXK_NUMPAD0));
            if (k == WXK_NUMPAD_DECIMAL) c = '.';
            if (c == '.' && event.ShiftDown()) c = ':';
            if (mode == mode_time && !spinctrl_is_digit(c)) c = ':';
            // Any character gets this far; take_edit drops the ones that leave the text
            // unreadable, so a letter typed into a number has no effect.
            s = left + wxString(c) + right;
            h = 1;
            break;
        }
    }
    take_edit(s, h);
    if (commit) send_commit();
}

bool kvn_spinctrl::commit_enter(const wxString& s, bool& commit) {
    if (mode == mode_number) {
        if (!linked) return false;
        double v = 0.0;
        // A plain number takes the common way back: false with commit set, so that the caller
        // stores the text and then notifies.
        if (spinctrl_parse(text, &v)) {
            linked->set_scaled_value(v, true);
            commit = true;
            return false;
        }
        if (!spinctrl_evaluate(text, &v)) return false;
        linked->set_scaled_value(v, true);
        text = format_number_g(v);
        cursor = std::min(cursor, static_cast<std::int32_t>(text.length()));
        send_commit();
        return true;
    }
    const std::int32_t frames = timecode_to_frames(s, frame_param);
    // A negative frame count marks a text that is no timecode; the linked widget then stays as it
    // is and no commit is sent.
    if (linked && frames >= 0) {
        linked->set_scaled_value(frames, true);
        commit = true;
    }
    return false;
}

bool kvn_spinctrl::step_number(wxString& s, bool up, bool shift) {
    const std::int32_t p = spinctrl_point_position(s);
    // e is the power of ten of the digit left of the caret. In "125.50" the point is at 3: caret 2
    // gives 1 and a step of 10, caret 3 gives 0 and a step of 1.
    std::int32_t e = p - cursor;
    // At the very start there is no digit to the left, so the leading one is stepped: 3 - 0 - 1 =
    // 2, a step of 100 in "125.50".
    if (cursor == 0) e -= 1;
    // The point takes up a caret place of its own. Caret 4 in "125.50" gives -1 + 1 = 0 and still
    // steps by 1; caret 5 gives -1 and steps by 0.1.
    if (e < 0) e += 1;
    float step = e == 2 ? 100.0f : std::pow(10.0f, static_cast<float>(e));
    if (shift) step *= 10.0f;
    if (!up) step = -step;
    linked->set_scaled_value(static_cast<double>(linked->get_scaled_value()) + step, true);
    const auto decimals = static_cast<int>(s.length()) - p;
    const kvn_c_numeric_scope c_numbers;
    s = wxString::Format("%.*f", decimals, static_cast<double>(linked->get_scaled_value()));
    // Keeps the caret's distance from the point, so repeated steps hit the same digit: "99.5" with
    // the caret at 2 becomes "100.5" with the caret at 3. When the number loses digits the result
    // can fall below 0 and is held there.
    cursor = std::max(0, spinctrl_point_position(s) + (cursor - p));
    return true;
}

bool kvn_spinctrl::step_time(wxString& s, bool up) {
    int separators = 0;
    int digits = 0;
    // Counts from the end back to the caret. separators tells which group the caret is in, and
    // digits, cleared at each separator, how many digits of that group lie right of it. In
    // "00:01:00:00" with the caret at 5 this gives 2 and 0: whole minutes.
    for (std::int32_t i = static_cast<std::int32_t>(s.length()) - 1; i >= std::max(cursor, 0); --i) {
        if (spinctrl_is_digit(s[static_cast<std::size_t>(i)])) {
            ++digits;
        } else {
            ++separators;
            digits = 0;
        }
    }
    // A frame duration of 0 or less counts as 30 frames per second, as in
    // the timecode parsing.
    const double frames_per_second = frame_param > 0.0f ? 1000.0 / frame_param : 30.0;
    // Frames in one unit of the caret's group. A frame of 40 ms makes 25 frames a second, so a
    // minute is 60 x 25 = 1500 frames.
    double unit = 0.0;
    if (separators == 0) unit = 1.0;
    if (separators == 1) unit = frames_per_second;
    if (separators == 2) unit = 60.0 * frames_per_second;
    if (separators == 3) unit = 3600.0 * frames_per_second;
    const double place = digits == 2 ? 100.0 : std::pow(10.0, digits);
    const double step = (up ? 1.0 : -1.0) * place * unit;
    // With more than three separators right of the caret unit is still 0, and there is nothing to
    // step.
    if (float_equals(static_cast<float>(step), 0.0f)) return false;
    const std::int32_t current = timecode_to_frames(s, frame_param);
    if (current < 0) return false;
    const double t = current + step;
    // A step below zero is refused, not shortened: 1500 frames down from 1000 changes nothing and
    // sends no commit.
    if (t < 0.0) return false;
    linked->set_scaled_value(t, true);
    s = format_time_with_frame(static_cast<std::int32_t>(t), frame_param);
    std::int32_t group_end = static_cast<std::int32_t>(s.length());
    // Finds the same group again from the right, so the caret keeps its digit even if the text's
    // length changed. In "00:02:00:00" two separators lead back to index 5, and with no digits to
    // skip the caret stays at 5.
    for (int seen = 0; seen < separators && group_end > 0;) {
        --group_end;
        if (!spinctrl_is_digit(s[static_cast<std::size_t>(group_end)])) ++seen;
    }
    cursor = std::max(0, group_end - digits);
    return true;
}

void kvn_spinctrl::take_edit(wxString s, std::int32_t caret_move) {
    // One character less than is visible leaves room for the caret bar: 7 of 8 in number mode, 14
    // of 15 in time mode.
    const auto keep = static_cast<std::size_t>(std::max(visible_chars - 1, 0));
    if (mode == mode_number) {
        if (s == ".") {
            // The caret stays right after the point that was typed.
            s = "0.";
            cursor = 2;
            caret_move = 0;
        }
        double v = 0.0;
        // A refused text leaves the stored one and the caret untouched. The exceptions are what a
        // number passes through while it is being typed or erased.
        if (!spinctrl_parse(s, &v) && s != "-" && s != "-." && !s.empty()) return;
        text = s.Left(keep);
        cursor = std::clamp(std::min(cursor + caret_move, visible_chars), 0, static_cast<std::int32_t>(text.length()));
        return;
    }
    if (timecode_to_frames(s, frame_param) < 0) return;
    text = s.Left(keep);
    cursor = std::clamp(cursor + caret_move, 0, static_cast<std::int32_t>(text.length()));
}

void kvn_spinctrl::send_commit() {
    if (!target) return;
    // The receiver may change this field, for example through link_value, which moves the caret to
    // its starting place; the user's caret is put back afterwards.
    const std::int32_t kept = cursor;
    target->receive_notification(t_widget_notification{static_cast<float>(target_index), 0.0f, 0.0f, kind_commit});
    cursor = kept;
}

void kvn_spinctrl::tab_to_next(bool backwards) {
    // Without a previous field Shift+Tab goes on below as a plain Tab.
    if (backwards && previous_field) {
        previous_field->set_focus(true);
        return;
    }
    if (next_field) {
        next_field->set_focus(true);
        return;
    }
    // Only a field without a next one gets here. Tab then wraps round: in a chain A, B, C it goes
    // from C back over B to A.
    kvn_wptr<kvn_spinctrl> first(this);
    std::set<kvn_spinctrl*> seen{first.get()};
    // A chain closed into a ring has no first field: the walk stops where it
    // would come round again.
    while (first->previous_field && seen.insert(first->previous_field.get()).second) first = first->previous_field;
    // No other field to go to, so Tab just gives up the focus.
    if (first.get() == this) {
        set_focus(false);
    } else {
        first->set_focus(true);
    }
}
