// The audio analyzer's panel: the source, channel and presets row, the
// spectrum with its dimmer and softness controls, the band sliders over it
// and the beat column (tap button, beat circle, beat slider).
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "audio/kvn_analyzer_slider.h"
#include "audio/kvn_audioanalyzer.h"
#include "audio/kvn_audioanalyzer_stream.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/report/kvn_translation.h"
#include "imgui/items/kvn_imgui_plot.h"
#include "imgui/values/kvn_imgui_value_sliders.h"

namespace {

constexpr std::size_t preset_name_capacity = 2048;
// Each frequency is about twice the one before, which is why draw_frequency_markers can space them
// evenly.
constexpr std::array<float, 11> marker_frequencies{22, 44, 88, 177, 355, 710, 1420, 2840, 5680, 11360, 22720};

// ImGui does not show what follows "##" but includes it in the widget's id, so equal texts with
// different numbers stay separate widgets.
std::string label(const char* text, int id) { return translate(text).utf8_string() + "##" + std::to_string(id); }

// Plot callback for draw_graph_frame, which passes the analyzer itself as data; index is the band.
float display_level_at(void* data, int index) { return static_cast<kvn_audioanalyzer*>(data)->display_level(index); }

}  // namespace

std::string kvn_audioanalyzer::frequency_label(float frequency) {
    char text[32];
    if (frequency < 1000.0f)
        std::snprintf(text, sizeof text, "%.0fHz", static_cast<double>(frequency));
    else
        std::snprintf(text, sizeof text, "%.0fkHz", static_cast<double>(frequency / 1000.0f));
    // "%.0f" rounds to whole units, so 5680 Hz reads "6kHz" and 22720 Hz "23kHz".
    return text;
}

namespace {

// The item drawn next is disabled and half transparent while set.
class disabled_scope {
public:
    explicit disabled_scope(bool disabled) : disabled_(disabled) {
        if (!disabled_) return;
        ImGui::PushItemFlag(ImGuiItemFlags_Disabled, true);
        // Scales the current alpha rather than setting 0.5, so an already faded surrounding stays
        // faded.
        ImGui::PushStyleVar(ImGuiStyleVar_Alpha, ImGui::GetStyle().Alpha * 0.5f);
    }
    ~disabled_scope() {
        if (!disabled_) return;
        ImGui::PopStyleVar();
        ImGui::PopItemFlag();
    }
    // A copy would pop the same flag and style a second time in its destructor.
    disabled_scope(const disabled_scope&) = delete;
    disabled_scope& operator=(const disabled_scope&) = delete;

private:
    // Held as a copy, so the destructor pops exactly what the constructor pushed even if the
    // caller's flag changes in between.
    bool disabled_;
};

}  // namespace

void kvn_audioanalyzer::draw_panel() {
    draw_in_window(ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse, ImVec4(0.15f, 0.15f, 0.15f, 1.0f),
                   [this] { draw_contents(); });
}

void kvn_audioanalyzer::draw_contents() {
    const float s = get_dpi_scale();
    const ImGuiStyle& style = ImGui::GetStyle();
    // Read once per frame, so that the columns opened below and closed at the end always match.
    const bool beat_column = shows_beat_column();
    float beat_height = 0.0f;
    if (beat_column) {
        ImGui::Columns(2, "analyzer_beat", false);
        // The right column gets 80 scaled pixels plus two spacings and two paddings. At scale 1,
        // with both at 8 and a window 600 wide, the left column is 488.
        ImGui::SetColumnWidth(
            0, ImGui::GetWindowWidth() - (2.0f * style.ItemSpacing.x + 80.0f * s + 2.0f * style.WindowPadding.x));
        // What remains for the beat slider after the circle, two frame heights and six spacings: a
        // window 500 high with spacing 4 and frame height 19 gives 358 at scale 1.
        beat_height =
            ImGui::GetWindowHeight() - 80.0f * s - 6.0f * style.ItemSpacing.y - 2.0f * ImGui::GetFrameHeight();
    }
    if (stream_.is_open()) draw_source_row(stream_.output_channel_count());
    draw_graph_frame();
    if (beat_column) {
        ImGui::NextColumn();
        draw_beat_column(beat_height);
        ImGui::Columns(1);
    }
}

