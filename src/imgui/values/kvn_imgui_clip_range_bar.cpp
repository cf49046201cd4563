/*
 * Edits up to three floats in place on one horizontal bar and reports whether one of them changed.
 * The entry function works out one pixel layout, opens a scope for group, ids and grab size, and
 * passes the values to run_range_bar. There the items are registered first, then hover and
 * activation are settled, then the slider behaviours run. Drawing comes last because it needs the
 * grab rectangles that those behaviours fill in.
 */
#include "imgui/values/kvn_imgui_clip_range_bar.h"

#include <imgui_internal.h>

#include <array>
#include <cmath>
#include <vector>

#include "foundation/text/kvn_c_numeric_scope.h"
#include "imgui/items/kvn_imgui_item_activation.h"

namespace {

// The bar is measured in units of 1/18 frame height, so it follows the font and padding: a frame
// height of 27 gives a unit of 1.5 and a bar 26 * 1.5 = 39 pixels high.
constexpr float range_bar_units_per_frame_height = 18.0f;
constexpr float range_bar_snap_distance = 0.08f;
constexpr ImU32 range_marker_lit = 0xFFB3B3B3;
constexpr ImU32 range_marker = 0xFF747474;
constexpr ImU32 range_knob_shine = 0xFFB4B4B4;
constexpr ImU32 range_knob_playing = 0xFF00DC00;

// One of the bar's three values: its id, where it is hovered and its grab.
struct range_value {
    // Points at the caller's float; the slider writes through it directly, so there is no copy to
    // carry back.
    float* value = nullptr;
    ImGuiID id = 0;
    bool hovered = false;
    ImRect grab;

