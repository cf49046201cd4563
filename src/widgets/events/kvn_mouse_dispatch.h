// Mouse dispatch: which of the widgets drawn into the main canvas a mouse
// event belongs to.
//
// The main canvas hands every mouse event to dispatch_mouse_event. It hit-
// tests the pointer against the screen rectangles of the last drawn frame
// (kvn_screen_rects.h), nearest first, keeps the hovered widget, the active
// widget (the one that holds the mouse from press to release), the last
// pressed widget and the drop target in step, and delivers the event to
// exactly one widget through the widget registry: a press first reaches
// every other widget as "another widget was pressed" (kind 5).
//
// Mouse event kinds (t_widget_mouse_event::kind): -2 hover move, -1 move
// with a button held, 0 press (not the right button), 1 release, 2 double
// click, 3 the pointer left the widget, 5 another widget was pressed, 6
// right press, 7 right release, 10 a re-posted mouse command event, 14 a
// drag went outside the canvas. Positions are canvas pixels, y up.
//
// Threads: GUI thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/math/kvn_rect.h"
#include "foundation/refs/kvn_wptr.h"

class kvn_widget;

namespace kvn_mouse_kind {
inline constexpr int hover = -2;
inline constexpr int drag = -1;
inline constexpr int press = 0;
inline constexpr int release = 1;
inline constexpr int double_click = 2;
inline constexpr int leave = 3;
inline constexpr int other_pressed = 5;
inline constexpr int right_press = 6;
inline constexpr int right_release = 7;
inline constexpr int command = 10;
inline constexpr int drag_outside = 14;
}  // namespace kvn_mouse_kind

// button: the toolkit's button number minus 1 (0 left, 1 middle, 2 right),
// -1 for moves. Reads the pointer position of the current frame.
void dispatch_mouse_event(int button, int kind);

// The identifiers of the widgets whose screen rectangle holds the point and
// whose hit_test agrees, nearest first. A widget drawn twice can appear
// twice; widgets gone since they were drawn are skipped.
std::vector<std::uint32_t> find_widgets_at_point(int x, int y);
// The same, resolved through the registry.
std::vector<kvn_wptr<kvn_widget>> find_topmost_widgets_at(int x, int y);
// True when the widget is the nearest one under the pointer.
bool is_topmost_under_mouse(const kvn_widget& widget);

// Sends the remembered hovered widget a leave event (kind 3) when the new
// one is another widget, then remembers the new one (which may be empty).
void track_hovered_widget(const kvn_wptr<kvn_widget>& widget);
kvn_wptr<kvn_widget> hovered_widget();

// The kind of the event being dispatched, or of the last one (hover before
// the first): hit tests that depend on the kind read it.
int dispatched_mouse_kind();

// x1, y1: the pointer at the last press; x2, y2: at the last move with a
// button held (canvas pixels, y up).
const kvn_rect& drag_rect();
