// The Clip Trigger cell's settings panel: the preload choice (fixed place,
// name or random range, the preload's own editor), the timing, placement
// and play modes copied to every selected trigger, the subtitle editor and
// the transport of the shown clip with the rehearsal points.
//
// Look-ups never grow the preload bank, and nothing throws out of the
// drawing: a missing preload, clip or media leaves its part out.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "clips/kvn_clip.h"
#include "foundation/config/kvn_config.h"
#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/math/kvn_timecode.h"
#include "foundation/report/kvn_translation.h"
#include "imgui/items/kvn_imgui_text_lines.h"
#include "imgui/items/kvn_imgui_utf8_buffer.h"
#include "imgui/values/kvn_imgui_value_wrappers.h"
#include "media/cache/kvn_cached_media.h"
#include "playlist/cells/kvn_playlistitem_common_tabs.h"
#include "playlist/cells/kvn_playlistitem_panel.h"
#include "playlist/grid/kvn_playlistcontainer.h"
#include "playlist/kvn_playlist.h"
#include "playlist/kvn_playlist_services.h"
#include "playlist/trigger/kvn_playlistitem_trigger.h"
#include "widgets/undo/undo_group_scope.h"

namespace {
constexpr const char* grid_settings = "/windows/misc/playlistgrid";
constexpr const char* autopause_key = "checkbox_playlist_triggeritem_autopause";
// Icon font glyphs: wrench, play, pause.
constexpr const char* wrench_glyph = "\xef\x82\xad";
constexpr const char* play_glyph = "\xef\x81\x8b";
constexpr const char* pause_glyph = "\xef\x81\x8c";

using drag_target = kvn_trigger_panel_state::drag_target;

// The translated text, "##" and the id: the item keeps its identity in
// every language.
std::string panel_label(const char* text, int id) {
    // ImGui shows the part before "##" and takes the number as part of the identity, so "Fixed"
    // with 801 becomes "Fixed##801" and two items with the same word stay apart.
    return std::string(translate(text).utf8_str()) + "##" + std::to_string(id);
}

std::string panel_text(const char* text) { return std::string(translate(text).utf8_str()); }

// A combo over the choices showing the entry at index (none below 0);
// true with the chosen index when the user picked one.
bool choice_combo(const std::string& label, const std::vector<wxString>& choices, int& index) {
    // An index of -1 or past the end gives an empty preview and no highlighted entry. The index
    // changes when an entry is clicked, and clicking the current entry counts as a pick too.
    const bool shown = index >= 0 && static_cast<std::size_t>(index) < choices.size();
    const std::string preview = shown ? std::string(choices[static_cast<std::size_t>(index)].utf8_str()) : "";
    if (!ImGui::BeginCombo(label.c_str(), preview.c_str())) return false;
    bool picked = false;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        if (ImGui::Selectable(choices[i].utf8_str(), static_cast<int>(i) == index)) {
            index = static_cast<int>(i);
            picked = true;
        }
        ImGui::PopID();
    }
    ImGui::EndCombo();
    return picked;
}

int choice_index(const std::vector<wxString>& choices, const wxString& value) {
    const auto found = std::find(choices.begin(), choices.end(), value);
    return found == choices.end() ? -1 : static_cast<int>(found - choices.begin());
}

// A text field over a 2048-byte buffer that answers only on Enter.
bool enter_field(const char* label, kvn_imgui_text_buffer& buffer, const wxString& text) {
    // The buffer is refilled from the held text on every call. ImGui edits its own copy while the
    // field is active, so typing is not lost, and leaving without Enter falls back to the held
    // text. The caller has to read the buffer in the frame that returns true.
    to_utf8_buffer(buffer, text);
    return ImGui::InputText(label, buffer.data(), buffer.size(), ImGuiInputTextFlags_EnterReturnsTrue);
}

void move_cursor_y(float pixels) { ImGui::SetCursorPosY(ImGui::GetCursorPosY() + pixels); }
}  // namespace

void kvn_playlistitem_trigger::draw_settings() {
    kvn_playlistitem_panel panel(grid());
    if (ImGui::BeginTabBar("playlist_item_tab_bar")) {
        // ImGui takes the identity from "###" onward, so the tab stays the same tab while its
        // title or the language changes.
        const wxString tab = wxString::FromUTF8(wrench_glyph) + " " + translate(get_title()) + "###699";
        if (ImGui::BeginTabItem(tab.utf8_str())) {
            draw_trigger_tab(panel);
            ImGui::EndTabItem();
        }
        draw_playlistitem_common_tabs(*this);
        ImGui::EndTabBar();
    }
    if (panel.commit_undo()) {
        undo_group_scope group(0);
        push_undo_state();
    }
}