void kvn_audioanalyzer::draw_source_row(std::size_t channels) {
    const float s = get_dpi_scale();
    const ImGuiStyle& style = ImGui::GetStyle();
    ImGui::PushItemWidth(100.0f * s);
    // Combo expects entries that each end in a NUL and an empty entry at the end; the terminator
    // of c_str() supplies that last NUL. The order matters, because the entry's index is what
    // device_selector_ stores and 1 means the output side.
    const std::string kinds =
        translate("Device In").utf8_string() + '\0' + translate("Device Out").utf8_string() + '\0';
    int device = device_selector_.load();
    if (ImGui::Combo("##DeviceAnalyze", &device, kinds.c_str())) device_selector_.store(device);
    // Rebuilt only when the channel count changes. The names count from 1 while the stored index
    // counts from 0, so "Channel 1" is index 0.
    if (channel_names_.size() != channels) {
        channel_names_.clear();
        for (std::size_t i = 1; i <= channels; ++i) channel_names_.push_back("Channel " + std::to_string(i));
    }
    ImGui::SameLine();
    int channel = channel_index_.load();
    // Has no captures so that it converts to the plain function pointer Combo takes; the names
    // reach it through data.
    const auto name_of = [](void* data, int index, const char** text) {
        const auto& names = *static_cast<const std::vector<std::string>*>(data);
        *text = names[static_cast<std::size_t>(index)].c_str();
        return true;
    };
    if (ImGui::Combo("##ChannelAnalyze", &channel, name_of, &channel_names_, static_cast<int>(channel_names_.size())))
        channel_index_.store(channel);
    ImGui::PopItemWidth();

    ImGui::SameLine();
    // Loaded again after the combo, so a new choice shows its device name in the same frame.
    const bool output = device_selector_.load() == 1;
    std::string device_name = stream_.selected_device_name(output ? 1 : 0);
    if (device_name.empty()) device_name = translate(output ? "No out devices" : "No in devices").utf8_string();
    // The device name is a button with invisible colours and no border, used as a left-aligned
    // text of fixed width that can show a tooltip.
    ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0, 0, 0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_ButtonTextAlign, ImVec2(0.0f, 0.5f));
    const float name_width =
        ImGui::GetWindowContentRegionMax().x - 110.0f * s - ImGui::GetCursorPosX() - style.ItemSpacing.x;
    // At least 1, because ImGui reads a width of 0 as automatic and a negative one as measured
    // from the right edge.
    ImGui::Button(device_name.c_str(), ImVec2(std::max(1.0f, name_width), 0.0f));
    // Passed through "%s" so that a percent sign in a device name is not taken as a format.
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", device_name.c_str());
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor(3);

    ImGui::SameLine(ImGui::GetWindowContentRegionMax().x - 110.0f * s);
    // The popup's id depends on the window it is opened in, so draw_presets_menu has to run in
    // this same window to find it.
    if (ImGui::Button(label("Presets", 522).c_str(), ImVec2(110.0f * s, 0.0f))) ImGui::OpenPopup("presets_popup");
    draw_presets_menu();
    draw_name_dialog();
}

