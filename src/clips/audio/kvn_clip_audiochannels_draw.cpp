// The routing's patch panel: the output column, the media channels' column
// and the wires between them. Routing is done by drag and drop between the
// radio buttons; every payload type carries the owning clip's id text, so
// the panels of two clips never take each other's drags.
#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "clips/audio/kvn_clip_audiochannels.h"
#include "clips/audio/kvn_clip_audiochannels_outchannel.h"
#include "foundation/report/kvn_translation.h"
#include "imgui/items/kvn_imgui_wire_curve.h"

namespace {

// No drag preview tooltip, no highlight of the drop target.
constexpr ImGuiDragDropFlags routing_drag_flags =
    ImGuiDragDropFlags_SourceNoPreviewTooltip | ImGuiDragDropFlags_AcceptNoDrawDefaultRect;
constexpr const char* routing_from_target = "AUDIO_FROM_TARGET";
constexpr const char* routing_from_source = "AUDIO_FROM_SOURCE";
constexpr const char* routing_relink = "AUDIO_RELINK";
// Where the output column starts, in frame heights from the right.
constexpr float routing_column_room = 12.8f;
constexpr float routing_column_offset = 7.4f;

std::string routing_payload_type(const wxString& id_text, const char* kind) {
    return std::string(id_text.utf8_str()) + kind;
}

void routing_send_index(const wxString& id_text, const char* kind, std::int32_t index) {
    ImGui::SetDragDropPayload(routing_payload_type(id_text, kind).c_str(), &index, sizeof(index));
}

// The index a delivered payload of that type carries; false for another
// type, no delivery yet, or data that is not one 4-byte index.
bool routing_take_index(const wxString& id_text, const char* kind, std::int32_t& index) {
    const ImGuiPayload* payload = ImGui::AcceptDragDropPayload(routing_payload_type(id_text, kind).c_str());
    if (!payload || !payload->Data || payload->DataSize != static_cast<int>(sizeof(std::int32_t))) return false;
    std::memcpy(&index, payload->Data, sizeof(index));
    return true;
}

ImVec2 routing_anchor_here(float h) {
    const ImVec2 cursor = ImGui::GetCursorScreenPos();
    return ImVec2(cursor.x + h / 2.0f, cursor.y + h / 2.0f);
}

ImVec2 routing_point(const std::array<float, 2>& p) { return ImVec2(p[0], p[1]); }

}  // namespace

t_audio_source_entry* kvn_clip_audiochannels::find_source_entry(std::int32_t media_channel) {
    const auto found =
        std::find_if(source_entries.begin(), source_entries.end(),
                     [media_channel](const t_audio_source_entry& e) { return e.index == media_channel; });
    return found == source_entries.end() ? nullptr : &*found;
}

bool kvn_clip_audiochannels::draw_outputs() {
    // A moved wire lives as long as its drag: a drag that ended while the
    // panel was not drawn leaves nothing to unroute at a later release.
    if (!ImGui::GetDragDropPayload()) relink_channel = no_relink;
    const float h = ImGui::GetFrameHeight();
    ImGui::SetCursorPos(ImVec2(panel_origin[0], panel_origin[1]));
    const float x = std::max(ImGui::GetContentRegionAvail().x - routing_column_room * h, 0.0f) +
                    routing_column_offset * h + ImGui::GetStyle().WindowPadding.x;
    ImGui::NewLine();
    ImGui::SameLine(x);
    ImGui::TextUnformatted(translate("Output").utf8_str());
    bool changed = false;
    bool any_hovered = false;
    for (const auto& output : outputs) {
        ImGui::NewLine();
        ImGui::SameLine(x);
        if (draw_channel_button(*output)) changed = true;
        if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem)) any_hovered = true;
        ImGui::SameLine();
        ImGui::Text("Channel %d", output->get_index() + 1);
    }
    // A moved wire let go over no output: its output plays nothing.
    if (ImGui::IsMouseReleased(ImGuiMouseButton_Left) && !any_hovered && relink_channel != no_relink) {
        const std::int32_t released = relink_channel;
        relink_channel = no_relink;
        if (unlink(released, kvn_no_index)) changed = true;
    }
    return changed;
}

bool kvn_clip_audiochannels::draw_channel_button(kvn_outchannel& output) {
    const float h = ImGui::GetFrameHeight();
    const ImVec2 anchor = routing_anchor_here(h);
    output.set_anchor(anchor.x, anchor.y);
    ImGui::RadioButton(output.get_imgui_label().utf8_str(), output.is_routed());
    if (ImGui::BeginDragDropSource(routing_drag_flags)) {
        const ImVec2 mouse = ImGui::GetMousePos();
        if (!output.is_routed()) {
            routing_send_index(id_text, routing_from_target, output.get_index());
            draw_wire_curve(ImGui::GetWindowDrawList(), anchor, mouse, wire_colour);
        } else {
            // The output's own wire (draw_wires) follows the pointer.
            output.set_anchor(mouse.x, mouse.y);
            relink_channel = output.get_index();
            routing_send_index(id_text, routing_relink, output.get_index());
        }
        ImGui::EndDragDropSource();
    }
    return accept_output_drop(output);
}

bool kvn_clip_audiochannels::accept_output_drop(kvn_outchannel& output) {
    if (!ImGui::BeginDragDropTarget()) return false;
    bool linked = false;
    std::int32_t index = 0;
    if (routing_take_index(id_text, routing_from_source, index)) {
        // A media channel that left the panel during the drag does nothing.
        if (find_source_entry(index)) linked = link(output.get_index(), index);
    } else if (routing_take_index(id_text, routing_relink, index)) {
        if (get_outchannel(index)) {
            for (const t_audio_source_entry& entry : source_entries)
                if (unlink(index, entry.index) && link(output.get_index(), entry.index)) linked = true;
        }
        relink_channel = no_relink;
    }
    ImGui::EndDragDropTarget();
    return linked;
}

bool kvn_clip_audiochannels::draw_sources() {
    const float h = ImGui::GetFrameHeight();
    bool changed = false;
    for (t_audio_source_entry& entry : source_entries) {
        ImGui::SetCursorPosY(ImGui::GetCursorPosY() + h);
        const ImVec2 anchor = routing_anchor_here(h);
        entry.anchor = {anchor.x, anchor.y};
        ImGui::RadioButton(entry.label.utf8_str(), true);
        if (ImGui::BeginDragDropSource(routing_drag_flags)) {
            routing_send_index(id_text, routing_from_source, entry.index);
            draw_wire_curve(ImGui::GetWindowDrawList(), ImGui::GetMousePos(), anchor, wire_colour);
            ImGui::EndDragDropSource();
        }
        if (ImGui::BeginDragDropTarget()) {
            std::int32_t output = 0;
            // An output that is gone (the routing changed during the drag)
            // does nothing.
            if (routing_take_index(id_text, routing_from_target, output) && get_outchannel(output) &&
                link(output, entry.index))
                changed = true;
            ImGui::EndDragDropTarget();
        }
    }
    return changed;
}

void kvn_clip_audiochannels::draw_wires() {
    ImDrawList* list = ImGui::GetWindowDrawList();
    for (const auto& output : outputs) {
        const int value = output->get_int_value();
        if (value < 0) continue;
        const t_audio_source_entry* entry = find_source_entry(value);
        if (!entry) continue;
        draw_wire_curve(list, routing_point(output->get_anchor()), routing_point(entry->anchor), wire_colour);
    }
}
