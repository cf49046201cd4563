// draw_main_layout: the per-frame layout pass of the main canvas, run once
// per frame by the canvas's frame drawing after the screen-rectangle list
// was emptied. It lays out the main panes (the middle splitter, the
// right-hand panel tabs, the status field and the editor) through the
// registered kvn_main_layout_host, runs the widget registry's frame update,
// shows what the widget holding the mouse is dragging, and records the
// frame's engine time for the measured frame rate (the frame-time record
// keeps twice the frame rate of config).
//
// GUI thread only, inside an ImGui frame.
#pragma once

class kvn_config;

void draw_main_layout(kvn_config& config);