void kvn_playlistitem_trigger::draw_trigger_tab(kvn_playlistitem_panel& panel) {
    kvn_trigger_panel_state& state = grid().playlist().trigger_panel;
    const std::string popup = panel_text("Subtitle Text Input");
    if (state.subtitle_popup_requested) {
        // Cleared before opening, so one request opens the popup once. The same text must name the
        // popup here and in BeginPopup, since ImGui finds it by that name.
        state.subtitle_popup_requested = false;
        ImGui::OpenPopup(popup.c_str());
    }
    if (ImGui::BeginPopup(popup.c_str(), ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar)) {
        ImGui::TextUnformatted(panel_text("Enter Subtitle Text. Ctrl+Enter for Newline").c_str());
        ImGui::SetKeyboardFocusHere();
        const int width = trigger_services().main_canvas_width() / 4;
        if (edit_subtitle_text(static_cast<float>(width), 3.0f * ImGui::GetFontSize())) ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
    }
    // Read once for the whole tab: the columns and the item width opened for media below are
    // closed under the same value at the end, which keeps ImGui's stacks balanced even if the mode
    // changes in between.
    const bool media = is_media_mode();
    const kvn_wptr<kvn_clip> preload = find_preload();
    if (media) {
        if (preload && preload->get_media()) {
            draw_clip_transport(panel);
        } else {
            move_cursor_y(6.0f);
            ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.0f, 0.0f, 0.0f, 0.7f));
            move_cursor_y(-8.0f);
            const wxString message =
                translate("Preload index ") + wxString::Format("%d", PreloadIndex) + translate(" has no media");
            ImGui::TextUnformatted(message.utf8_str());
            ImGui::PopStyleColor();
            move_cursor_y(12.0f);
        }
        ImGui::Columns(2, "triggerColumns", false);
        ImGui::PushItemWidth(panel.quarter_width());
        draw_preload_choice(panel, preload);
        ImGui::PopItemWidth();
        ImGui::NextColumn();
        ImGui::PushItemWidth(panel.quarter_width());
    } else {
        const double width = static_cast<double>(kvn_playlistitem_panel::content_width()) / 1.34 + 20.0;
        edit_subtitle_text(static_cast<float>(width), 3.0f * ImGui::GetFontSize());
        move_cursor_y(2.0f);
    }
    draw_timing_rows(media, static_cast<bool>(preload));
    if (media) {
        ImGui::PopItemWidth();
        ImGui::Columns(1, nullptr, true);
    }
}

// ---- preload choice ----------------------------------------------------------

