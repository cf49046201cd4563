// kvn_intcontrol: a whole number within a range, shown as a text button
// whose label is the caption and the number, with a step-up and a
// step-down button right of it.
//
// The number changes through the step buttons, by dragging up or down over
// the label (six control heights cover the whole range or 50 steps,
// whichever is less), by the wheel and the arrow keys while the pointer is
// over the control (it takes exclusive mouse and key delivery then, and
// consumes every such event), through the "Number Settings" dialog that a
// double click opens, as an ImGui drag field, by remote control (the value
// operations) and through its owner. The number may be a time in
// milliseconds (shown in one of the timecode formats), and a control that
// allows pools may hold a pool text such as "1-3,5" from which the dialog
// draws the number; while it does, the step buttons and dragging leave the
// number alone.
//
// Every change reaches the target as (target index, 0, 0, kind):
// kind_dragging during a drag, kind_changed for every other refresh. The
// text button's own mouse handling also passes the raw mouse event kinds
// on. setValue sends nothing and leaves the label as it is.
//
// Kind number 29; stored as the button's "Button" element, whose value is
// the number. GUI thread only.
#pragma once
#include <cstdint>
#include <memory>

#include <wx/event.h>
#include <wx/string.h>

#include "widgets/events/kvn_mutual_exclusive_eventreceiver.h"
#include "widgets/events/kvn_wxkeyevent.h"
#include "widgets/kvn_textbutton.h"

class kvn_intcontrol : public kvn_mutual_exclusive_eventreceiver<wxMouseEvent>,
                       public kvn_mutual_exclusive_eventreceiver<kvn_wxkeyevent>,
                       public kvn_textbutton {
public:
    using mouse_receiver = kvn_mutual_exclusive_eventreceiver<wxMouseEvent>;
    using key_receiver = kvn_mutual_exclusive_eventreceiver<kvn_wxkeyevent>;

    static constexpr int kind = kvn_widget_kind::integer_control;
    // Construction types.
    static constexpr int type_plain = 0;
    static constexpr int type_pool = 1;  // the settings dialog offers number pools
    static constexpr int type_time = 2;  // the number is a time in milliseconds
    // Notification kinds sent to the target.
    static constexpr float kind_dragging = 22.0f;
    static constexpr float kind_changed = 23.0f;
    // Target indexes of the step buttons.
    static constexpr std::int32_t step_up_index = 20;
    static constexpr std::int32_t step_down_index = 21;

    // Needs a widget registry (the step buttons refer to the control).
    explicit kvn_intcontrol(int type = type_plain);
    ~kvn_intcontrol() override;

    int get_type_id() const override { return kind; }
    // The label box plus the step buttons when they are shown.
    float get_width() const override;
    // Disabled, the label is the caption alone with "---" as caption.
    void set_enabled(bool on) override;
    void handle_mouseevent(const t_widget_mouse_event& event) override;
    void draw() override;
    using kvn_textbutton::draw_imgui;
    // A drag field over the number, then (with step buttons) a one-pixel
    // field whose two buttons step by 1 (100 with the fast key). True when
    // an edit ended in this frame or a step button was used.
    bool draw_imgui() override;
    void receive_notification(const t_widget_notification& notification) override;
    float get_value() const override { return static_cast<float>(int_value); }
    // The number written in the display format (format_timecode).
    wxString get_label() const override;
    // The raw value, truncated, becomes the number; the event's value
    // becomes the widget value (0..1).
    void set_value_from(const kvn_io_event& event) override;
    // The number nearest to x (halves away from zero), clamped; no refresh.
    void setValue(float x) override;
    // Reads a number or time (parse_timecode).
    void set_label(const wxString& text) override;

    // The mouse receiver: the wheel steps (reversed by the reverse-wheel
    // setting). Consumes every event.
    t_eventreceiver_event_result handle_event(wxMouseEvent event) override;
    // The key receiver: handle_key_event.
    t_eventreceiver_event_result handle_event(kvn_wxkeyevent event) override;
    // Characters Left and Up step up, Right and Down step down. Consumes
    // every event.
    t_eventreceiver_event_result handle_key_event(const kvn_wxkeyevent& event);

    void set_value(int n);
    int get_int_value() const { return int_value; }
    float get_value_float() const { return static_cast<float>(int_value); }
    // Refreshes only when the number had to move into the new range.
    void set_range(int minimum_value, int maximum_value, int step_value);
    // Shown also while disabled, until the next set_enabled.
    void set_caption(const wxString& text);
    // "+" and "-" on the step buttons in place of their icon glyphs.
    void set_step_labels();
    void add_step(bool up);
    // Takes (true) or gives up exclusive mouse and key delivery.
    void set_focus(bool on);
    wxString get_pool_text() const { return pool_text; }
    void set_pool_text(const wxString& text) { pool_text = text; }
    // A pool is used when the control holds no time and its pool text is
    // neither empty nor a fixed number.
    bool uses_pool() const;
    bool is_fixed_number() const { return !uses_pool(); }
    bool has_pool_text() const { return !time_value && !pool_text.empty(); }
    // Clamps the number (while enabled), rebuilds the label and tells the
    // target (kind).
    void refresh(float notification_kind);

    // Owners clear it to hide the step buttons.
    bool show_step_buttons = true;

private:
    // The range's limits, the maximum tested first.
    std::int32_t clamp(std::int64_t n) const;
    // int_value moved by one step, saturated; no refresh.
    void step_number(bool up);
    void drag_to(std::int32_t y);
    void show_settings_dialog();
    void set_from_imgui(int edited);

    std::unique_ptr<kvn_textbutton> plus_button;
    std::unique_ptr<kvn_textbutton> minus_button;
    wxString display_caption;
    wxString caption;
    std::int32_t int_value = 0;
    std::int32_t minimum = 0;
    std::int32_t maximum = 100;
    std::int32_t step = 1;
    std::int32_t press_y = 0;
    std::int32_t int_value_at_press = 0;
    bool pool_allowed = false;
    wxString pool_text;
    bool time_value = false;
    std::int32_t display_format = 0;
};
