// kvn_bitmask_painter_view: the bitmask painter inside the keystone
// editor's Mapping View while the editor is in bitmask mode, widget kind 37
// like the painter it stands for. The view draws the output as the unit
// square under its own matrices; this widget covers that square: drawn
// there each frame it takes the mouse events of the square from the widget
// registry and hands them to the painter (positions across the square,
// y up), finds the mask position under the pointer with the painter's
// coordinate pass, and draws the mask, the polygon's outline and the pen's
// circle over the view's output frame. It is not hit while a view under the
// pointer pans.
//
// GUI thread only; the drawing needs the program's GL context current.
#pragma once
#include <cstdint>
#include <utility>

#include "widgets/kvn_widget.h"

class kvn_bitmask_painter;
class kvn_keystone2;

class kvn_bitmask_painter_view : public kvn_widget {
public:
    static constexpr int kind = 37;

    // The editor (and its painter) outlive the view.
    explicit kvn_bitmask_painter_view(kvn_keystone2& editor);

    int get_type_id() const override { return kind; }
    bool hit_test(int x, int y) const override;
    void handle_mouseevent(const t_widget_mouse_event& event) override;

    // Under the view's matrices: takes the unit square as its screen
    // rectangle and, while the pointer is over the view (hovered), draws
    // the coordinate pass and reads the mask position under the pointer at
    // canvas position pointer (GL window coordinates, y up). The view's
    // output frame must be drawn over it afterwards.
    void measure(bool hovered, std::pair<int, int> pointer);
    // After the output frame: the mask, the polygon's outline and the pen's
    // circle (aspect: the output's width over its height).
    void draw_overlay(double aspect);

private:
    kvn_keystone2& editor_;
    kvn_bitmask_painter& painter_;
};