void kvn_playlistitem_trigger::draw_preload_choice(kvn_playlistitem_panel& /*panel*/,
                                                   const kvn_wptr<kvn_clip>& preload) {
    // There is no stored mode; it is told from the text, so an empty PreloadIndexString means a
    // fixed place.
    int mode = PreloadIndexString.empty() ? 0 : 1;
    ImGui::RadioButton(panel_label("Fixed", 801).c_str(), &mode, 0);
    ImGui::SameLine();
    ImGui::RadioButton(panel_label("Random Range", 802).c_str(), &mode, 1);
    ImGui::SameLine();
    kvn_imgui_help_marker(panel_text("Index will be selected from range e.g. 1-12").c_str());
    if (mode == 0) {
        PreloadIndexString.clear();
        draw_preload_index_fields();
    } else {
        // Choosing the random range seeds the text with the current index, for example "7".
        // Without it the text would still be empty in the next frame and the choice would jump
        // back to Fixed. Committing an empty range has that same effect.
        if (PreloadIndexString.empty()) PreloadIndexString = wxString::Format("%d", PreloadIndex);
        kvn_imgui_text_buffer range{};
        if (enter_field(panel_label("Range", 833).c_str(), range, PreloadIndexString)) {
            PreloadIndexString = wxString::FromUTF8(range.data());
        }
    }
    if (!preload) return;
    const float scale = get_dpi_scale();
    const std::int32_t place = PreloadIndex - 1;
    const bool edited = trigger_services().edited_preload_place() == place;
    if (ImGui::Button(panel_label(edited ? "Close Preload" : "Edit Preload", 853).c_str(),
                      ImVec2(100.0f * scale, 0.0f))) {
        // The button toggles: with PreloadIndex 6 it opens place 5, and when that place is already
        // being edited it passes -33 to close it.
        trigger_services().edit_preload_place(edited ? -33 : place);
    }
    if (const std::optional<bool> preview = trigger_services().preload_preview_layer()) {
        ImGui::SameLine();
        bool on = *preview;
        if (ImGui::Checkbox(panel_label("Show preview layer", 864).c_str(), &on)) {
            trigger_services().set_preload_preview_layer(on);
        }
    }
    kvn_cached_media* media = preload->get_media();
    if (!media) return;
    const int longest = std::max(media->get_width(), media->get_height());
    if (longest > 0) {
        // Scales the longer edge to 100 units: a 1920 by 1080 picture gets k of about 0.052 at
        // scale 1 and is drawn about 100 by 56. The check above keeps a media without a size from
        // dividing by zero.
        const float k = 100.0f * scale / static_cast<float>(longest);
        const auto texture = reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(preload->get_preview_texture()));
        ImGui::PushID(867);
        // The corners (0, 1) and (1, 0) turn the texture upside down, and the frame padding of -1
        // takes the style's own. Unlike the button above, the picture opens the editor but does
        // not close it.
        if (ImGui::ImageButton(texture, ImVec2(k * media->get_width(), k * media->get_height()), ImVec2(0, 1),
                               ImVec2(1, 0), -1, ImVec4(0, 0, 0, 0), ImVec4(1, 1, 1, 1))) {
            trigger_services().edit_preload_place(place);
        }
        ImGui::PopID();
    }
    // Asks again instead of using edited, because the button or the picture may have changed the
    // place in this frame. A preload without media has already returned above and gets no editor
    // here.
    if (trigger_services().edited_preload_place() == place) trigger_services().draw_edited_preload();
}

void kvn_playlistitem_trigger::draw_preload_index_fields() {
    int index = PreloadIndex;
    if (kvn_imgui_input_int(panel_label("Preload Index", 811).c_str(), index, 1, 100, 0)) {
        const std::int32_t highest = std::max<std::int32_t>(500, trigger_services().preload_place_count());
        // A typed 0 becomes 1. The upper limit is at least 500: a bank of 120 places still allows
        // 500, one of 700 allows 700.
        PreloadIndex = std::clamp<std::int32_t>(index, 1, highest);
        apply_trigger_field_to_selection(grid(), &t_playlistitem_trigger_data::PreloadIndex, PreloadIndex);
    }
    const std::vector<wxString> names = trigger_services().preload_names();
    int chosen = PreloadIndex - 1;
    if (choice_combo(panel_label("Preload Name", 819), names, chosen)) {
        PreloadIndex = chosen + 1;
        apply_trigger_field_to_selection(grid(), &t_playlistitem_trigger_data::PreloadIndex, PreloadIndex);
    }
}

// ---- timing and modes ------------------------------------------------------------

void kvn_playlistitem_trigger::draw_timing_rows(bool media, bool with_preload) {
    kvn_config& config = grid().playlist().config();
    const int max_fade = config.get_int(grid_settings, "max_fade_time", 100000);
    const auto step = static_cast<float>(config.get_int(grid_settings, "max_fade_time_step", 250));
    const auto drag = [&](const char* text, int id, std::int32_t t_playlistitem_trigger_data::*field) {
        // One body serves the three times through the member pointer. The value goes into this
        // cell first, so it takes the edit even when it is not in the selection, and then to the
        // selected triggers.
        int value = this->*field;
        if (kvn_imgui_drag_int_ref(panel_label(text, id).c_str(), value, step, 0, max_fade, "%d")) {
            this->*field = value;
            apply_trigger_field_to_selection(grid(), field, this->*field);
        }
    };
    drag("Start delay (ms)", 900, &t_playlistitem_trigger_data::StartDelay);
    drag("Fade in (ms)", 906, &t_playlistitem_trigger_data::FadeInTime);
    drag("Fade out (ms)", 912, &t_playlistitem_trigger_data::FadeOutTime);
    if (media && with_preload) draw_placement_rows();
    draw_mode_rows();
}

