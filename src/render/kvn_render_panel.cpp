/*
 * Draws the output window from top to bottom: the picture canvas, a bar with the clock, running
 * time, view switch and reset button, and a footer of tabs. draw_window() hands draw_panel() to
 * the window code, and draw_panel() calls the parts in that order. Most controls are widgets that
 * belong to the kvn_render, while the panel keeps view state such as zoom, pan, divider and active
 * tab. The divider and the tab are loaded in the constructor and stored in the destructor, so the
 * services must outlive the panel.
 */
#include "render/kvn_render_panel.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <exception>
#include <span>

#include <wx/datetime.h>

#include "clips/audio/kvn_audio_output_devices.h"
#include "clips/kvn_effect_renderer.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/report/kvn_report.h"
#include "foundation/report/kvn_translation.h"
#include "foundation/system/kvn_shell_state.h"
#include "imgui/docking/kvn_imgui_divided_child.h"
#include "imgui/docking/kvn_imgui_splitter.h"
#include "imgui/items/kvn_imgui_image_fitted.h"
#include "render/kvn_render.h"
#include "render/kvn_render_services.h"

namespace {

constexpr float render_panel_min_canvas = 40.0f;
const ImVec4 render_panel_child_background(0.25f, 0.25f, 0.25f, 1.0f);
const ImVec4 render_panel_top_bar_background(0.18f, 0.18f, 0.18f, 1.0f);
// The frame around the picture: grey for the Normal view, amber for the
// Keystone view.
const ImVec4 render_panel_normal_frame(0.4f, 0.4f, 0.4f, 1.0f);
const ImVec4 render_panel_keystone_frame(0.8f, 0.5f, 0.1f, 1.0f);
constexpr int render_panel_frame_padding = 2;
constexpr ImGuiWindowFlags render_panel_canvas_flags =
    ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;

// ImGui asserts when an invisible button has a zero size, which a canvas squeezed to nothing would
// ask for.
float render_panel_at_least_one(float v) { return std::max(v, 1.0f); }

}  // namespace

kvn_render_panel::kvn_render_panel(kvn_render& master_output, kvn_render_services& render_services)
    : render(master_output), services(render_services) {
    set_window_name(translate("Output"), render.self());
    // The position in this list is the index kept in the configuration. Reordering the tabs
    // changes which one a stored index opens.
    tab_list = {{translate("Transforms"), &kvn_render_panel::draw_transforms_tab},
                {translate("Effects"), &kvn_render_panel::draw_effects_tab},
                {translate("Audio"), &kvn_render_panel::draw_audio_tab}};
    show_corrected.set_text(translate("Normal"));
    active_tab = services.config().get(kvn_settings::render_store_active_tab);
    kvn_imgui_splitter::load_position(services.config(), canvas_divider);
}

kvn_render_panel::~kvn_render_panel() {
    // An exception must not leave a destructor, so a failed store is logged and the panel still
    // goes away.
    try {
        kvn_imgui_splitter::store_position(services.config(), canvas_divider);
        services.config().set(kvn_settings::render_store_active_tab, active_tab);
    } catch (const std::exception& error) {
        KVN_INFO(wxString::FromUTF8(error.what()));
    }
}

unsigned kvn_render_panel::shown_texture() const {
    return keystone_view() ? render.get_output_texture(false) : render.get_view_texture();
}

void kvn_render_panel::draw_window() {
    draw_in_window(render_panel_canvas_flags, std::nullopt, [this] { draw_panel(); });
}

void kvn_render_panel::draw_panel() {
    // The four style variables and one colour pushed here must match the pops at the end. The
    // frame padding has to be set before the bars are measured, since GetFrameHeight() includes
    // it.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8.0f, 8.0f));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, render_panel_child_background);

    const ImVec2 room = ImGui::GetContentRegionAvail();
    // Below the canvas: the top bar and the tab bar, each one frame and a
    // spacing high.
    const float bars = 2.0f * (ImGui::GetFrameHeight() + ImGui::GetStyle().ItemSpacing.y);
    float upper = room.y - bars;
    if (upper == 0.0f) upper = -1.0f;  // 0 would mean "no upper limit"
    kvn_imgui_divided_child(canvas_divider, {render_panel_min_canvas, upper}, "render_canvas_container", 0.7f * room.y,
                            true, false, render_panel_canvas_flags);
    draw_canvas(ImGui::GetContentRegionAvail().y);
    ImGui::EndChild();
    draw_top_bar();
    draw_footer();

    ImGui::PopStyleColor();
    ImGui::PopStyleVar(4);
}