    bool active() const { return GImGui->ActiveId == id; }
    // The grab is empty before behave has run and when the rectangle is too narrow for a slider;
    // the marker and the knob are then not drawn.
    bool grab_valid() const { return grab.Max.x > grab.Min.x; }
    float grab_centre() const { return (grab.Min.x + grab.Max.x) / 2; }
    ImU32 frame_colour() const { return kvn_imgui_frame_colour(id, hovered); }
    // The horizontal slider behaviour over 0..1 in the rectangle.
    bool behave(const ImRect& rect) {
        const float low = 0.0f, high = 1.0f;
        // The slider rounds a dragged value to what this format can show, so the format also sets
        // the precision of the edit.
        const char* format = ImGui::DataTypeGetInfo(ImGuiDataType_Float)->PrintFmt;
        return ImGui::SliderBehavior(rect, id, ImGuiDataType_Float, value, &low, &high, format, 0, &grab);
    }
};

// Screen pixels, valid for one frame. The keys slide over band and the position over slider; both
// span the same x range, so equal values stand at the same x.
struct range_bar_layout {
    float unit;
    ImRect item, band, slider, track;
};

range_bar_layout make_range_bar_layout(ImVec2 origin, float width) {
    range_bar_layout l{};
    const float u = ImGui::GetFrameHeight() / range_bar_units_per_frame_height;
    l.unit = u;
    l.item = ImRect(origin.x, origin.y, origin.x + width, origin.y + 26 * u);
    l.band = ImRect(origin.x + 5 * u, origin.y, origin.x + width - 5 * u, origin.y + 26 * u);
    l.slider = ImRect(origin.x + 5 * u, origin.y + 4 * u, origin.x + width - 5 * u, origin.y + 22 * u);
    // The track is what remains of the 18 unit high slider after 7 units above and below: 4 units,
    // or 6 pixels at unit 1.5.
    l.track = ImRect(l.slider.Min.x + 9 * u, l.slider.Min.y + 7 * u, l.slider.Max.x - 9 * u, l.slider.Max.y - 7 * u);
    return l;
}

ImRect key_in_area(const range_bar_layout& l, float key_in) {
    // Right edge of the area that takes the mouse for key in. With unit 1, origin 0 and width 300
    // the band runs from 5 to 295, so 0.5 gives 5 + 10 + 0.5 * 272 = 151.
    const float x = l.band.Min.x + 10 * l.unit + key_in * (l.band.GetWidth() - 18 * l.unit);
    return ImRect(l.item.Min.x, l.item.Min.y, x, l.item.Min.y + 6 * l.unit);
}

ImRect key_out_area(const range_bar_layout& l, float key_out) {
    // Left edge for key out, two units less than the key-in formula: 149 in the same example.
    // Equal keys therefore overlap by two units, and the order of the hover tests settles which
    // one gets the mouse.
    const float x = l.band.Min.x + 8 * l.unit + key_out * (l.band.GetWidth() - 18 * l.unit);
    return ImRect(x, l.item.Min.y, l.item.Max.x, l.item.Min.y + 6 * l.unit);
}

// A key's behaviour over the band. A counted change (no Shift) snaps the key
// to the position with Ctrl when close, then keeps key in <= key out by
// moving the other key.
bool behave_key(range_value& key, const range_value& position, const ImRect& band, float* other, bool is_key_in) {
    if (!key.behave(band)) return false;
    const ImGuiIO& io = ImGui::GetIO();
    // The slider has already written the key. With Shift that write stays, but it is not snapped,
    // not passed on to the other key and not reported.
    if (io.KeyShift) return false;
    // With the position at 0.50 a key dragged to 0.45 jumps to 0.50, while one at 0.40 stays.
    if (io.KeyCtrl && std::fabs(*position.value - *key.value) < range_bar_snap_distance) {
        *key.value = *position.value;
        // The grab was placed for the unsnapped value; without this the marker would be drawn
        // beside the position in this frame. It relies on the position's behaviour having run
        // before.
        key.grab = position.grab;
    }
    // Tested after the snap, so the final value counts: key in moved to 0.7 with key out at 0.6
    // sets key out to 0.7. A null other means the clip has just this key.
    if (other && (is_key_in ? *key.value > *other : *other > *key.value)) *other = *key.value;
    ImGui::MarkItemEdited(key.id);
    return true;
}

// Key-in marker (mirrored for key out: the bar is one pixel wide there).
void draw_key_marker(const range_value& key, float unit, bool is_key_in) {
    if (!key.grab_valid()) return;
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImU32 colour = ImGui::GetColorU32(key.hovered || key.active() ? range_marker_lit : range_marker);
    const float c = key.grab_centre(), top = key.grab.Min.y, bottom = key.grab.Max.y;
    // The flag points away from the stem, to the left for key in and to the right for key out.
    const float side = is_key_in ? -5 * unit : 5 * unit;
    if (is_key_in) {
        draw->AddRectFilled(ImVec2(c - unit, top), ImVec2(c, bottom), colour);
    } else {
        draw->AddRectFilled(ImVec2(c, top), ImVec2(c + 1.0f, bottom), colour);
    }
    draw->AddTriangleFilled(ImVec2(c + side, top), ImVec2(c, top), ImVec2(c, top + 5 * unit), colour);
    // The side is negative for key in, so fmin and fmax put the corners in left-to-right order.
    draw->AddRectFilled(ImVec2(std::fmin(c, c + side), top - 2 * unit), ImVec2(std::fmax(c, c + side), top), colour);
}

// ImDrawList::AddCircleFilled with a segment count, through points of the
// unit circle worked out once per count (the same angles, so the same
// vertices) in place of two sines per point and frame.
void range_circle_filled(ImDrawList* draw, const ImVec2& centre, float radius, ImU32 colour, int segments) {
    if ((colour & IM_COL32_A_MASK) == 0 || radius <= 0.0f) return;
    // Keeps the index inside the array and steps at 2 or more, so the division by steps below
    // cannot be by zero even for a tiny unit.
    segments = ImClamp(segments, 3, IM_DRAWLIST_CIRCLE_AUTO_SEGMENT_MAX);
    // Filled on first use of a count and kept for the rest of the run. There is no lock, so the
    // function depends on being called from one thread.
    static std::array<std::vector<ImVec2>, IM_DRAWLIST_CIRCLE_AUTO_SEGMENT_MAX + 1> unit_circles;
    std::vector<ImVec2>& unit = unit_circles[static_cast<std::size_t>(segments)];
    if (unit.empty()) {
        const int steps = segments - 1;
        // Stops one step short of the full turn, as the last point would repeat the first: 12
        // segments give 330 degrees in 11 steps, so 12 points 30 degrees apart.
        const float a_max = (IM_PI * 2.0f) * (static_cast<float>(segments) - 1.0f) / static_cast<float>(segments);
        for (int i = 0; i <= steps; ++i) {
            const float a = (static_cast<float>(i) / static_cast<float>(steps)) * a_max;
            unit.emplace_back(ImCos(a), ImSin(a));
        }
    }
    for (const ImVec2& point : unit) draw->PathLineTo(ImVec2(centre.x + point.x * radius, centre.y + point.y * radius));
    draw->PathFillConvex(colour);
}

void draw_position_knob(const range_value& position, float u, bool playing) {
    if (!position.grab_valid()) return;
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const bool active = position.active();
    const ImU32 dark = ImGui::GetColorU32(active ? 0xFF828282u : position.hovered ? 0xFF7D7D7Du : 0xFF787878u);
    const ImU32 light = ImGui::GetColorU32(active ? 0xFFAAAAAAu : position.hovered ? 0xFFA0A0A0u : 0xFF969696u);
    const ImVec2 c = position.grab.GetCenter();
    const auto large = static_cast<int>(24 * u);
    const auto small = static_cast<int>(12 * u);
    // The discs are painted from back to front. The shine is shifted one unit up and left, so the
    // light disc of the same radius leaves a thin crescent of it visible there.
    range_circle_filled(draw, c, 8 * u, dark, large);
    range_circle_filled(draw, ImVec2(c.x - u, c.y - u), 7 * u, range_knob_shine, large);
    range_circle_filled(draw, c, 7 * u, light, large);
    range_circle_filled(draw, ImVec2(c.x + u, c.y + u), 2 * u, range_knob_shine, small);
    draw->AddCircleFilled(ImVec2(c.x - u, c.y - u), 2 * u, dark);
    draw->AddCircleFilled(c, 2.3f * u, playing ? range_knob_playing : light);
}

// The strip of a key from the bar's end to its grab, along the band's top.
void draw_key_strip(const range_value& key, const range_bar_layout& l, bool is_key_in) {
    ImGui::RenderNavHighlight(l.band, key.id);
    const float c = key.grab_centre();
    // Key in fills from the left end to its grab and key out from its grab to the right end, so
    // the strips cover the parts outside the two keys.
    const ImVec2 from(is_key_in ? l.item.Min.x : c, l.band.Min.y);
    const ImVec2 to(is_key_in ? c : l.item.Max.x, l.band.Min.y + 6 * l.unit);
    ImGui::RenderFrame(from, to, key.frame_colour(), true, 0.0f);
}

// Later shapes cover earlier ones: the strips go over the track, the markers over the strips and
// border, and the knob over everything.
void draw_range_bar(const range_bar_layout& l, const range_value& position, const range_value* key_in,
                    const range_value* key_out, bool playing) {
    const float u = l.unit;
    ImGui::RenderNavHighlight(l.track, position.id);
    ImGui::RenderFrame(l.track.Min, l.track.Max, position.frame_colour(), true, 12 * u);
    const ImU32 played = position.active()  ? kvn_range_bar_played_active
                         : position.hovered ? kvn_range_bar_played_hovered
                                            : kvn_range_bar_played;
    // The played part ends at the knob's centre, so its edge is hidden under the knob.
    ImGui::RenderFrame(l.track.Min, ImVec2(position.grab_centre(), l.track.Max.y), ImGui::GetColorU32(played), true,
                       0.0f);
    if (key_in) draw_key_strip(*key_in, l, true);
    if (key_out) draw_key_strip(*key_out, l, false);
    ImGui::GetWindowDrawList()->AddRect(l.item.Min, l.item.Max, ImGui::GetColorU32(ImGuiCol_Border), 0.0f, 0, 1.0f);
    if (key_in) draw_key_marker(*key_in, u, true);
    if (key_out) draw_key_marker(*key_out, u, false);
    draw_position_knob(position, u, playing);
}

bool activate_range_value(const range_value& v, ImGuiWindow* window) {
    if (!kvn_imgui_activation_requested(v.id, v.hovered)) return false;
    kvn_imgui_activate_item(v.id, window);
    return true;
}

// Registers the items, draws the handles and runs the behaviours; false when
// the bar or one of its parts is clipped.
bool run_range_bar(ImGuiWindow* window, const range_bar_layout& l, ImGuiID item_id, range_value& position,
                   const kvn_wptr<kvn_widget>& position_widget, bool playing, range_value* key_in,
                   const kvn_wptr<kvn_widget>& key_in_widget, range_value* key_out,
                   const kvn_wptr<kvn_widget>& key_out_widget, bool& changed) {
    ImGui::ItemSize(l.item, GImGui->Style.FramePadding.y);
    // ItemAdd is false for a clipped item. Leaving here skips the behaviours as well, so no value
    // changes in that frame.
    if (!ImGui::ItemAdd(l.item, item_id) || !ImGui::ItemAdd(l.track, position.id)) return false;
    position_widget.get()->draw_wire_handle(l.track.Max.x, l.track.Min.y);
    ImRect in_area, out_area;
    if (key_in) {
        // Uses the value from before this frame's edit, which is where the key was last shown to
        // the user.
        in_area = key_in_area(l, *key_in->value);
        if (!ImGui::ItemAdd(in_area, key_in->id)) return false;
        key_in_widget.get()->draw_wire_handle(in_area.Min.x, in_area.Min.y);
    }
    if (key_out) {
        out_area = key_out_area(l, *key_out->value);
        if (!ImGui::ItemAdd(out_area, key_out->id)) return false;
        key_out_widget.get()->draw_wire_handle(out_area.Max.x, out_area.Min.y);
    }

    // ImGui gives the hover to the first item that claims it. The slider starts 4 units down and
    // the key areas end at 6, so the position wins in that overlap, and key in wins over key out.
    position.hovered = ImGui::ItemHoverable(l.slider, position.id);
    if (key_in) key_in->hovered = ImGui::ItemHoverable(in_area, key_in->id);
    if (key_out) key_out->hovered = ImGui::ItemHoverable(out_area, key_out->id);
    // At most one value is activated per frame, tried in the order position, key in, key out. This
    // comes before the behaviours because a slider only moves the value of the active item.
    if (!activate_range_value(position, window) && !(key_in && activate_range_value(*key_in, window)) && key_out)
        activate_range_value(*key_out, window);

    // The behaviour stands first in the condition so that it also runs with Shift held; otherwise
    // the grab would stay empty and the knob would vanish.
    if (position.behave(l.slider) && !ImGui::GetIO().KeyShift) {
        ImGui::MarkItemEdited(position.id);
        changed = true;
    }
    // Key in runs before key out, so a key out that it pushes gets its grab from the new value in
    // the same frame.
    if (key_in && behave_key(*key_in, position, l.band, key_out ? key_out->value : nullptr, true)) changed = true;
    if (key_out && behave_key(*key_out, position, l.band, key_in ? key_in->value : nullptr, false)) changed = true;
    draw_range_bar(l, position, key_in, key_out, playing);
    return true;
}

// The group, the label's id scope and the grab size of one bar, also
// restored when a missing widget throws.
class range_bar_scope {
public:
    range_bar_scope(const char* label, float grab_min_size) : kept_grab_min_size_(GImGui->Style.GrabMinSize) {
        ImGui::BeginGroup();
        ImGui::PushID(label);
        GImGui->Style.GrabMinSize = grab_min_size;
    }
    // Undoes the constructor's steps in reverse order, also on the early return for a clipped
    // part.
    ~range_bar_scope() {
        GImGui->Style.GrabMinSize = kept_grab_min_size_;
        ImGui::PopID();
        ImGui::EndGroup();
    }
    // A copy would pop the id and end the group a second time.
    range_bar_scope(const range_bar_scope&) = delete;
    range_bar_scope& operator=(const range_bar_scope&) = delete;

private:
    float kept_grab_min_size_;
};

// The id depends on the id stack, so this must be called inside range_bar_scope; the label pushed
// there keeps bars with different labels apart.
ImGuiID range_value_id(int index) {
    ImGui::PushID(index);
    const ImGuiID id = ImGui::GetID("");
    ImGui::PopID();
    return id;
}

}  // namespace

