// kvn_pivot: a draggable two-dimensional handle, the point (x, y) with a
// depth z and a uniform scale. Clips, keystone elements and keystone pivots
// are pivots; layers and the curve editor hold them. It is drawn as a small
// square in OpenGL (draw_handle) or as a tiny ImGui window (draw_with_label)
// and moved with the mouse, the arrow keys (ImGui handle) or remote control
// through its two child receivers "xposition" and "yposition".
//
// Every pivot that is not standalone takes part in the pivot selection, the
// application context's set ordered by address (kvn_pivot_selection): the
// static members below reach it. A press selects, a drag moves all
// selected pivots by the same offset from where each one started. With
// Control held a movement keeps only its larger component (y on a tie).
// Each pivot keeps its own undo history of positions; a finished drag of
// selected pivots records one state for each of them in the pending global
// undo step, so one global undo takes the whole group back.
//
// Notifications to the target: 48 moved, 47 moving (during drags), -1 an
// ImGui handle drag or nudge, 7 a right click on the ImGui handle, and the
// button's own (mouse kinds, value sets). Kind number 61; stored as a
// "Pivot" element (scale, transX, transY, transZ, then the "Button").
//
// GUI thread only; the selection has no lock.
#pragma once
#include <cstdint>
#include <memory>
#include <set>
#include <utility>

#include <wx/string.h>

#include "widgets/events/kvn_ioreceiver_widget.h"
#include "widgets/kvn_button.h"
#include "widgets/pivots/kvn_pivot_selection.h"
#include "widgets/undo/kvn_undoable.h"

class kvn_pivot : public kvn_undoable<std::shared_ptr<void>>, public kvn_button {
public:
    static constexpr int kind = kvn_widget_kind::pivot;
    static constexpr float kind_value_set = 4.0f;
    static constexpr float kind_moving = 47.0f;
    static constexpr float kind_moved = 48.0f;
    static constexpr float kind_handle_dragged = -1.0f;
    static constexpr float kind_handle_right_click = 7.0f;
    // The target indices under which the receivers report to the pivot.
    static constexpr std::int32_t x_receiver_index = 10000;
    static constexpr std::int32_t y_receiver_index = 10001;
    static constexpr std::int32_t receiver_delay_ms = 10;

    using selection_set = kvn_pivot_selection::pivot_set;
    using point = std::pair<double, double>;

    // A standalone pivot never joins the selection: a drag moves it alone,
    // unclamped. Needs a widget registry (the receivers register with it).
    explicit kvn_pivot(bool standalone);
    // Leaves the selection, then destroys the receivers. Never throws.
    ~kvn_pivot() override;

    // ---- undo history ----------------------------------------------------
    std::shared_ptr<void> get_undo_state() override;
    void set_undo_state(std::shared_ptr<void> state) override;
    virtual void notify_moved();
    virtual void notify_moving();

    // ---- widget operations -----------------------------------------------
    int get_type_id() const override { return kind; }
    void handle_mouseevent(const t_widget_mouse_event& event) override;
    // Kind 4 only: index 10000 sets x, 10001 sets y; every kind-4 record
    // then reports a move (48).
    void receive_notification(const t_widget_notification& notification) override;
    void store_xml(TiXmlNode* parent) override;
    // Reads the attributes of the element itself, whatever its name; a
    // missing, unreadable, infinite or NaN attribute keeps its value. The
    // first load into an empty history records the position (mode 2).
    void load_xml(const TiXmlElement* element, std::int32_t load_mode) override;
    void undo() override { kvn_undoable::undo(); }
    void redo() override { kvn_undoable::redo(); }

    // ---- position ----------------------------------------------------------
    void set_x(float value) { x = value; }
    void set_y(float value) { y = value; }
    void set_position(std::pair<float, float> position);
    double set_position_d(point position);
    void set_position_xy(float new_x, float new_y);
    void translate_by(std::pair<float, float> delta);
    // Assign and record the position in the pivot's own history (mode 2:
    // also while suspended, not in the global history).
    void move_to(float new_x, float new_y);
    void move_to_d(point position);
    point get_position() const { return {x, y}; }
    float get_x() const { return x; }
    float get_y() const { return y; }
    float get_z() const { return z; }
    void set_z(float value) { z = value; }
    float get_scale() const { return scale; }
    void set_scale(float value) { scale = value; }
    // Translation (x, y, 0), then scale (scale, scale, 1).
    void apply_transform();