void kvn_render_panel::draw_canvas(float canvas_height) {
    const float canvas_width = ImGui::GetContentRegionAvail().x;
    // Kept because the button below moves the cursor, and the picture is placed relative to the
    // canvas corner.
    const ImVec2 origin = ImGui::GetCursorPos();
    ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.0f, 0.0f, 0.0f, 0.0f));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.0f, 0.0f, 0.0f, 0.0f));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0.0f, 0.0f, 0.0f, 0.0f));
    // Covers the whole canvas to catch the mouse, also where there is no picture. The three
    // colours are cleared so that it does not show when hovered or pressed.
    ImGui::InvisibleButton("##render_canvas",
                           ImVec2(render_panel_at_least_one(canvas_width), render_panel_at_least_one(canvas_height)));
    ImGui::PopStyleColor(3);
    // Must come right after the button, because ImGui's hovered and active queries refer to the
    // last item. Applying the reset afterwards lets a double click override the drag handled in
    // the same frame.
    follow_canvas_mouse();
    view.apply_reset();

    const auto [w, h] = services.render_size();
    const kvn_canvas_placement at =
        view.place(static_cast<float>(w), static_cast<float>(h), canvas_width, canvas_height);
    // place() returns an empty placement when the render size or the canvas leaves nothing to
    // show.
    if (at.width <= 0.0f || at.height <= 0.0f) return;
    // GL keeps rows bottom-up: the top corners take the top of the texture.
    std::array<ImVec2, 8> quad{ImVec2(0, 0), ImVec2(1, 0), ImVec2(1, 1), ImVec2(0, 1),
                               ImVec2(0, 1), ImVec2(1, 1), ImVec2(1, 0), ImVec2(0, 0)};
    const float pad = static_cast<float>(render_panel_frame_padding);
    // The image draws its frame outside the picture. Starting 2 pixels up and to the left puts the
    // picture itself exactly where place() wanted it.
    ImGui::SetCursorPos(ImVec2(origin.x + at.x - pad, origin.y + at.y - pad));
    // The picture lies on top of the button; as a disabled item it takes no mouse input of its
    // own.
    ImGui::PushItemFlag(ImGuiItemFlags_Disabled, true);
    kvn_imgui_image_fitted(shown_texture(), ImVec2(at.width, at.height), std::span<ImVec2, 8>(quad),
                           render_panel_frame_padding,
                           keystone_view() ? render_panel_keystone_frame : render_panel_normal_frame);
    ImGui::PopItemFlag();
}

void kvn_render_panel::follow_canvas_mouse() {
    const ImGuiIO& io = ImGui::GetIO();
    if (ImGui::IsItemHovered()) {
        if (io.MouseWheel != 0.0f) view.wheel(io.MouseWheel);
        // The distance since the press acts as a speed: holding the mouse 50 pixels below the
        // press point adds 50 / 500 = 0.1 to the zoom each frame.
        if (ImGui::IsMouseDragging(ImGuiMouseButton_Middle)) view.middle_drag(ImGui::GetMouseDragDelta(2).y);
        if (ImGui::IsMouseDragging(ImGuiMouseButton_Right, 1.0f)) {
            // The threshold is repeated because GetMouseDragDelta() applies its own. With the
            // larger default it would return zero for the first few pixels.
            const ImVec2 d = ImGui::GetMouseDragDelta(ImGuiMouseButton_Right, 1.0f);
            view.right_drag(d.x, d.y);
        }
    }
    // Tests for active instead of hovered, so a left drag begun on the canvas goes on when the
    // mouse leaves it.
    if (ImGui::IsItemActive() && ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
        if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) view.request_reset();
        // A threshold of 0 counts as dragging from the press itself. That first distance of (0, 0)
        // is what makes left_drag() record the starting pan; a larger threshold would skip it and
        // the picture would jump.
        if (ImGui::IsMouseDragging(ImGuiMouseButton_Left, 0.0f)) {
            const ImVec2 d = ImGui::GetMouseDragDelta(ImGuiMouseButton_Left, 0.0f);
            view.left_drag(d.x, d.y);
        }
    }
}

void kvn_render_panel::draw_top_bar() {
    ImGui::PushStyleColor(ImGuiCol_ChildBg, render_panel_top_bar_background);
    ImGui::BeginChild("canvas_top_bar", ImVec2(0.0f, ImGui::GetFrameHeight()), false, render_panel_canvas_flags);
    clock_text = wxDateTime::Now().Format("%H:%M:%S");
    // Subtracted as signed numbers and held at 0, so a start time ahead of the engine clock shows
    // 00:00:00 instead of a huge or negative time.
    const long long running =
        std::max<long long>(0, static_cast<long long>(kvn_shell::engine_time_ms()) - render.get_running_time_start());
    // Without a day field the hours are not cut at 24: 90000000 ms shows as 25:00:00.
    render.Runtime.set_text(wxTimeSpan::Milliseconds(running).Format("%H:%M:%S"));
    const float width = 75.0f * get_dpi_scale();
    ImGui::Button((clock_text + "##current_time").utf8_str(), ImVec2(width, 0.0f));
    ImGui::SameLine();
    render.Runtime.draw_imgui("current_running_time", {width, 0.0});
    ImGui::SameLine();
    // The view is read after the widget has been drawn, so the new label already matches the new
    // state.
    if (show_corrected.draw_imgui("show_corrected", {width, 0.0}))
        show_corrected.set_text(translate(keystone_view() ? "Keystone" : "Normal"));
    ImGui::SameLine();
    // The canvas of this frame is drawn by now, so this reset shows in the next frame.
    if (ImGui::Button((wxString(wxUniChar(0xF0E2)) + "##reset_view").utf8_str(), ImVec2(0.3f * width, 0.0f)))
        view.request_reset();
    ImGui::EndChild();
    ImGui::PopStyleColor();
}

