// The clip's transport row: play and pause, the current time, the play
// mode, the range bar with key in, position and key out, the key-in and
// key-out times and the speed. Every control reads and writes the clip's
// own sliders, so remote control, routes and the play clock see the same
// values.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "clips/kvn_clip.h"
#include "clips/kvn_clip_play_modes.h"
#include "clips/kvn_clip_playbutton.h"
#include "foundation/report/kvn_translation.h"
#include "imgui/items/kvn_imgui_right_aligned.h"
#include "imgui/values/kvn_imgui_clip_range_bar.h"
#include "imgui/values/kvn_imgui_edit_scalar.h"
#include "imgui/values/kvn_imgui_time_fields.h"
#include "media/cache/kvn_cached_media.h"
#include "widgetkinds/sliders/kvn_slider.h"

namespace {

// Wire handles sit this far inside the top-left corner of their control.
constexpr float transport_handle_inset = 4.0f;

// A shrunk key row keeps this share of the room, for the rounding of the
// smaller glyphs.
constexpr float transport_fit_share = 0.97f;

std::string transport_utf8(const wxString& text) { return std::string(text.utf8_str()); }

// The width of one time's four fields at the current font: each as wide as
// "000", " : " after the first three and two blanks after the last.
float transport_time_width() {
    return 4.0f * ImGui::CalcTextSize("000").x + 3.0f * ImGui::CalcTextSize(" : ").x + ImGui::CalcTextSize("  ").x;
}

// The UTF-8 text of a play-mode table entry, converted once while the
// table keeps that entry.
const std::string& transport_mode_text(std::size_t index) {
    static std::array<wxString, kvn_clip_play_modes::count> converted_from;
    static std::array<std::string, kvn_clip_play_modes::count> texts;
    const wxString& name = kvn_clip_play_modes::names()[index];
    if (texts[index].empty() || converted_from[index] != name) {
        converted_from[index] = name;
        texts[index] = transport_utf8(name);
    }
    return texts[index];
}

ImVec2 transport_handle_point(const ImVec2& corner) {
    return {corner.x + transport_handle_inset, corner.y + transport_handle_inset};
}

}  // namespace

void kvn_clip::jump_before_key_out() {
    if (!clock_can_move()) return;
    const double length = get_length_ms();
    if (length == 0.0 || !std::isfinite(length)) return;
    anchor = get_key_out() - std::min(length * 0.5, 5000.0) / length;
    seek_media();
}

void kvn_clip::update_transport_labels(const std::string& id_suffix) {
    if (!transport_labels_suffix.empty() && transport_labels_suffix == id_suffix) return;
    transport_labels_suffix = id_suffix;
    transport_play_label = wxString::FromUTF8(("##button_play_pause" + id_suffix).c_str());
    transport_speed_label = transport_utf8(translate("Speed")) + "##" + id_suffix;
}

void kvn_clip::draw_transport(const std::string& id_suffix) {
    update_transport_labels(id_suffix);
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    float p = position->get_value();
    draw_transport_play_button();
    ImGui::SameLine();
    const std::int32_t frames = media ? static_cast<std::int32_t>(media->get_frame_count()) : 0;
    const float duration = media ? media->get_frame_duration() : 0.0f;
    if (kvn_imgui_time_input(("current_video_time" + id_suffix).c_str(), &p, frames, duration)) position->setValue(p);
    draw_transport_mode_combo(id_suffix);
    draw_transport_range_bar(id_suffix, avail.x, p);
    draw_transport_key_fields(id_suffix, frames, duration);
    draw_transport_speed();
}

void kvn_clip::draw_transport_play_button() {
    if (!play_button->draw_imgui(transport_play_label, {-1.0, -1.0})) return;
    if (is_playing())
        play();
    else
        pause();
}

void kvn_clip::draw_transport_mode_combo(const std::string& id_suffix) {
    const float width = 4.0f * ImGui::GetFrameHeight();
    imgui_same_line_right_aligned(width);
    const ImVec2 corner = ImGui::GetCursorScreenPos();
    ImGui::SetNextItemWidth(width);
    const auto shown = static_cast<std::size_t>(kvn_clip_play_modes::name_index(mode->get_value()));
    if (ImGui::BeginCombo(("##play_mode_combo" + id_suffix).c_str(), transport_mode_text(shown).c_str())) {
        const std::vector<wxString>& entries = kvn_clip_play_modes::names();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const wxString& entry = entries[i];
            const bool refused = media && !media->supports_play_mode(entry);
            const ImGuiSelectableFlags flags = refused ? ImGuiSelectableFlags_Disabled : ImGuiSelectableFlags_None;
            if (ImGui::Selectable(transport_mode_text(i).c_str(), false, flags)) {
                mode->setValue(play_mode_to_value(entry));
                ImGui::SetItemDefaultFocus();
            }
        }
        ImGui::EndCombo();
    }
    const ImVec2 handle = transport_handle_point(corner);
    mode->draw_wire_handle(handle.x, handle.y);
}