    // ---- the pivot selection -----------------------------------------------
    static bool is_selected(const kvn_pivot* pivot);
    static void set_selected(kvn_pivot* pivot, bool on);
    static void clear_selection();
    static void set_selection(const selection_set& pivots);
    static const selection_set& get_selection();
    static void remember_selection_positions();
    // Every selected pivot goes to its drag start plus (dx, dy) (clamped to
    // 0..1 with clamp_to_unit). Without undo each reports moving (47); with
    // undo each records a state (mode 0) and reports moved (48).
    static void move_selection(double dx, double dy, bool record_undo);
    // When the pivot is selected, every selected pivot records a state
    // (mode 0).
    static void store_selection_undo_states(const kvn_pivot* pivot);

    // ---- drawing -------------------------------------------------------------
    // The widget's own drawing inside the pivot's translation and scale.
    void draw_transformed(bool push);
    // The handle square, width_px x height_px pixels (times the DPI scale)
    // whatever the parent's units; tinted yellow when selected and grey when
    // not (a standalone pivot keeps the current colour, and so does an
    // unselected one with keeps_drawing_colour).
    void draw_handle(double width_px, double height_px, bool outline);
    void draw_handle_at(point size_px, bool outline) { draw_handle(size_px.first, size_px.second, outline); }
    // The ImGui handle inside the current ImGui window (the host), whose
    // content area spans 0..range on both axes, y upwards. The label names
    // the handle's window and must differ between handles. True while the
    // handle is dragged.
    bool draw_with_label(const wxString& label, bool bring_to_front, double handle_size_px, double range);
    // The same over an area of the current ImGui window: its top-left corner
    // on the screen and its size in ImGui pixels span 0..range, y upwards.
    bool draw_in_area(const wxString& label, bool bring_to_front, double handle_size_px, double range,
                      point area_corner, point area_size);

    // ---- drags routed by owners ------------------------------------------------
    void recentre_press();
    void begin_drag_at(point at);
    void drag_by(std::pair<float, float> delta, std::pair<float, float> pixels_per_unit);

    // Owners and derived kinds set these; the pivot honours them.
    bool drag_locked = false;
    bool sizing_cursor = false;
    bool clamp_to_unit = false;
    // The handle of an unselected pivot takes the current colour (kinds
    // that draw their handles in a colour of their own).
    bool keeps_drawing_colour = false;

    bool is_standalone() const { return standalone; }
    bool is_imgui_dragging() const { return imgui_dragging; }
    bool is_imgui_focused() const { return imgui_focused; }
    point get_pixel_factor() const { return pixel_factor; }
    point get_drag_start() const { return drag_start; }
    point get_press_position() const { return press_position; }
    point get_press_offset() const { return press_offset; }
    kvn_ioreceiver_widget& x_receiver() const { return *x_input; }
    kvn_ioreceiver_widget& y_receiver() const { return *y_input; }

protected:
    // The Control rule: keeps the larger component, y on a tie.
    static void apply_ctrl_axis_rule(double& dx, double& dy);
    // Press and ImGui press: without Control an unselected pivot first
    // clears the selection, then it joins; then every drag start is taken.
    void select_for_drag();
    void sends(float kind);

    float scale = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    bool imgui_dragging = false;
    point press_position{0.0, 0.0};
    point press_offset{0.0, 0.0};
    point drag_start{0.0, 0.0};
    bool standalone = false;
    std::unique_ptr<kvn_ioreceiver_widget> x_input;
    std::unique_ptr<kvn_ioreceiver_widget> y_input;
    point pixel_factor{1.0, 1.0};
    bool imgui_focused = false;

private:
    void press_at(const t_widget_mouse_event& event);
    void drag_to(const t_widget_mouse_event& event);
    void show_sizing_cursor(bool on) const;
    // The ImGui handle's per-frame parts.
    void nudge_with_arrow_keys();
    void follow_imgui_drag(double kx, double ky);
    // Moves by a delta in pivot units from the drag start: alone when
    // standalone, else the whole selection (without undo).
    void move_from_drag_start(double dx, double dy);
};