void kvn_audioanalyzer::draw_presets_menu() {
    const float s = get_dpi_scale();
    ImGui::SetNextWindowSize(ImVec2(220.0f * s, 0.0f));
    if (!ImGui::BeginPopup("presets_popup")) return;
    // The user presets are reloaded once per opening, not in every frame the menu is shown.
    if (ImGui::IsWindowAppearing()) reload_user_presets();
    if (ImGui::Selectable(label("Add to presets", 554).c_str())) {
        ImGui::CloseCurrentPopup();
        // Only a flag is set, because OpenPopup called inside this menu would give the dialog an
        // id that draw_name_dialog, running outside it, could not find.
        open_name_dialog_ = true;
    }
    ImGui::Separator();
    const std::vector<std::string>& builtins = builtin_presets();
    // Built-in presets come first, then the user's, so a user preset's index is its row minus the
    // number of built-ins: with 3 built-ins, row 4 is user preset 1.
    std::vector<std::string> rows = builtins;
    rows.insert(rows.end(), user_presets_.begin(), user_presets_.end());
    // Clicks are only noted in the loop and carried out after EndPopup, so the presets do not
    // change while their rows are drawn.
    std::optional<std::string> chosen;
    std::optional<std::size_t> marked;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        ImGui::Columns(2, "presets_columns", false);
        ImGui::SetColumnWidth(0, 220.0f * s - 18.0f * s - 2.0f * ImGui::GetStyle().WindowPadding.x);
        if (ImGui::Selectable(rows[row].c_str())) {
            chosen = rows[row];
            ImGui::CloseCurrentPopup();
        }
        ImGui::NextColumn();
        // Built-in rows get no delete button; the row number after "##" keeps the ids of the X
        // buttons apart.
        if (row >= builtins.size() && ImGui::Button(("X##" + std::to_string(row)).c_str()))
            marked = row - builtins.size();
        ImGui::NextColumn();
        ImGui::Columns(1);
    }
    ImGui::EndPopup();
    if (chosen) apply_preset(*chosen);
    if (marked) delete_user_preset(*marked);
}