void kvn_playlistitem_trigger::draw_placement_rows() {
    const std::int32_t place = PreloadIndex - 1;
    // The bank holds the real placement and TriggerTrack only follows it, so the mirror is
    // refreshed before it is shown. Where the bank has none for the place, the last value stays.
    if (const std::optional<std::int32_t> track = trigger_services().preload_track_placement(place)) {
        TriggerTrack = *track;
    }
    int track = TriggerTrack;
    if (choice_combo(panel_label("Trigger Track", 921), track_choices, track)) {
        trigger_services().set_preload_track_placement(place, track);
        TriggerTrack = track;
        apply_trigger_field_to_selection(grid(), &t_playlistitem_trigger_data::TriggerTrack, TriggerTrack);
    }
    if (const std::optional<std::int32_t> layer = trigger_services().preload_layer_placement(place)) {
        TriggerLayer = *layer;
    }
    int layer = TriggerLayer;
    if (choice_combo(panel_label("Trigger Layer", 929), layer_choices, layer)) {
        trigger_services().set_preload_layer_placement(place, layer);
        TriggerLayer = layer;
        apply_trigger_field_to_selection(grid(), &t_playlistitem_trigger_data::TriggerLayer, TriggerLayer);
    }
}

void kvn_playlistitem_trigger::draw_mode_rows() {
    int play_mode = choice_index(play_mode_choices, ClipPlayMode);
    if (choice_combo(panel_label("Clip play mode", 938), play_mode_choices, play_mode)) {
        ClipPlayMode = play_mode_choices[static_cast<std::size_t>(play_mode)];
        apply_trigger_field_to_selection(grid(), &t_playlistitem_trigger_data::ClipPlayMode, ClipPlayMode);
        if (const kvn_wptr<kvn_clip> running = get_running_clip()) running->set_play_mode(ClipPlayMode);
    }
    int trigger_mode = choice_index(trigger_mode_choices, ClipTriggerMode);
    if (choice_combo(panel_label("Item trigger mode", 947), trigger_mode_choices, trigger_mode)) {
        ClipTriggerMode = trigger_mode_choices[static_cast<std::size_t>(trigger_mode)];
        apply_trigger_field_to_selection(grid(), &t_playlistitem_trigger_data::ClipTriggerMode, ClipTriggerMode);
    }
    // In these two modes the repeat count decides the play mode, so a pick of "stop" above is
    // replaced in the same frame: a count of 0 gives "oneshot", 3 gives "loop". Switching from
    // manual to auto can therefore change the play mode without a click on it.
    if (ClipTriggerMode == translate("auto") || ClipTriggerMode == translate("default")) {
        int repeat = RepeatPlayback;
        if (kvn_imgui_drag_int_ref(panel_label("Repeat Count", 958).c_str(), repeat, 1.0f, 0, 100, "%d")) {
            RepeatPlayback = repeat;
            apply_trigger_field_to_selection(grid(), &t_playlistitem_trigger_data::RepeatPlayback, RepeatPlayback);
        }
        // A repeated clip loops; a clip played once stops at its end.
        const wxString follows = translate(RepeatPlayback > 0 ? "loop" : "oneshot");
        if (ClipPlayMode != follows) {
            ClipPlayMode = follows;
            apply_trigger_field_to_selection(grid(), &t_playlistitem_trigger_data::ClipPlayMode, ClipPlayMode);
        }
    }
    // ImGui has already written the new state into this cell's ClearOnEnd, so what is left is to
    // pass it to the selection.
    if (ImGui::Checkbox(panel_label("Clear on end", 971).c_str(), &ClearOnEnd)) {
        apply_trigger_field_to_selection(grid(), &t_playlistitem_trigger_data::ClearOnEnd, ClearOnEnd);
    }
}

// ---- subtitle --------------------------------------------------------------------

bool kvn_playlistitem_trigger::edit_subtitle_text(float width, float height) {
    wxString lines = PreloadTitleTextString;
    // A semicolon stands for a line break in the stored text, so one typed by the user comes back
    // as a new line: "a;b" is shown as two lines the next time.
    lines.Replace(";", "\n");
    kvn_imgui_text_buffer buffer{};
    to_utf8_buffer(buffer, lines);
    const ImGuiInputTextFlags flags = ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_AllowTabInput |
                                      ImGuiInputTextFlags_CtrlEnterForNewLine;
    if (!ImGui::InputTextMultiline(panel_label("Text", 728).c_str(), buffer.data(), buffer.size(),
                                   ImVec2(width, height), flags)) {
        return false;
    }
    wxString text = wxString::FromUTF8(buffer.data());
    text.Replace("\n", ";");
    PreloadTitleTextString = text;
    apply_trigger_field_to_selection(grid(), &t_playlistitem_trigger_data::PreloadTitleTextString, text);
    return true;
}

