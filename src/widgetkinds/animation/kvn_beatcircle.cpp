/*
 * Turns a sawtooth phase input into a shaped value. setValue takes the step since the last input,
 * scales it by the speed, adds it to phase_total and derives the widget's value from the wrapped
 * sum, so speed and shape can change in mid-run without a restart. The right-click menu of
 * draw_imgui writes beat_type and speed directly, and the next setValue uses them.
 */
#include "widgetkinds/animation/kvn_beatcircle.h"

#include <imgui.h>

#include <cmath>
#include <string>

#include "foundation/report/kvn_translation.h"
#include "imgui/values/kvn_imgui_value_sliders.h"
#include "widgets/events/kvn_modifier_keys.h"
#include "widgets/kvn_widget_kind.h"
#include "widgets/pivots/kvn_mapfacet.h"

namespace {

// Indexed by speed_number, so the order must match that enum and speed_names().
constexpr double beatcircle_speed_factor[4] = {0.25, 0.5, 1.0, 2.0};

template <std::size_t N>
void beatcircle_menu_rows(const std::array<const char*, N>& names, const char* id_stem, int label_id,
                          std::int32_t& chosen) {
    for (std::size_t i = 0; i < N; ++i) {
        const int index = static_cast<int>(i);
        const std::string radio = wxString::Format("##%s%d", id_stem, index).utf8_string();
        if (ImGui::RadioButton(radio.c_str(), chosen == index)) chosen = index;
        ImGui::SameLine(0.0f, -1.0f);
        const std::string text = (translate(names[i]) + "##" + wxString::Format("%d", label_id)).utf8_string();
        // Keeps the rows' ids apart even when two names translate to the same text.
        ImGui::PushID(index);
        if (ImGui::Selectable(text.c_str(), false)) chosen = index;
        ImGui::PopID();
    }
}

}  // namespace

kvn_beatcircle::kvn_beatcircle() { set_range(0.0, 1.0); }

const std::array<const char*, 3>& kvn_beatcircle::beat_type_names() {
    static const std::array<const char*, 3> names{"Bounce", "Slope", "Stop"};
    return names;
}

const std::array<const char*, 4>& kvn_beatcircle::speed_names() {
    static const std::array<const char*, 4> names{"Quarter Speed", "Half Speed", "Normal Speed", "Double Speed"};
    return names;
}

void kvn_beatcircle::setValue(float x) {
    // A NaN let into phase_total would stay there for good.
    if (!std::isfinite(x)) return;
    // An input that is not above the last one counts as a new beat: from 0.9 to 0.1 the step is
    // 0.1 + 1 - 0.9 = 0.2. An equal input counts as a whole beat, so callers should pass changes
    // only.
    float d = x > last_input ? x - last_input
                             : static_cast<float>(static_cast<double>(x) + 1.0 - static_cast<double>(last_input));
    last_input = x;
    if (speed >= quarter_speed && speed <= double_speed)
        d = static_cast<float>(d * beatcircle_speed_factor[static_cast<std::size_t>(speed)]);
    phase_total = std::fmod(phase_total + static_cast<double>(d), 1.0);
    // fmod keeps the sign of its argument, so a negative sum is lifted back into [0, 1).
    if (phase_total < 0.0) phase_total += 1.0;
    const auto p = std::fmod(static_cast<float>(phase_total), 1.0f);
    switch (beat_type) {
        case bounce:
            // The direction flips at each wrap, which keeps the value continuous: as p goes from
            // 0.95 to 0.05, the falling side gives 1 - 0.05 = 0.95.
            if (p < last_wrapped_phase) rising = !rising;
            kvn_widget::setValue(rising ? p : 1.0f - p);
            break;
        case slope: kvn_widget::setValue(p); break;
        default: break;  // Stop: the value stays
    }
    // Kept up to date for all beat types, so that a change to Bounce compares with a recent phase.
    last_wrapped_phase = p;
}

bool kvn_beatcircle::dropped_on(const kvn_wptr<kvn_widget>& target, std::uint32_t /*value*/) {
    if (!target || target.target() == this) return false;
    const int target_kind = target->get_type_id();
    if (target_kind == kvn_widget_kind::slider && kvn_is_shift_down()) {
        store_w(target);
    } else if (target_kind == kvn_widget_kind::map_facet) {
        if (auto* facet = dynamic_cast<kvn_mapfacet*>(target.target())) facet->connect_widget(self());
    }
    return true;
}

bool kvn_beatcircle::draw_imgui(const wxString& label, std::pair<double, double> size) {
    float v = get_value();
    const auto r = static_cast<float>(size.first * 0.5);
    // Read before the circle is drawn, because drawing an item moves ImGui's cursor.
    const ImVec2 c = ImGui::GetCursorScreenPos();
    const std::string id = ("##" + label).utf8_string();
    const bool edited = kvn_imgui_value_circle(id.c_str(), r, &v, 0.0f, 1.0f, "", 0);
    // Belongs to the item drawn last, so nothing may be drawn between the circle and this call.
    if (ImGui::BeginPopupContextItem("beatcircle type menu", ImGuiPopupFlags_MouseButtonRight)) {
        beatcircle_menu_rows(beat_type_names(), "beatcircle_beat_type_", 127, beat_type);
        ImGui::Separator();
        beatcircle_menu_rows(speed_names(), "beatcircle_speed_type_", 138, speed);
        ImGui::EndPopup();
    }
    draw_wire_handle(c.x + 4.0f + 0.2f * r, c.y + 4.0f + 0.2f * r);
    return edited;
}
