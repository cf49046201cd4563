// kvn_draggeablearea: a widget on which the user drags out a rectangle with
// the mouse (the base of the navigator and of the navigable area).
//
// A press starts a rectangle of 1 x 1 pixels at the pointer, moves with the
// button held stretch it, and the release keeps it. The rectangle is kept
// twice, normalised (x1 <= x2, y1 <= y2): in canvas pixels (y up) and
// mapped from the screen rectangle of the last draw onto the bounding box.
// Until the area has been drawn its screen rectangle has no size; the
// mapped rectangle then stays as it was. Every mouse event reaches the
// target as (target index, 0, 0, event kind), hover and leave included.
// While the mouse holds the area a translucent grey box with a light
// outline shows the rectangle (not while an edge is dragged for resizing).
//
// Kind number 58. GUI thread only: one drag at a time for all areas, as the
// mouse dispatch has one active widget.
#pragma once
#include "foundation/math/kvn_color.h"
#include "foundation/math/kvn_rect.h"
#include "widgets/kvn_widget.h"

class kvn_draggeablearea : public kvn_widget {
public:
    static constexpr int kind = kvn_widget_kind::draggeable_area;
    static constexpr kvn_color drag_fill_color{0.3f, 0.3f, 0.3f, 0.3f};
    static constexpr kvn_color drag_outline_color{0.75f, 0.75f, 0.75f, 1.0f};

    kvn_draggeablearea() = default;
    ~kvn_draggeablearea() override = default;

    int get_type_id() const override { return kind; }
    // The widget's own handling, the rectangle by the event kind (press,
    // move with a button held, release), then the target hears the kind.
    void handle_mouseevent(const t_widget_mouse_event& event) override;
    // draw_area_rect(true).
    void draw() override;

    // The widget's own drawing (screen rectangle, hit-test entry, fill in the
    // current colour), then the rectangle when show is set, the area is held
    // and no edge is being dragged.
    virtual void draw_area_rect(bool show);

    // Stores r (canvas pixels) normalised and maps it onto the bounding box.
    void set_drag_rect(const kvn_rect& r);
    // The rectangle alone, held and not edge-dragging; for owners that draw
    // it after their own content.
    void draw_drag_rect();

    const kvn_rect& get_drag_rect_px() const { return drag_rect_px; }
    const kvn_rect& get_drag_rect() const { return drag_rect; }

protected:
    kvn_rect drag_rect_px;  // canvas pixels, y up
    kvn_rect drag_rect;     // bounding-box units

private:
    bool shows_drag_rect() const;
    void draw_drag_box();
};