// ---- transport -------------------------------------------------------------------

bool kvn_playlistitem_trigger::autopause() {
    // Read from the configuration on first use and then kept in the playlist's panel state, so the
    // trigger cells share one value; a missing key counts as off.
    std::optional<bool>& held = grid().playlist().trigger_panel.autopause;
    if (!held) held = grid().playlist().config().get_int(grid_settings, autopause_key, 0) != 0;
    return *held;
}

void kvn_playlistitem_trigger::draw_clip_transport(kvn_playlistitem_panel& /*panel*/) {
    kvn_playlist& playlist = grid().playlist();
    const kvn_wptr<kvn_clip> running = get_running_clip();
    const bool rehearsal = playlist.is_rehearsal_mode();
    // The running clip goes first; with none running, the preload is shown, so the times are
    // visible before the cue is played.
    const kvn_wptr<kvn_clip> shown = running ? running : find_preload();
    kvn_cached_media* media = shown ? shown->get_media() : nullptr;
    if (!media) return;
    const float scale = get_dpi_scale();
    const auto pad = static_cast<int>(6.0f * scale);
    const float frame_duration = media->get_frame_duration();
    const double length = shown->get_length_ms();
    // Pictures and texts have no frame duration, and a clip without length
    // has no time to show or seek.
    const bool timed = frame_duration > 0.0f && length > 0.0;
    // A length of 10000 ms at 40 ms per frame gives 250 frames, and a position of 0.5 then stands
    // for 5000 ms. Both stay 0 when the clip is not timed, and the divisions below are skipped for
    // it.
    const double frames = timed ? length / frame_duration : 0.0;
    const double fraction = shown->get_position();
    std::int32_t position_ms = timed ? static_cast<std::int32_t>(fraction * length) : 0;

    if (ImGui::Button(autopause() ? play_glyph : pause_glyph, ImVec2(20.0f * scale, 0.0f))) {
        playlist.toggle_play_pause();
        // Taken after the toggle, so the panel flag and the stored setting both follow the state
        // the playlist has ended in. seek_shown_clip relies on that flag.
        playlist.trigger_panel.autopause = playlist.is_paused();
        playlist.config().set_int(grid_settings, autopause_key, playlist.is_paused() ? 1 : 0);
    }
    if (timed) {
        const wxString now = format_time_with_frame(static_cast<std::int32_t>(fraction * frames), frame_duration);
        const float field_width = static_cast<float>(pad) + ImGui::CalcTextSize(now.utf8_str()).x + pad;
        ImGui::SameLine();
        ImGui::PushItemWidth(field_width);
        kvn_imgui_text_buffer buffer{};
        if (enter_field("##smtpe", buffer, now)) {
            const std::int32_t frame = timecode_to_frames(wxString::FromUTF8(buffer.data()), frame_duration);
            // A negative frame is ignored. frames is a double, so nothing is cut off early: frame
            // 50 of 250 in 10000 ms gives 2000 ms.
            if (frame >= 0) seek_shown_clip(shown, static_cast<std::int32_t>(frame / frames * length));
        }
        ImGui::SameLine();
        const wxString rest =
            " / " + format_time_with_frame(static_cast<std::int32_t>((1.0 - fraction) * frames), frame_duration) +
            " / " + format_time_with_frame(static_cast<std::int32_t>(frames), frame_duration);
        ImGui::TextUnformatted(rest.utf8_str());
        if (rehearsal) draw_rehearsal_fields(field_width, frame_duration, frames, length);
        ImGui::PopItemWidth();
    }
    const float content = kvn_playlistitem_panel::content_width();
    move_cursor_y(10.0f * scale);
    ImGui::PushItemWidth(content - scale * 2.0f * pad);
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + pad);
    move_cursor_y(5.0f);
    ImGui::ProgressBar(timed ? static_cast<float>(position_ms / length) : 0.0f, ImVec2(0.0f, 5.0f * scale), "##");
    ImGui::PopItemWidth();
    if (!timed) return;
    draw_position_slider(shown, position_ms, length);
    if (rehearsal) {
        draw_rehearsal_brackets(length, static_cast<float>(pad));
    } else {
        move_cursor_y(8.0f * scale);
    }
}