void kvn_audioanalyzer::draw_name_dialog() {
    const std::string title = translate("Enter preset name").utf8_string();
    if (open_name_dialog_) {
        open_name_dialog_ = false;
        pending_preset_name_.clear();
        ImGui::OpenPopup(title.c_str());
    }
    if (!ImGui::BeginPopupModal(title.c_str(), nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
    // The buffer lives for one frame and pending_preset_name_ carries the text to the next. The
    // extra zeroed byte keeps it terminated, since strncpy writes no terminator for a text that
    // fills the capacity.
    std::array<char, preset_name_capacity + 1> buffer{};
    std::strncpy(buffer.data(), pending_preset_name_.c_str(), preset_name_capacity);
    if (ImGui::IsWindowAppearing()) {
        ImGui::SetKeyboardFocusHere();
        name_empty_ = true;
        pending_preset_name_.clear();
        buffer[0] = '\0';
    }
    // With this flag InputText returns true on Enter only, so ordinary typing is picked up by
    // IsItemEdited below, which must directly follow the field's handling with no other item in
    // between. Enter on an empty name leaves the dialog open.
    if (ImGui::InputText("##preset_name", buffer.data(), buffer.size(), ImGuiInputTextFlags_EnterReturnsTrue)) {
        pending_preset_name_ = buffer.data();
        name_empty_ = pending_preset_name_.empty();
        if (!name_empty_) {
            save_preset(pending_preset_name_);
            ImGui::CloseCurrentPopup();
        }
    }
    if (ImGui::IsItemEdited()) {
        pending_preset_name_ = buffer.data();
        name_empty_ = pending_preset_name_.empty();
    }
    {
        // The block ends the scope before Cancel, which therefore stays usable while the name is
        // empty.
        const disabled_scope disabled(name_empty_);
        if (ImGui::Button(label("Add", 662).c_str(), ImVec2(80.0f, 0.0f))) {
            save_preset(pending_preset_name_);
            ImGui::CloseCurrentPopup();
        }
    }
    ImGui::SameLine();
    if (ImGui::Button(label("Cancel", 677).c_str(), ImVec2(80.0f, 0.0f))) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

void kvn_audioanalyzer::draw_graph_frame() {
    const float s = get_dpi_scale();
    // Pushed before BeginChild because a window takes its padding when it begins; the positions
    // below are worked out for a padding of 0.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8.0f, 8.0f));
    ImGui::BeginChild("AudioAnalyzerFrame", ImVec2(0.0f, 0.0f), true, ImGuiWindowFlags_NoScrollbar);
    const ImVec2 region = ImGui::GetWindowContentRegionMax();
    const float mx = 30.0f * s;
    const float my = 25.0f * s;
    // The margins hold the two controls at the sides and the marker labels on top. A region of 500
    // by 300 at scale 1 leaves a graph of 440 by 265 and controls 14 wide.
    const float gw = region.x - 2.0f * mx;
    const float gh = region.y - my - 10.0f * s;
    const ImVec2 control(mx - 16.0f * s, gh);

    ImGui::SetCursorPos(ImVec2(8.0f * s, my));
    // The control runs along a fourth-root curve, which gives small dimmers more travel: a dimmer
    // of 600 sits at about 0.62, and a control of 0.5 stores 268.75. The lower bound of 0 keeps
    // pow from returning NaN for a dimmer under 20.
    const float above_least = std::max(0.0f, (dimmer_.load() - 20.0f) / 3980.0f);
    float dimmer_control = std::pow(above_least, 0.25f);
    // Stored only when the control is moved, so a dimmer outside 20 to 4000 is kept until then.
    if (kvn_imgui_value_slider("##AnalyzerDimmer", control, &dimmer_control, 1.0f, 0.0f, "", 0, false))
        dimmer_.store(std::pow(dimmer_control, 4.0f) * 3980.0f + 20.0f);
    ImGui::SetCursorPos(ImVec2(gw + mx + 8.0f * s, my));
    float softness_control = softness_.load();
    if (kvn_imgui_value_slider("##AnalyzerSoftness", control, &softness_control, 0.0f, 1.0f, "", 0, false))
        softness_.store(softness_control);

    ImGui::SetCursorPos(ImVec2(mx, my));
    kvn_imgui_plot(ImGuiPlotType_Histogram, "##AudioAnalyzerGraph", display_level_at, this, band_count, 0, nullptr,
                   0.0f, graph_scale(), ImVec2(gw, gh));
    // Must directly follow the plot, as it refers to the last item. It gives screen coordinates,
    // which the draw list needs, while SetCursorPos works in window coordinates.
    const ImVec2 graph = ImGui::GetItemRectMin();
    // A very small panel makes these sizes zero or negative, and draw_sliders_canvas divides by
    // gw.
    if (gw > 0.0f && gh > 0.0f) {
        draw_frequency_markers(graph.x, graph.y, gw, gh, s);
        draw_sliders_canvas(gw, gh, mx, my);
    }
    ImGui::EndChild();
    ImGui::PopStyleVar(2);
}

void kvn_audioanalyzer::draw_frequency_markers(float gx, float gy, float gw, float gh, float s) {
    const ImVec4 colour(1.0f, 1.0f, 1.0f, 0.5f);
    const ImU32 packed = ImGui::GetColorU32(colour);
    ImDrawList* list = ImGui::GetWindowDrawList();
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    // Kept to restore the window's own scale afterwards; the labels use 0.7 of it.
    const float font_scale = ImGui::GetCurrentWindow()->FontWindowScale;
    ImGui::SetWindowFontScale(0.7f * font_scale);
    const float mx = 30.0f * s;
    const float my = 25.0f * s;
    for (std::size_t i = 0; i < marker_frequencies.size(); ++i) {
        // Eleven markers make ten equal gaps: in a graph 440 wide, marker 3 is at 132 and the last
        // one on the right edge.
        const float x = static_cast<float>(i) * gw / 10.0f;
        list->AddTriangleFilled(ImVec2(gx + x, gy), ImVec2(gx + x + 2.5f * s, gy - 5.0f * s),
                                ImVec2(gx + x - 2.5f * s, gy - 5.0f * s), packed);
        list->AddLine(ImVec2(gx + x, gy), ImVec2(gx + x, gy + gh), packed, 1.0f);
        ImGui::SetCursorPos(ImVec2(mx + x - 12.0f * s, my - 17.0f * s));
        ImGui::TextUnformatted(frequency_label(marker_frequencies[i]).c_str());
    }
    ImGui::SetWindowFontScale(font_scale);
    ImGui::PopStyleColor();
}

void kvn_audioanalyzer::draw_sliders_canvas(float gw, float gh, float mx, float my) {
    const float w = handle_width();
    // The canvas extends half a handle beyond the graph on both sides, so that handles at
    // positions 0 and 1 are not cut off. The inner offset of w / 2 brings position 0 back to the
    // graph's left edge.
    ImGui::SetCursorPos(ImVec2(mx - w / 2.0f, my));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, ImVec4(0.0f, 0.0f, 0.0f, 0.0f));
    ImGui::BeginChild("AnalizerSlidersCanvas", ImVec2(gw + w, gh), false);
    ImGui::SetCursorPos(ImVec2(w / 2.0f, 0.0f));
    const float left = ImGui::GetCursorScreenPos().x;
    ImGui::InvisibleButton("##render_analizer_canvas", ImVec2(gw, gh));
    // Undoes the button's cursor advance. Moving the cursor adds no item, so the context menu
    // below still belongs to the button.
    ImGui::SetCursorPos(ImVec2(w / 2.0f, 0.0f));
    if (ImGui::BeginPopupContextItem("Create Clip", ImGuiPopupFlags_MouseButtonRight)) {
        // Read before the entry, whose choice closes the menu.
        const float opened_at = ImGui::GetMousePosOnOpeningCurrentPopup().x;
        if (ImGui::MenuItem(label("Create new slider", 785).c_str())) {
            // Turns the place of the right click into a position: with left at 100 and gw 440, a
            // click at x 320 gives 0.5.
            const float at = (opened_at - left) / gw;
            add_slider(std::min(1.0f, std::max(0.0f, at)), new_slider_width, kvn_analyzer_slider::default_sensitivity);
        }
        ImGui::EndPopup();
    }
    draw_sliders();
    ImGui::EndChild();
    ImGui::PopStyleColor();
}

void kvn_audioanalyzer::draw_beat_column(float beat_height) {
    const float s = get_dpi_scale();
    if (config_.get(kvn_settings::generators_beatdetectiontype) == kvn_audio_tempo::manual) {
        tap_button_.set_text(wxString::Format("%zu", tempo_.tap_count()));
        // Kept in a variable because tap() below can add the tap that fills the list; asking again
        // afterwards would pop a flag and colour that were never pushed.
        const bool full = tempo_.taps_full();
        if (full) {
            ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.8f, 0.0f, 0.0f, 0.8f));
            ImGui::PushItemFlag(ImGuiItemFlags_Disabled, true);
        }
        if (tap_button_.draw_imgui("beatbutton", {80.0 * s, 0.0})) tap();
        if (full) {
            ImGui::PopItemFlag();
            ImGui::PopStyleColor();
        }
    } else {
        // Leaves the height of the missing tap button free, so the circle and slider stay in place
        // when the source changes.
        ImGui::SetCursorPosY(ImGui::GetCursorPosY() + ImGui::GetFrameHeight() + ImGui::GetStyle().ItemSpacing.y);
    }
    beat_circle_.draw_imgui("beat_circle", {80.0 * s, 80.0 * s});
    // The name shows the changing tempo, while the widget is drawn under the constant id
    // "##beatslider".
    beat_slider_.set_name(wxString::Format("bpm %.02f", static_cast<double>(compute_bpm())));
    beat_slider_.draw_imgui_slider("##beatslider", {80.0 * s, beat_height}, true);
}
