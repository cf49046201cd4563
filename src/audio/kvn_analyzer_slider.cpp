/*
 * Draws one band slider over the analyzer's graph, lets the mouse edit it, and saves and loads its
 * window. Position, width and sensitivity are atomics shared with the audio thread, so drawing and
 * XML code work on local copies and store them back. The measured level travels the other way and
 * becomes the slider's value only through apply_level. The container keeps the start of a drag and
 * carries out a removal.
 */
#include "audio/kvn_analyzer_slider.h"

#include <imgui.h>
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "audio/kvn_analyzer_sliders_container.h"
#include "foundation/report/kvn_translation.h"
#include "foundation/xml/kvn_xml_values.h"
#include "imgui/values/kvn_imgui_sensitivity_slider.h"
#include "widgets/kvn_audioanalyzer_channels.h"

namespace {

float rounded(float value) { return std::round(value); }

}  // namespace

kvn_analyzer_slider::kvn_analyzer_slider(std::int32_t local_id, kvn_analyzer_sliders_container& container)
    : local_id_(local_id), container_(container) {
    const wxString id_text = wxString::Format("%d", static_cast<int>(local_id));
    set_name("audio channel " + id_text + " / shift-drag to create link");
    set_address(kvn_audioanalyzer_channels::address_prefix + id_text);
}

kvn_analyzer_slider::~kvn_analyzer_slider() = default;

void kvn_analyzer_slider::store_xml(TiXmlNode* parent) {
    auto element = std::make_unique<TiXmlElement>(element_name);
    TiXmlElement* written = element.get();
    const float width_value = width();
    const float position_value = position();
    const float sensitivity_value = sensitivity();
    const int id_value = local_id_;
    // The calls nest, each handing the element to the next, so the innermost runs first: width,
    // position, sensitivity, local id.
    xml_put_int(xml_put_float(xml_put_float(xml_put_float(written, {"AnalyzerSliderWidth", &width_value}),
                                            {"AnalyzerSliderPosition", &position_value}),
                              {"AnalyzerSliderSensitivity", &sensitivity_value}),
                {"LocalID", &id_value});
    // LinkEndChild makes the parent the owner, hence the release.
    parent->LinkEndChild(element.release());
}

void kvn_analyzer_slider::load_xml(const TiXmlElement* element, std::int32_t) {
    // Starting from the current values lets an attribute the element lacks keep its setting.
    float width_value = width();
    float position_value = position();
    float sensitivity_value = sensitivity();
    auto* read = const_cast<TiXmlElement*>(element);
    xml_get_float(xml_get_float(xml_get_float(read, {"AnalyzerSliderWidth", &width_value}),
                                {"AnalyzerSliderPosition", &position_value}),
                  {"AnalyzerSliderSensitivity", &sensitivity_value});
    set_width(width_value);
    set_position(position_value);
    set_sensitivity(sensitivity_value);
}

void kvn_analyzer_slider::apply_level() {
    const float level = measured_level();
    // An unchanged level is not set again, which spares target and routes a repeat.
    if (level != get_value()) setValue(level);
}