bool kvn_imgui_clip_range_bar(const char* label, float* position, const kvn_wptr<kvn_widget>& position_widget,
                              bool playing, float* key_in, const kvn_wptr<kvn_widget>& key_in_widget, float* key_out,
                              const kvn_wptr<kvn_widget>& key_out_widget) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) return false;
    const kvn_c_numeric_scope numbers;
    // Taken before the scope pushes the label, so the bar's own id belongs to the surrounding id
    // scope.
    const ImGuiID item_id = window->GetID(label);
    const range_bar_layout layout = make_range_bar_layout(window->DC.CursorPos, ImGui::CalcItemWidth());
    const range_bar_scope scope(label, 14 * layout.unit);
    range_value position_value{position, range_value_id(0), false, {}};
    // For an absent key the struct is only a placeholder: run_range_bar gets a null pointer
    // instead and never reads it.
    range_value in_value{key_in, key_in ? range_value_id(1) : item_id, false, {}};
    range_value out_value{key_out, key_out ? range_value_id(2) : item_id, false, {}};

    bool changed = false;
    const bool drawn =
        run_range_bar(window, layout, item_id, position_value, position_widget, playing, key_in ? &in_value : nullptr,
                      key_in_widget, key_out ? &out_value : nullptr, key_out_widget, changed);
    return drawn && changed;
}
