/*
 * Measures how long one item has been hovered on the caller's clock and turns such a time into
 * tooltip line counts and label scroll positions.
 */
#include "imgui/items/kvn_imgui_hover_timer.h"

#include <algorithm>
#include <cmath>

double kvn_imgui_hover_timer::hovered_for(ImGuiID item, bool hovered, double now_ms) {
    if (!hovered) {
        // An unhovered item clears the timer only when it is the one being timed.
        if (item_ == item) item_ = 0;
        return -1.0;
    }
    if (item_ != item) {
        item_ = item;
        since_ms_ = now_ms;
    }
    return std::max(0.0, now_ms - since_ms_);
}

double kvn_imgui_hover_timer::time_of(ImGuiID item, double now_ms) const {
    if (item_ == 0 || item_ != item) return -1.0;
    return std::max(0.0, now_ms - since_ms_);
}

int kvn_imgui_tooltip_lines(double hover_ms) {
    const double seconds = hover_ms / 1000.0;
    if (seconds < 2.0) return 5;
    // At 2350 ms this gives 5 + 3 = 8 lines.
    return 5 + static_cast<int>(std::floor((seconds - 2.0) * 10.0));
}

int kvn_imgui_label_scroll(double hover_ms, int count, int fitting) {
    if (fitting >= count || hover_ms <= 0.0) return 0;
    // With count 10 and fitting 6, 600 ms gives 2, and 1000 ms or more gives 4.
    const int steps = static_cast<int>(hover_ms / 250.0);
    return std::clamp(steps, 0, count - fitting);
}