void kvn_playlistitem_trigger::draw_rehearsal_fields(float width, float frame_duration, double frames, double length) {
    const float scale = get_dpi_scale();
    ImGui::SameLine(kvn_playlistitem_panel::content_width() - 180.0f * scale);
    ImGui::PushStyleColor(ImGuiCol_FrameBg, ImVec4(0.0f, 0.0f, 0.0f, 0.7f));
    ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, ImVec4(0.8f, 0.0f, 0.0f, 0.6f));
    ImGui::PushStyleColor(ImGuiCol_FrameBgActive, ImVec4(0.8f, 0.0f, 0.0f, 0.8f));
    ImGui::PushItemWidth(width);
    const auto point_field = [&](const char* label, std::int32_t value, bool in_point) {
        kvn_imgui_text_buffer buffer{};
        // Milliseconds become a frame number and back: 2000 ms at 40 ms is frame 50, and frame 50
        // of 250 in 10000 ms is 2000 ms again. An unset point of -33 is cut to frame 0 at that
        // rate.
        const wxString shown =
            format_time_with_frame(static_cast<std::int32_t>(value / frame_duration), frame_duration);
        if (!enter_field(label, buffer, shown)) return;
        const std::int32_t frame = timecode_to_frames(wxString::FromUTF8(buffer.data()), frame_duration);
        if (frame < 0) return;
        move_rehearsal_point(in_point, static_cast<std::int32_t>(frame / frames * length));
    };
    point_field("-##txt_r_in", RehearsalInTime, true);
    ImGui::SameLine();
    point_field("##txt_r_out", RehearsalOutTime, false);
    ImGui::PopItemWidth();
    ImGui::PopStyleColor(3);
}

// The in point never lies after the out point: moving one past the other
// takes the other along.
void kvn_playlistitem_trigger::move_rehearsal_point(bool in_point, std::int32_t value) {
    if (in_point) {
        RehearsalInTime = value;
        // With the points at 2000 and 5000, moving the in point to 6000 sets both to 6000. An
        // unset out point of -33 is taken along as well, so setting an in point of 2000 first
        // gives 2000 for both.
        if (value > RehearsalOutTime) {
            RehearsalOutTime = value;
            apply_trigger_field_to_selection(grid(), &t_playlistitem_trigger_data::RehearsalOutTime, value);
        }
        apply_trigger_field_to_selection(grid(), &t_playlistitem_trigger_data::RehearsalInTime, value);
        return;
    }
    RehearsalOutTime = value;
    // Moving the out point to 1000 with the in point at 2000 sets both to 1000. An unset in point
    // of -33 is lower than any time on the slider and stays unset.
    if (value < RehearsalInTime) {
        RehearsalInTime = value;
        apply_trigger_field_to_selection(grid(), &t_playlistitem_trigger_data::RehearsalInTime, value);
    }
    apply_trigger_field_to_selection(grid(), &t_playlistitem_trigger_data::RehearsalOutTime, value);
}

