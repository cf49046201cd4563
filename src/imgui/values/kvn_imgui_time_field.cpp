/*
 * Edits a number of milliseconds in the unit the user has picked, with a button beside the field
 * to switch units. The field function draws the drag or timecode editor on a copy, then hands over
 * to the button function, which may store a new unit through the same pointer. That unit takes
 * effect at the next call, since this call's editor is already drawn.
 */
#include <imgui.h>

#include <string>

#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/report/kvn_translation.h"
#include "imgui/values/kvn_imgui_time_fields.h"
#include "imgui/values/kvn_imgui_value_wrappers.h"

namespace {

constexpr float time_field_ms_button_width = 38.0f;

std::string translated_unit(const std::string& name) { return translate(wxString::FromUTF8(name)).utf8_string(); }

// The button with the current unit's name and the popup that lists the
// units in number order. The button ends the row; the popup is laid out with the style's spacing.
void time_unit_button(int* unit, const std::string& id_label, float width) {
    std::map<int, std::string>& units = time_field_units();
    const std::string button = translated_unit(units[*unit]) + "##" + std::to_string(524);
    // The field's label is part of the popup's id, so fields with different labels in one window
    // open separate popups.
    const std::string popup = id_label + "timeunit_select_popup";
    if (ImGui::Button(button.c_str(), ImVec2(width, 0.0f))) ImGui::OpenPopup(popup.c_str());
    // Undoes the push made in kvn_imgui_time_field. It must stay ahead of the early return below,
    // or the style stack would be left unbalanced whenever the popup is closed.
    ImGui::PopStyleVar();
    if (!ImGui::BeginPopup(popup.c_str())) return;
    for (const auto& [number, name] : units) {
        const std::string item = translated_unit(name) + "##" + std::to_string(537);
        if (ImGui::Selectable(item.c_str())) *unit = number;
    }
    ImGui::EndPopup();
}

}  // namespace

std::map<int, std::string>& time_field_units() {
    static std::map<int, std::string> units{{0, "ms"}, {1, "hh:mm:ss:ff"}};
    return units;
}

bool kvn_imgui_time_field(int* unit, const char* label, int* milliseconds, float speed, int minimum, int maximum,
                          const char* format) {
    const std::string id_label = "##" + std::string(label);
    int copy = *milliseconds;
    bool changed = false;
    // Zero spacing makes the button touch the field; time_unit_button pops this.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, 0.0f));
    // Stays 0 for a unit other than 0 and 1: no editor is drawn then, and ImGui sizes the button
    // to its text.
    float button_width = 0.0f;
    if (*unit == 0) {
        changed = kvn_imgui_drag_int_ref(id_label.c_str(), copy, speed, minimum, maximum, format);
        ImGui::SameLine();
        button_width = time_field_ms_button_width * get_dpi_scale();
    } else if (*unit == 1) {
        changed = kvn_imgui_time_input_ms(id_label.c_str(), &copy, maximum, 0.0f);
        ImGui::SameLine();
        button_width = 2 * ImGui::GetStyle().FramePadding.x + ImGui::CalcTextSize("hh:mm:ss:ff").x;
    }
    time_unit_button(unit, id_label, button_width);
    if (changed) *milliseconds = copy;
    return changed;
}
