// The side panel's pivot editor: the selected grid pivots' output position
// in pixels of the render size, their texture coordinate as a fraction and
// in pixels, and their colour.
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <string>

#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/report/kvn_translation.h"
#include "keystone/elements/kvn_keystone2pivot.h"
#include "keystone/kvn_keystone2.h"
#include "keystone/views/kvn_keystone2_side_panel.h"

namespace {

// ImGui hides what follows ## but hashes the whole label into the widget's ID. The number
// therefore keeps fields apart even where two translations read the same, and it must stay unique
// within the panel.
std::string pivot_editor_label(const char* text, int id) {
    return (translate(text) + wxString::Format("##%d", id)).utf8_string();
}

// Whether every pivot gives the same value (differences below DBL_EPSILON).
bool pivot_editor_all_equal(const std::vector<kvn_keystone2pivot*>& pivots,
                            const std::function<double(const kvn_keystone2pivot&)>& value) {
    // The list must not be empty, since front() has no meaning then; draw_pivot_editor returns
    // before it gets here with no pivots.
    const double first = value(*pivots.front());
    // The others are compared with the first one, not with each other. A NaN fails the comparison
    // even against itself, so the field is then not offered.
    return std::all_of(pivots.begin(), pivots.end(),
                       [&](const kvn_keystone2pivot* pivot) { return std::fabs(value(*pivot) - first) < DBL_EPSILON; });
}

// An integer field showing pixels; a change hands back the new fraction
// (pixels / size).
bool pivot_editor_pixel_field(const std::string& label, int size, int pixels, double& changed) {
    // InputInt edits this local copy in steps of 1, or 100 with Ctrl held. The number is not
    // clamped, so pixels below 0 or beyond the size give fractions outside 0..1.
    int shown = pixels;
    if (!ImGui::InputInt(label.c_str(), &shown, 1, 100)) return false;
    // The caller passes a size of at least 1. With a size of 1920, entering 960 gives 0.5; without
    // an edit, changed keeps its old value.
    changed = static_cast<double>(shown) / static_cast<double>(size);
    return true;
}

}  // namespace

void kvn_keystone2_side_panel::draw_pivot_editor(const std::vector<kvn_wptr<kvn_keystone2pivot>>& selection, bool uv,
                                                 bool position, bool colour) {
    // The weak pointers are resolved once here, and pivots that are gone drop out, so the code
    // below works on plain pointers.
    std::vector<kvn_keystone2pivot*> pivots;
    for (const kvn_wptr<kvn_keystone2pivot>& pivot : selection) {
        if (kvn_keystone2pivot* target = pivot.target()) pivots.push_back(target);
    }
    if (pivots.empty()) return;
    const std::pair<int, int> size = editor_.render_size();
    // At least 1, because both numbers are divisors in the pixel fields.
    const int w = std::max(size.first, 1);
    const int h = std::max(size.second, 1);
    const kvn_keystone2pivot& first = *pivots.front();
    const float s = get_dpi_scale();
    ImGui::PushItemWidth(s * 90.0f);
    // Shared by the pixel fields below and read only after one of them has returned true.
    double changed = 0.0;
    if (position) {
        const auto output_x = [](const kvn_keystone2pivot& p) { return p.get_output_position().first; };
        const auto output_y = [](const kvn_keystone2pivot& p) { return p.get_output_position().second; };
        // An edit writes one value to all pivots, so the field appears only while they agree on
        // it.
        if (pivot_editor_all_equal(pivots, output_x)) {
            const double x = output_x(first);
            // Rounding keeps the shown number stable: 481 of 1920 is stored as 0.25052 and comes
            // back as 481, where truncation could show 480.
            if (pivot_editor_pixel_field(pivot_editor_label("X Position", 1817), w,
                                         static_cast<int>(std::lround(x * w)), changed)) {
                // Only x is shared; every pivot keeps its own y.
                for (kvn_keystone2pivot* pivot : pivots) pivot->set_output_position({changed, output_y(*pivot)});
            }
        }
        if (pivot_editor_all_equal(pivots, output_y)) {
            const double y = output_y(first);
            if (pivot_editor_pixel_field(pivot_editor_label("Y Position", 1830), h,
                                         static_cast<int>(std::lround(y * h)), changed)) {
                for (kvn_keystone2pivot* pivot : pivots) pivot->set_output_position({output_x(*pivot), changed});
            }
        }
    }
    if (uv) {
        const auto u_of = [](const kvn_keystone2pivot& p) { return p.get_u(); };
        const auto v_of = [](const kvn_keystone2pivot& p) { return p.get_v(); };
        if (pivot_editor_all_equal(pivots, u_of)) {
            // DragFloat needs a float, so the double is narrowed for display and written back only
            // after an edit.
            float u = static_cast<float>(first.get_u());
            if (ImGui::DragFloat(pivot_editor_label("uv (u)", 1844).c_str(), &u, 0.001f, 0.0f, 1.0f, "%.4f")) {
                for (kvn_keystone2pivot* pivot : pivots) pivot->set_uv_position({u, pivot->get_v()});
            }
            // Read again because the drag above may just have changed it; the pixel field then
            // shows the new value in the same frame.
            const double now = first.get_u();
            // Adding 0.5 before the cast rounds to the nearest pixel: 0.3333 of 1920 is 639.94 and
            // shows as 640.
            if (pivot_editor_pixel_field(pivot_editor_label("uv (u in px)", 1850), w, static_cast<int>(now * w + 0.5),
                                         changed)) {
                for (kvn_keystone2pivot* pivot : pivots) pivot->set_uv_position({changed, pivot->get_v()});
            }
        }
        if (pivot_editor_all_equal(pivots, v_of)) {
            float v = static_cast<float>(first.get_v());
            if (ImGui::DragFloat(pivot_editor_label("uv (v)", 1860).c_str(), &v, 0.001f, 0.0f, 1.0f, "%.4f")) {
                for (kvn_keystone2pivot* pivot : pivots) pivot->set_uv_position({pivot->get_u(), v});
            }
            const double now = first.get_v();
            if (pivot_editor_pixel_field(pivot_editor_label("uv (v in px)", 1866), h, static_cast<int>(now * h + 0.5),
                                         changed)) {
                for (kvn_keystone2pivot* pivot : pivots) pivot->set_uv_position({pivot->get_u(), changed});
            }
        }
    }
    ImGui::PopItemWidth();
    // Unlike the fields above, the colour is shown even when the pivots differ: it starts from the
    // first pivot's, and an edit gives all of them the picked one.
    if (colour) {
        ImGui::PushItemWidth(s * 130.0f);
        const kvn_color& shown = first.get_color();
        float rgba[4] = {shown.r, shown.g, shown.b, shown.a};
        if (ImGui::ColorEdit4(pivot_editor_label("Color", 1880).c_str(), rgba,
                              ImGuiColorEditFlags_AlphaBar | ImGuiColorEditFlags_AlphaPreviewHalf |
                                  ImGuiColorEditFlags_PickerHueWheel)) {
            const kvn_color picked{rgba[0], rgba[1], rgba[2], rgba[3]};
            for (kvn_keystone2pivot* pivot : pivots) pivot->set_color(picked);
        }
        ImGui::PopItemWidth();
    }
}