void kvn_clip::draw_transport_range_bar(const std::string& id_suffix, float width, float p) {
    const float mode_value = mode->get_value();
    const bool playing = !(std::fabs(mode_value) <= FLT_EPSILON || std::fabs(mode_value - 1.0f) <= FLT_EPSILON);
    float in = key_in->get_value();
    float out = key_out->get_value();
    const ImVec2 bar_min = ImGui::GetCursorScreenPos();
    ImGui::SetNextItemWidth(width);
    const bool changed =
        kvn_imgui_clip_range_bar(("clip" + id_suffix).c_str(), &p, kvn_wptr<kvn_widget>(position.get()), playing, &in,
                                 kvn_wptr<kvn_widget>(key_in.get()), &out, kvn_wptr<kvn_widget>(key_out.get()));
    if (changed) {
        if (p != position->get_value()) position->setValue(p);
        if (in != key_in->get_value()) {
            key_in->setValue(in);
            rewind_to_key_in();
        }
        if (out != key_out->get_value()) key_out->setValue(out);
    }
    // The whole bar opens the key menu, not only its last part.
    const ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImVec2 bar_max(bar_min.x + width, window->DC.CursorPosPrevLine.y + window->DC.PrevLineSize.y);
    const std::string popup = "set_key_in_out" + id_suffix;
    if (ImGui::IsMouseReleased(ImGuiMouseButton_Right) &&
        ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByPopup) &&
        ImGui::IsMouseHoveringRect(bar_min, bar_max))
        ImGui::OpenPopup(popup.c_str());
    draw_transport_key_menu(popup);
}

void kvn_clip::draw_transport_key_menu(const std::string& popup) {
    if (!ImGui::BeginPopup(popup.c_str())) return;
    if (ImGui::Selectable(transport_utf8(translate("Copy to Key In")).c_str())) copy_anchor_to_key_in();
    if (ImGui::Selectable(transport_utf8(translate("Copy to Key Out")).c_str())) copy_anchor_to_key_out();
    ImGui::EndPopup();
}

void kvn_clip::copy_anchor_to_key_in() {
    const auto value = static_cast<float>(anchor);
    // Key out is pushed along so that key in never lies after it.
    if (value > key_out->get_value()) key_out->setValue(value);
    key_in->setValue(value);
}

void kvn_clip::copy_anchor_to_key_out() {
    const auto value = static_cast<float>(anchor);
    // Key in is pulled along so that key out never lies before it.
    if (value < key_in->get_value()) key_in->setValue(value);
    key_out->setValue(value);
    jump_before_key_out();
}

void kvn_clip::draw_transport_key_fields(const std::string& id_suffix, std::int32_t frames, float duration) {
    // Both times share one row; where the row is too narrow for them, its
    // text is drawn smaller so that every field of both stays in sight.
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const float font_scale = window->FontWindowScale;
    const float needed = 2.0f * transport_time_width() + ImGui::GetStyle().ItemSpacing.x;
    const float room = ImGui::GetContentRegionAvail().x;
    if (room > 0.0f && needed > room) ImGui::SetWindowFontScale(font_scale * transport_fit_share * room / needed);
    const float start_x = ImGui::GetCursorPosX();
    float in = key_in->get_value();
    if (kvn_imgui_time_input(("keyin" + id_suffix).c_str(), &in, frames, duration)) {
        key_in->setValue(in);
        rewind_to_key_in();
    }
    // The key-out field is as wide as the key-in field and ends at the
    // right edge.
    ImGui::SameLine();
    const float width = ImGui::GetCursorPosX() - ImGui::GetStyle().ItemSpacing.x - start_x;
    imgui_same_line_right_aligned(width);
    float out = key_out->get_value();
    if (kvn_imgui_time_input(("keyout" + id_suffix).c_str(), &out, frames, duration)) key_out->setValue(out);
    ImGui::SetWindowFontScale(font_scale);
}

void kvn_clip::draw_transport_speed() {
    const ImVec2 corner = ImGui::GetCursorScreenPos();
    float lowest = 1.0f;
    float highest = 1.0f;
    if (media) media->get_speed_range(lowest, highest);
    const float before = 10.0f * speed->get_value() - 5.0f;
    float u = before;
    if (kvn_imgui_slider_float(transport_speed_label.c_str(), &u, lowest, highest, "%.4f", ImGuiSliderFlags_None)) {
        if (u == 0.0f) {
            // Typed 0 pauses and leaves normal speed behind, not standstill.
            speed->setValue(0.6f);
            pause();
        } else {
            if (before == 0.0f) play();
            speed->setValue((u + 5.0f) / 10.0f);
        }
    }
    const bool reset = ImGui::IsItemActive() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
    const ImVec2 handle = transport_handle_point(corner);
    speed->draw_wire_handle(handle.x, handle.y);
    if (reset) speed->reset_value();
}
