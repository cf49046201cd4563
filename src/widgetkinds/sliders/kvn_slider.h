// kvn_slider: the program's basic value control, a bar whose filled part
// shows the value (0 to 1).
//
// The value follows the pointer while a button is held over the slider
// (along the longer side of its screen rectangle, in thousandths), the
// wheel while the pointer is over it (it takes exclusive mouse delivery
// then: 0.01 a notch, 0.1 with Shift, reversed by the reverse-wheel
// setting), a double click (back to the default value), ImGui and the value
// operations of every widget. Released over another slider or a scrollbar
// with Control held, it gains a route to it; released over an IO map facet,
// it is mapped there; released over any other widget it keeps its value.
//
// Every value set reaches the target as (target index, value, 0, 4); mouse
// events as their kind, wheel steps as -1. Linked sliders move together
// (kvn_widget_transformset_member).
//
// Kind number 2; stored as a "Slider" element with the value (C locale)
// and the widget part; "loval" and "hival" are read as the range when both
// are present. GUI thread only.
#pragma once
#include <cstdint>
#include <utility>

#include <wx/event.h>
#include <wx/string.h>

#include "widgetkinds/sliders/kvn_widget_transformset_member.h"
#include "widgets/events/kvn_mutual_exclusive_eventreceiver.h"
#include "widgets/events/kvn_wxkeyevent.h"

class kvn_slider : public kvn_widget_transformset_member,
                   public kvn_mutual_exclusive_eventreceiver<wxMouseEvent>,
                   public kvn_mutual_exclusive_eventreceiver<kvn_wxkeyevent> {
public:
    using mouse_receiver = kvn_mutual_exclusive_eventreceiver<wxMouseEvent>;
    using key_receiver = kvn_mutual_exclusive_eventreceiver<kvn_wxkeyevent>;

    static constexpr int kind = kvn_widget_kind::slider;
    // The scrollbar's kind: a slider may be linked to it by a route.
    static constexpr int scrollbar_kind = 23;
    // Notification kinds sent to the target besides the mouse kinds.
    static constexpr float kind_value_set = 4.0f;
    static constexpr float kind_wheel_step = -1.0f;

    kvn_slider();
    ~kvn_slider() override;

    int get_type_id() const override { return kind; }
    void set_x2(float x2) override;
    void set_y2(float y2) override;
    kvn_rect& set_bbox(const kvn_rect& box) override;
    void handle_mouseevent(const t_widget_mouse_event& event) override;
    void draw() override;
    // The ImGui value slider under the widget's name.
    bool draw_imgui() override;
    void store_xml(TiXmlNode* parent) override;
    void load_xml(const TiXmlElement* element, std::int32_t load_mode) override;
    // The linked move and the own value, then the target hears kind 4.
    void setValue(float v) override;
    bool dropped_on(const kvn_wptr<kvn_widget>& onto, std::uint32_t value) override;

    // The ImGui value slider (kvn_imgui_value_slider with bar_style passed
    // through); a double click on the active item resets. True on a change.
    virtual bool draw_imgui_slider(const wxString& label, std::pair<double, double> size, bool bar_style);
    bool draw_imgui(const wxString& label, std::pair<double, double> size);
    // The same slider without the route handle, for an owner whose own
    // handle stands beside it in its place.
    bool draw_imgui_value(const wxString& label, std::pair<double, double> size, bool bar_style);

    // The wheel, while the pointer is over the slider. Consumes every event.
    t_eventreceiver_event_result handle_event(wxMouseEvent event) override;
    // Arrow characters step the value (0.1 with Shift, else 0.01), for an
    // owner that gives the slider the keys. Consumes every event.
    t_eventreceiver_event_result handle_event(kvn_wxkeyevent event) override;

    // The value at the pointer: along the longer side of the screen
    // rectangle, clamped and cut down to thousandths. Nothing while the
    // rectangle has no size (before the first draw).
    void set_value_from_pointer(std::int32_t x, std::int32_t y);

    // The value grows along x (true) or y (false) when drawn.
    bool horizontal = false;

protected:
    // After an ImGui item of the slider: a double click on the active item
    // resets the value; true when it did.
    bool reset_on_imgui_double_click();
    void notify_slider_target(float notification_kind) const;
    // One wheel or arrow step up or down (0.1 with Shift, else 0.01).
    void step_value(bool up, bool shift);

    kvn_rect mirror_rect_a{0.0f, -2.0f, 1.0f, 4.0f};
    kvn_rect mirror_rect_b;
};
