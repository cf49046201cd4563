// kvn_scrollbar: the scrollbar of panels, lists and combo boxes. A slider
// drawn as a strip 17 pixels thick (times the DPI scale) with arrow
// pictures from the skin at both ends (only when the bar is longer than 150
// pixels) and a thumb whose length shows the visible part of the content.
// Its value (0 to 1) is the scroll position; vertical bars have 1 at the
// top. Owners set the thumb length with set_page and read the value.
//
// Dragging moves the thumb with the pointer (from where it was pressed);
// the wheel over it moves it by a tenth of the thumb's travel a notch. A
// double click does not reset it and a release offers no drop. Every value
// set reaches the target as (target index, value, 0, 4), mouse events as
// their kind. The measures are kvn_scrollbar_geometry's.
//
// A vertical bar lies left of its origin: owners place it with its right
// edge where the bar is to end. Kind number 23; stored as the slider's
// "Slider" element. GUI thread only.
#pragma once
#include <cstdint>

#include <wx/event.h>

#include "widgetkinds/kvn_scrollbar_geometry.h"
#include "widgetkinds/sliders/kvn_slider.h"

class kvn_scrollbar : public kvn_slider {
public:
    static constexpr int kind = kvn_widget_kind::scrollbar;
    static_assert(kind == kvn_slider::scrollbar_kind);

    int get_type_id() const override { return kind; }
    void handle_mouseevent(const t_widget_mouse_event& event) override;
    // The strip, the arrows (needs the skin atlas when the bar is longer
    // than 150 pixels), then the thumb, darker while it is being dragged.
    void draw() override;
    // The wheel while the pointer is over the bar. Consumes every event.
    t_eventreceiver_event_result handle_event(wxMouseEvent event) override;
    using kvn_slider::handle_event;

    // The thumb covers visible / total of the track (0.1 to 1); a visible
    // size or a total of 0 or less changes nothing.
    void set_page(std::int32_t visible, std::int32_t total);
    float get_thumb_size() const { return thumb_size; }
    bool is_moved() const { return moved; }
    // The measures of the last draw: the extent along the bar and the DPI
    // scale.
    kvn_scrollbar_geometry geometry() const;

protected:
    double press_x = 0.0;
    double press_y = 0.0;
    bool moved = false;
    float thumb_size = 1.0f;
    float press_value = 0.0f;
};