void kvn_render_panel::draw_footer() {
    // Too little room below the bar: the tabs are left out, and a stored tab waits until they fit.
    if (ImGui::GetContentRegionAvail().y <= 18.0f) return;
    if (!ImGui::BeginTabBar("render_footer_tabs")) return;
    for (std::size_t i = 0; i < tab_list.size(); ++i) {
        const int index = static_cast<int>(i);
        // The stored tab is selected by force in the first pass alone. Doing it every frame would
        // keep the user from changing tabs.
        const ImGuiTabItemFlags flags = !tab_applied && index == active_tab ? ImGuiTabItemFlags_SetSelected : 0;
        if (ImGui::BeginTabItem(tab_list[i].name.utf8_str(), nullptr, flags)) {
            // In that first pass ImGui may still open another tab, which must not overwrite the
            // stored index.
            if (tab_applied) active_tab = index;
            (this->*tab_list[i].draw)();
            ImGui::EndTabItem();
        }
    }
    // Set after the loop, so that each tab was submitted with the stored choice still pending.
    tab_applied = true;
    ImGui::EndTabBar();
}

void kvn_render_panel::draw_transforms_tab() {
    ImGui::BeginChild("RenderWidgetsTabItem");
    ImGui::Columns(3, "transforms_columns", false);
    const std::array<kvn_slider_ext*, 6> sliders{&render.Opacity, &render.TranslationX, &render.TranslationY,
                                                 &render.Scale,   &render.ScaleXY,      &render.Rotation};
    for (std::size_t i = 0; i < sliders.size(); ++i) {
        // Sliders 0 to 2 fill the first column and 3 to 5 the second; the reset button gets the
        // third.
        if (i == 3) ImGui::NextColumn();
        // The sliders share one label, so the index is what gives each its own ImGui ID.
        ImGui::PushID(static_cast<int>(i));
        ImGui::SetNextItemWidth(-1.0f);
        sliders[i]->draw_imgui("slider");
        ImGui::PopID();
    }
    ImGui::NextColumn();
    render.Reset.draw_imgui("button_reset", {ImGui::GetContentRegionAvail().x, 0.0});
    ImGui::NextColumn();
    ImGui::Columns(1);
    ImGui::EndChild();
}

void kvn_render_panel::draw_effects_tab() {
    ImGui::BeginChild("RenderWidgetsTabItem");
    ImGui::Columns(2, "effects_columns");
    // The field is a float, and above 0.5 counts as on, as in draw(). It is written back just on a
    // click, so drawing the box does not change it.
    bool preview = render.preview_final_effect > 0.5f;
    if (ImGui::Checkbox((translate("Preview Final Effect") + "##Preview Final Effect").utf8_str(), &preview))
        render.preview_final_effect = preview ? 1.0f : 0.0f;
    ImGui::SetNextItemWidth(-1.0f);
    render.effect.draw_imgui("fxchoice");
    ImGui::NextColumn();
    kvn_effect_renderer* effects = services.effect_renderer();
    // The parameters are hidden while the effect list is open, and there are none to show without
    // an effect renderer.
    if (effects && !render.effect.is_open()) {
        const wxString& name = render.get_final_effect_name();
        const int count = effects->get_parameter_count(name);
        for (int i = 0; i < count; ++i) {
            ImGui::PushID(i);
            ImGui::PushID("effect_widget");
            ImGui::SetNextItemWidth(-1.0f);
            // Looked up by the same effect name and owner that apply_final_effect() passes, so
            // these widgets belong to the effect on the output.
            effects->get_parameter_widgets(name, render.self(), i)->draw_imgui();
            ImGui::PopID();
            ImGui::PopID();
        }
    }
    ImGui::Columns(1);
    ImGui::EndChild();
}

void kvn_render_panel::draw_audio_tab() {
    ImGui::BeginChild("RenderWidgetsTabItem", ImVec2(0.0f, 0.0f), false, ImGuiWindowFlags_HorizontalScrollbar);
    kvn_audio_output_devices* devices = services.audio_output();
    // Without an audio output the tab still draws, with 0 channels, an empty name and a slider
    // fixed to the range 0 to 0.
    const int channels = devices ? static_cast<int>(devices->channel_count()) : 0;
    ImGui::TextUnformatted(devices ? devices->selected_device_name().c_str() : "");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(120.0f * get_dpi_scale());
    kvn_render_audio_faders& faders = render.get_audio_faders();
    // Edits the faders' own count in place, so the draw call below already uses the new value.
    ImGui::SliderInt(translate("Audio channels").utf8_str(), &faders.channels_shown, 0, channels, "%d");
    faders.draw(static_cast<std::size_t>(channels), get_dpi_scale());
    ImGui::EndChild();
}
