// kvn_navigator: the small overview panel of a zoomable, pannable area.
//
// The whole area is the unit square (0, 0, 1, 1) in the navigator's own
// units (its bounding box). `view` is the part the owner shows; from it the
// navigator derives the clamped part it marks, the marked part on the
// screen (for hit testing the pointer) and the view transform the owner
// applies to its content: p -> zoom * p + offset, on coordinates centred on
// the area, bringing the centre of `view` to the origin and its longer side
// onto -0.5..0.5. zoom stays within 0.1..100 whatever the view.
//
// The user changes the view by dragging the marked part, by drawing a new
// rectangle (a click without a drag makes a one-pixel view, which the zoom
// limit turns into zoom 100), with the six buttons along the upper edge
// (arrows left, right, up, down; zoom in, zoom out), with the wheel while
// the pointer is over it (it takes exclusive mouse delivery then) and by a
// double click (the whole area). Each change can be recorded in the
// navigator's own undo history (undo_enabled): every button release, and a
// drawn rectangle, view drag or double click that left a view other than
// the one recorded last by any navigator; a click without a drag records
// nothing. Wheel steps are not recorded.
//
// Before its first draw the navigator has no screen rectangle: the marked
// part on the screen is then all zeros and a view drag moves nothing.
//
// Kind number 39. GUI thread only; one drag at a time for all navigators.
// Needs a widget registry (its buttons refer to it).
#pragma once
#include <cstdint>
#include <memory>

#include <wx/event.h>

#include "widgetkinds/kvn_draggeablearea.h"
#include "widgetkinds/t_kvn_navigator_undo_struct.h"
#include "widgets/events/kvn_mutual_exclusive_eventreceiver.h"
#include "widgets/undo/kvn_undoable.h"

class kvn_addbutton;
class kvn_subtractbutton;
class kvn_arrowbutton;

class kvn_navigator : public kvn_draggeablearea,
                      public kvn_undoable<t_kvn_navigator_undo_struct>,
                      public kvn_mutual_exclusive_eventreceiver<wxMouseEvent> {
public:
    using mouse_receiver = kvn_mutual_exclusive_eventreceiver<wxMouseEvent>;

    static constexpr int kind = kvn_widget_kind::navigator;
    // Target indexes of the buttons.
    static constexpr std::int32_t zoom_in_index = 25;
    static constexpr std::int32_t zoom_out_index = 26;
    static constexpr std::int32_t right_index = 27;
    static constexpr std::int32_t left_index = 28;
    static constexpr std::int32_t up_index = 29;
    static constexpr std::int32_t down_index = 30;
    static constexpr float min_zoom = 0.1f;
    static constexpr float max_zoom = 100.0f;

    static constexpr kvn_color background_color{0.25f, 0.25f, 0.25f, 1.0f};
    static constexpr kvn_color frame_color{0.8f, 0.8f, 0.8f, 0.8f};
    static constexpr kvn_color visible_fill_color{0.0f, 0.0f, 0.3f, 0.3f};
    static constexpr kvn_color visible_outline_color{0.0f, 0.0f, 0.8f, 0.8f};
    static constexpr kvn_color button_tint{0.45f, 0.45f, 0.45f, 0.5f};

    kvn_navigator();
    ~kvn_navigator() override;

    int get_type_id() const override { return kind; }
    void handle_mouseevent(const t_widget_mouse_event& event) override;
    void draw() override;
    // Button releases (kind 1) by their index; see the class comment.
    void receive_notification(const t_widget_notification& notification) override;
    void undo() override;
    void redo() override;

    // Recomputes the clamped view, the marked part on the screen, zoom and
    // the offsets from `view`.
    void update() override;
    // One step: the view shrinks (in) or grows (out) by a tenth of its size
    // on each side; refused in below a width of 0.05 and out above 20.
    void zoom_step(bool zoom_in);
    // Moves each edge of the view inwards by f of its size, without limits.
    void zoom_by(float f);
    // The whole area.
    void reset_view();
    // Moves the view with the pointer: a press records the start, a move
    // with a button held moves the view by the pointer's way since, taken
    // over pixels (the width and height of pixels), divided by scale and
    // multiplied by factor_x, factor_y. Nothing while pixels has no size.
    void drag_view(const t_widget_mouse_event& event, float scale, const kvn_rect& pixels, float factor_x,
                   float factor_y);

    // The wheel: one zoom step a notch (in on a positive rotation unless the
    // reverse-wheel setting is on). Consumes every event.
    t_eventreceiver_event_result handle_event(wxMouseEvent event) override;

    t_kvn_navigator_undo_struct get_undo_state() override;
    // Copies the fields back as they were, without update.
    void set_undo_state(t_kvn_navigator_undo_struct state) override;

    const kvn_rect& get_view() const { return view; }
    void set_view(const kvn_rect& r) { view = r; }
    const kvn_rect& get_view_clamped() const { return view_clamped; }
    const kvn_rect& get_full_area() const { return full_area; }
    const kvn_rect& get_view_screen() const { return view_screen; }
    float get_zoom() const { return zoom; }
    double get_offset_x() const { return offset_x; }
    double get_offset_y() const { return offset_y; }
    bool is_dragging_view() const { return dragging_view; }

    // The owner sets it (record an undo state after each change).
    bool undo_enabled = true;

protected:
    kvn_rect view;
    kvn_rect view_clamped;
    kvn_rect full_area;
    kvn_rect view_screen;
    double offset_x = 0.0;
    double offset_y = 0.0;
    float zoom = 1.0f;
    bool dragging_view = false;
    std::unique_ptr<kvn_addbutton> zoom_in_button;
    std::unique_ptr<kvn_subtractbutton> zoom_out_button;
    std::unique_ptr<kvn_arrowbutton> arrow_right;
    std::unique_ptr<kvn_arrowbutton> arrow_left;
    std::unique_ptr<kvn_arrowbutton> arrow_up;
    std::unique_ptr<kvn_arrowbutton> arrow_down;

private:
    // Moves each edge of the view inwards by f of its size (before the move).
    void inset_view(double f);
    // Moves the view by (dx, dy) area units.
    void shift_view(double dx, double dy);
    // After a release or double click: records the state unless it shows
    // the view recorded last, or the release ended a click without a drag.
    void record_after_mouse(const t_widget_mouse_event& event);
    void draw_name();
    void draw_visible_part();
    void draw_buttons();
};
