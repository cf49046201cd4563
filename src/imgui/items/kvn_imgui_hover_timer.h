// How long the pointer has rested on one ImGui item, on a clock the caller
// gives (milliseconds): the cue grid's tooltips start after a set delay and
// unroll, and its cell labels scroll, by that time. One timer serves many
// items, since the pointer rests on one at a time; another item, or none,
// starts it afresh.
//
// GUI thread only.
#pragma once
#include <cstdint>

#include <imgui.h>

class kvn_imgui_hover_timer {
public:
    // Called once per frame per item with whether it is hovered: the
    // milliseconds it has been hovered (0 on the first frame), or -1 when
    // it is not hovered.
    double hovered_for(ImGuiID item, bool hovered, double now_ms);
    // The hovered item's time; -1 when the item is not the one hovered.
    double time_of(ImGuiID item, double now_ms) const;
    // Forgets the item (the pointer left it without a frame that says so).
    void reset() { item_ = 0; }

private:
    ImGuiID item_ = 0;
    double since_ms_ = 0.0;
};

// The lines of a tooltip shown after resting hover_ms on its item: five
// while the item has been hovered less than two seconds, then ten more per
// further second.
int kvn_imgui_tooltip_lines(double hover_ms);
// The first character shown of a label of count characters of which
// fitting fit, scrolled one character per 250 ms of hovering, stopping at
// the last character.
int kvn_imgui_label_scroll(double hover_ms, int count, int fitting);