void kvn_playlistitem_trigger::draw_position_slider(const kvn_wptr<kvn_clip>& shown, std::int32_t& position_ms,
                                                    double length) {
    kvn_trigger_panel_state& state = grid().playlist().trigger_panel;
    const bool rehearsal = grid().playlist().is_rehearsal_mode();
    const float scale = get_dpi_scale();
    const float content = kvn_playlistitem_panel::content_width();
    ImGui::PushItemWidth(content);
    // Moves back up so that the slider, whose own frame is transparent, lies over the progress bar
    // and uses it as its visible track.
    move_cursor_y(-16.0f * scale);
    ImGuiStyle& style = ImGui::GetStyle();
    // Set in the shared style and not through a push, so it has to be put back at the end; a
    // return added in between would leave the rounding changed for other widgets.
    const float rounding = style.GrabRounding;
    style.GrabRounding = 10.0f;
    const ImVec4 clear(0.0f, 0.0f, 0.0f, 0.0f);
    ImGui::PushStyleColor(ImGuiCol_FrameBg, clear);
    ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, clear);
    ImGui::PushStyleColor(ImGuiCol_FrameBgActive, clear);
    int pushed = 3;
    // While a rehearsal point is dragged, ImGui's own grab follows the mouse and not the clip. It
    // is made invisible, and a rectangle is drawn where the clip stands: with a width of 414.5 at
    // scale 1, half way is 0.5 * 400 + 2 = 202 pixels from the left. pushed counts the two extra
    // colours for the pop below.
    if (state.drag_active && state.target != drag_target::position) {
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const float x = at.x + static_cast<float>(position_ms / length) * (content - 14.5f * scale) + 2.0f * scale;
        const float y = at.y + 2.0f * scale;
        ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(x, y), ImVec2(x + 10.0f, y + 14.0f),
                                                  ImGui::GetColorU32(ImGuiCol_SliderGrab), 6.0f);
        ImGui::PushStyleColor(ImGuiCol_SliderGrab, clear);
        ImGui::PushStyleColor(ImGuiCol_SliderGrabActive, clear);
        pushed += 2;
    }
    int value = position_ms;
    if (ImGui::SliderInt("##set_time", &value, 0, static_cast<int>(length), "##")) {
        position_ms = value;
        if (!rehearsal) {
            state.target = drag_target::position;
        } else if (!state.drag_active) {
            // The point nearest the start of the drag moves for the whole
            // drag; far from both, the drag moves the clip.
            state.drag_active = true;
            // Points within 2 percent of the length are caught. In 10000 ms with the out point at
            // 5000 and the in point far off, a drag starting at 5150 is 0.015 away and moves the
            // out point; one at 5300 is 0.03 away and moves the clip.
            const double at = position_ms / length;
            const double to_in = std::abs(RehearsalInTime / length - at);
            const double to_out = std::abs(RehearsalOutTime / length - at);
            if (to_in > 0.02 && to_out > 0.02) {
                state.target = drag_target::position;
            } else {
                // Equal distances go to the out point, so two points on one spot can be pulled
                // apart to the right; pulling left takes the in point along.
                state.target = to_out <= to_in ? drag_target::rehearsal_out : drag_target::rehearsal_in;
            }
        }
        switch (state.target) {
            case drag_target::position:
                // An idle preload is not moved: the slider falls back to the clip's own position
                // in the next frame.
                if (get_running_clip()) seek_shown_clip(shown, position_ms);
                break;
            case drag_target::rehearsal_in: move_rehearsal_point(true, position_ms); break;
            case drag_target::rehearsal_out: move_rehearsal_point(false, position_ms); break;
            case drag_target::none: break;
        }
    }
    // Refers to the last item drawn, so it has to stay behind the slider with no other item
    // between. It frees the next drag to choose its target anew.
    if (ImGui::IsItemDeactivated()) state.drag_active = false;
    ImGui::PopStyleColor(pushed);
    style.GrabRounding = rounding;
    ImGui::PopItemWidth();
}

void kvn_playlistitem_trigger::draw_rehearsal_brackets(double length, float pad) {
    const float scale = get_dpi_scale();
    const float width = kvn_playlistitem_panel::content_width();
    const auto x_of = [&](std::int32_t point) {
        // With a width of 412 and a pad of 6, a point half way is at 400 * 0.5 + 12 = 212. An
        // unset point of -33 falls slightly left of the start.
        return static_cast<float>((width - 2.0f * pad) * (point / length)) + 2.0f * pad;
    };
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.0f, 0.0f, 1.0f));
    ImGui::SetWindowFontScale(2.0f);
    move_cursor_y(-32.0f * scale);
    ImGui::SetCursorPosX(x_of(RehearsalInTime));
    ImGui::TextUnformatted("[");
    // The first bracket has moved the cursor to a new line, so this step goes back up to set the
    // closing one beside it.
    move_cursor_y(-40.0f * scale);
    ImGui::SetCursorPosX(x_of(RehearsalOutTime));
    ImGui::TextUnformatted("]");
    ImGui::SetWindowFontScale(1.0f);
    ImGui::PopStyleColor();
}

void kvn_playlistitem_trigger::seek_shown_clip(const kvn_wptr<kvn_clip>& clip, std::int32_t ms) {
    if (!clip) throw std::runtime_error("Null pointer");
    kvn_playlist& playlist = grid().playlist();
    if (autopause()) {
        // toggle_play_pause is a switch, so the state is checked first; a call on a paused
        // playlist would start it again.
        if (!playlist.is_paused()) playlist.toggle_play_pause();
    } else {
        clip->restore_speed();
    }
    clip->set_position_ms(ms);
}