void kvn_analyzer_slider::draw_in_canvas(float handle_width) {
    const ImVec2 canvas = ImGui::GetWindowSize();
    // The range of the handle's left edge: a canvas of 640 and a handle of 20 leave 620, so
    // position 0.5 puts the edge at 310.
    const float travel = canvas.x - handle_width;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, handle_width);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, handle_width);
    ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 0.0f);
    ImGui::PushStyleColor(ImGuiCol_ChildBg, ImVec4(0.0f, 0.0f, 0.0f, 0.0f));
    ImGui::SetCursorPos(ImVec2(travel * position(), 0.0f));
    const std::string child_id = get_address().utf8_string();
    ImGui::BeginChild(child_id.c_str(), ImVec2(handle_width, canvas.y), true,
                      ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar |
                          ImGuiWindowFlags_NoCollapse);
    const ImVec2 corner = ImGui::GetCursorScreenPos();
    ImGui::PushStyleVar(ImGuiStyleVar_GrabRounding, handle_width);
    ImVec4 frame = ImGui::GetStyle().Colors[ImGuiCol_FrameBg];
    frame.x *= 0.25f;
    frame.y *= 0.25f;
    frame.z *= 0.25f;
    ImGui::PushStyleColor(ImGuiCol_FrameBg, frame);
    float width_copy = width();
    float sensitivity_value = sensitivity();
    const std::string label = std::to_string(get_id()) + "d";
    const bool shift = ImGui::GetIO().KeyShift;
    // The widget edits a copy of the width, and with shift held the change is dropped, because
    // shift-drag creates a link.
    if (kvn_imgui_sensitivity_slider(label.c_str(), ImVec2(handle_width, canvas.y), &width_copy, &sensitivity_value,
                                     get_value()) &&
        !shift)
        set_width(width_copy);
    // Stored whatever the widget returned, with shift held too.
    set_sensitivity(sensitivity_value);
    // IsItemActive speaks of the last item submitted, so it is asked before the wire handle and
    // the popup are handled.
    const bool level_active = ImGui::IsItemActive();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
    draw_wire_handle(corner.x + 6.0f, corner.y + 5.0f);
    if (ImGui::BeginPopupContextItem("remove analizer slider", ImGuiPopupFlags_MouseButtonRight)) {
        const wxString entry = translate("Delete slider") + "##80";
        if (ImGui::MenuItem(entry.utf8_str())) container_.remove_slider(this);
        ImGui::EndPopup();
    }
    // With a threshold of 0 ImGui reports dragging from the press on, which gives
    // follow_horizontal_drag a frame with zero delta to record the start.
    if (level_active && !shift && ImGui::IsMouseDragging(ImGuiMouseButton_Left, 0.0f)) follow_horizontal_drag(travel);
    ImGui::EndChild();
    // These are the five pushed before the child began; the grab rounding was popped above.
    ImGui::PopStyleVar(5);
    ImGui::PopStyleColor();
    // Drawn after EndChild, so the shape goes into the canvas's draw list; the child's would clip
    // it to the handle's width.
    draw_window_shape(corner.x, corner.y, handle_width, travel, canvas.y);
}

void kvn_analyzer_slider::follow_horizontal_drag(float travel) {
    const ImVec2 delta = ImGui::GetMouseDragDelta(ImGuiMouseButton_Left);
    if (delta.x == 0.0f && delta.y == 0.0f) container_.drag_start = position();
    // A canvas no wider than the handle leaves no travel to divide by.
    if (travel <= 0.0f) return;
    // Measured from the drag's start, not the last frame: start 0.25 and 155 pixels right on a
    // travel of 620 give 0.5.
    const float moved = container_.drag_start + delta.x / travel;
    set_position(std::min(1.0f, std::max(0.0f, moved)));
}

// Fills a bell-like shape, mirrored about the handle's centre, from 20 strips on each side.
void kvn_analyzer_slider::draw_window_shape(float sx, float sy, float handle_width, float travel, float height) const {
    ImDrawList* list = ImGui::GetWindowDrawList();
    // Opacity grows with sensitivity: 0.5 gives (0.5 + 0.4) * 0.2 = 0.18.
    const ImU32 colour = ImGui::GetColorU32(ImVec4(1.0f, 0.7f, 0.0f, (sensitivity() + 0.4f) * 0.2f));
    const float centre = rounded(sx) + rounded(handle_width / 2.0f);
    const float top = rounded(sy);
    const float bottom = top + rounded(height);
    const float h = bottom - top;
    const float half = rounded(travel * width());
    ImVec2 right(centre, top);
    ImVec2 left(centre, top);
    for (int i = 1; i <= 20; ++i) {
        const float f = static_cast<float>(i) / 20.0f;
        // The depth follows half a cosine wave while dx grows evenly, so the outline is flat at
        // the peak and at the foot. With h = 100, step 5 is 15 down, step 10 is 50 and step 20
        // reaches the bottom.
        const float dy = rounded(h * (0.5f - 0.5f * std::cos(3.14159265f * f)));
        const float dx = rounded(half * f);
        const ImVec2 new_right(centre + dx, top + dy);
        const ImVec2 new_left(centre - dx, top + dy);
        // Each strip is a rectangle from the new depth to the bottom plus a triangle that fills
        // the slope above it.
        list->AddRectFilled(ImVec2(right.x, top + dy), ImVec2(centre + dx, bottom), colour);
        list->AddTriangleFilled(ImVec2(right.x, top + dy), right, new_right, colour);
        list->AddRectFilled(ImVec2(centre - dx, top + dy), ImVec2(left.x, bottom), colour);
        list->AddTriangleFilled(left, ImVec2(left.x, top + dy), new_left, colour);
        right = new_right;
        left = new_left;
    }
}
