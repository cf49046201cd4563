// kvn_zoompanctrl: a compact zoom and pan control. A number field shows the
// zoom in percent; right of it a face acts like a joystick: pressing its
// left half and moving the pointer away pans continuously, its right half
// zooms continuously (every frame while the button is held, faster the
// farther the pointer is from the press point). A double click on the left
// half resets the pan, on the right half the zoom.
//
// Every zoom change goes through the number field: it clamps the
// percentage to 50..1000 and reports back, and both zoom factors become
// that whole percentage. The owner applies the result to its drawing with
// apply_transform before drawing the zoomed content.
//
// The target hears (target index, 0, 0, kind_zoom_changed) and
// (target index, 0, 0, kind_pan_changed), and every mouse event the control
// gets as (target index, value, 0, event kind).
//
// Kind number 46. GUI thread only.
#pragma once
#include <cstdint>
#include <memory>

#include "widgetkinds/sliders/kvn_intcontrol.h"
#include "widgets/kvn_widget.h"

class kvn_zoompanctrl : public kvn_widget {
public:
    static constexpr int kind = kvn_widget_kind::zoom_pan_control;
    // Notification kinds sent to the target.
    static constexpr float kind_zoom_changed = 45.0f;
    static constexpr float kind_pan_changed = 46.0f;
    // reset modes.
    static constexpr int reset_all = 0;
    static constexpr int reset_pan = 1;
    static constexpr int reset_zoom = 2;
    // The number field's target index.
    static constexpr std::int32_t zoom_control_index = 0;

    // Needs a widget registry (the number field refers to the control).
    kvn_zoompanctrl();
    ~kvn_zoompanctrl() override;

    int get_type_id() const override { return kind; }
    // The number field's width plus the face's.
    float get_width() const override;
    void handle_mouseevent(const t_widget_mouse_event& event) override;
    // The number field, the face right of it, and while pressed one step of
    // panning or zooming towards the pointer.
    void draw() override;
    void receive_notification(const t_widget_notification& notification) override;

    // Multiplies the current GL matrix by the zoom, then the pan; with
    // centred set the zoom keeps the centre of the unit square in place.
    void apply_transform(bool centred);
    // reset_pan, reset_zoom (to reset_zoom_x, reset_zoom_y) or reset_all.
    void reset(int mode);
    // (target index, 0, 0, kind) to the target, when there is one.
    void notify(float notification_kind);

    kvn_intcontrol& get_zoom_control() { return *zoom_control; }

    double pan_x = 0.0;  // in the owner's units
    double pan_y = 0.0;
    double zoom_x = 1.0;
    double zoom_y = 1.0;
    // The zoom a zoom reset restores; owners may change it.
    double reset_zoom_x = 1.0;
    double reset_zoom_y = 1.0;
    // The position of the last press (canvas pixels, y up).
    std::int32_t press_x = 0;
    std::int32_t press_y = 0;
    // The last press hit the right half of the face: holding zooms.
    std::uint8_t zoom_drag = 0;

private:
    void draw_face();
    // One frame of the held face: m is the pointer (canvas pixels, y up).
    void step_towards(int mouse_x, int mouse_y);
    void zoom_step(int dy);
    void pan_step(int dx, int dy);
    // The number field set to the zoom as whole percent (truncated).
    void show_zoom_percent(double zoom);
    // Screen x where the face's left half ends (whole pixels).
    int face_centre_x() const;
    void reset_at(int x, int y);

    std::unique_ptr<kvn_intcontrol> zoom_control;
};
