// kvn_splinecontrol: the curve editor as an ImGui item and its popup.
#include <imgui.h>

#include <algorithm>
#include <string>

#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/report/kvn_translation.h"
#include "imgui/values/kvn_imgui_edit_scalar.h"
#include "widgetkinds/animation/kvn_splinecontrol.h"
#include "widgets/kvn_app_context.h"

namespace {

// No title bar, no resize, no scroll bar, no collapsing.
constexpr ImGuiWindowFlags spline_child_flags = 43;
constexpr const char* spline_popup = "CurvePopup";
const ImVec4 spline_yellow(1.0f, 1.0f, 0.0f, 1.0f);
const ImVec4 spline_clear(0.0f, 0.0f, 0.0f, 0.0f);
constexpr ImU32 spline_position_colour = IM_COL32(255, 255, 102, 255);

std::string spline_id(const wxString& prefix, const char* name) { return (prefix + name).utf8_string(); }

// ImGui hides everything from "##" on but builds the item's id from the whole label, so "Reset
// curve##2000" shows only its translated text, and entries whose translations happen to match
// still get different ids.
std::string spline_entry_label(const char* text, int id) {
    return (translate(text) + "##" + wxString::Format("%d", id)).utf8_string();
}

float spline_clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

// Builds the entries anew on each call, so the enabled flags follow the present position and
// selection. The ids tie each entry to its case in run_popup_entry() or to a submenu in
// draw_curve_popup(), so a changed id must be changed there too.
std::vector<kvn_splinecontrol::popup_entry> kvn_splinecontrol::curve_popup_entries() const {
    const bool has_position = position != no_position;
    const auto& selection = kvn_pivot::get_selection();
    bool ends_selected = false;
    // The guard keeps front() and back() off an empty vector. One selected end pivot is enough to
    // disable removal for the whole selection, even if inner pivots are selected with it.
    if (!pivots.empty()) {
        ends_selected =
            kvn_pivot::is_selected(pivots.front().target()) || kvn_pivot::is_selected(pivots.back().target());
    }
    return {
        {1973, "Insert pivot at playback position", has_position},
        {1979, "Insert pivot at mouse position", true},
        {1994, "Remove selected pivots", !selection.empty() && !ends_selected},
        {2000, "Reset curve", true},
        {2005, "Export curve", true},
        {2010, "Import curve", true},
        {2016, "Set pivot value", has_position && !selection.empty()},
        {2023, "Curve type", true},
    };
}

// Carries out one chosen entry. The id 2016 has no case because its submenu moves the pivots
// itself; chosen_type matters only for 2023.
void kvn_splinecontrol::run_popup_entry(int id, int chosen_type) {
    kvn_app_context& context = kvn_app_context::current();
    switch (id) {
        case 1973: insert_pivot({position, evaluate(position).second}); break;
        case 1979: insert_pivot(popup_mouse_position); break;
        case 1994: remove_selected_pivots(); break;
        case 2000: reset_curve(); break;
        case 2005: export_curve(context.modal_dialogs()); break;
        case 2010: import_curve(context.modal_dialogs()); break;
        case 2023:
            // The new type is in place before the pivots are constrained, and the undo state is
            // recorded after both, so it holds the finished curve. The target is told last.
            curve_type = chosen_type;
            constrain_pivots();
            record_state(kvn_undo_mode::record);
            notify_target(kind_type_chosen);
            break;
        default: break;
    }
}

// Nests child windows: a root, optional label strips on the left and at the bottom, and the draw
// area with pivots, popup, curve, position line and passive curves. A size component of zero or
// less takes the available space. The labels, the pivots and the setting of the position depend on
// editing, which is dropped below when the room is too small.
void kvn_splinecontrol::draw_imgui(const wxString& id_prefix, std::pair<float, float> size, bool editing,
                                   const std::vector<std::vector<float>>& passive_curves, bool* position_changed) {
    const ImVec2 available = ImGui::GetContentRegionAvail();
    const ImVec2 extent(size.first <= 0.0f ? available.x : size.first, size.second <= 0.0f ? available.y : size.second);
    const ImGuiStyle& style = ImGui::GetStyle();
    // The style is held by reference, so the pushes below would show through it. These copies keep
    // the outer values, which the popup gets back later.
    const ImVec2 window_padding = style.WindowPadding;
    const ImVec2 frame_padding = style.FramePadding;
    const float frame_border = style.FrameBorderSize;

    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, spline_clear);
    if (ImGui::BeginChild(spline_id(id_prefix, "root").c_str(), extent, true, spline_child_flags)) {
        // The scale has to be set before the text is measured, because the margins and the size
        // test below are derived from the scaled width.
        ImGui::SetWindowFontScale(0.7f);
        const ImVec2 text = ImGui::CalcTextSize("00:00:00:00");
        const ImVec2 child = ImGui::GetWindowSize();
        // Both sides are compared with the text width because the vertical margins are also made
        // from it. With text 60 wide and a child of 200 x 100, both margins are 30 and the area is
        // 140 x 40; a child only 60 high would leave no area, so it is drawn without editing and
        // with margins of 1.
        if (text.x >= child.x || text.x >= child.y) editing = false;
        const float hm = editing && show_time_labels ? text.x / 2.0f : 1.0f;
        const float vm = editing && show_value_labels ? text.x / 2.0f : 1.0f;
        const ImVec2 area(child.x - 2.0f * hm, child.y - 2.0f * vm);
        if (editing) {
            if (labels_dirty) update_axis_labels();
            const ImVec4 grey = style.Colors[ImGuiCol_TextDisabled];
            if (show_value_labels) {
                // The strip starts half a text line above the draw area and is one line taller
                // than it, so the labels at 0 and at area.y are centred on the area's top and
                // bottom edges.
                ImGui::SetCursorPos(ImVec2(0.0f, vm - text.y / 2.0f));
                if (ImGui::BeginChild(spline_id(id_prefix, "curve_canvas_vertival").c_str(),
                                      ImVec2(hm, area.y + text.y), false, spline_child_flags)) {
                    ImGui::PushStyleColor(ImGuiCol_Text, grey);
                    ImGui::SetCursorPos(ImVec2(0.0f, 0.0f));
                    ImGui::TextUnformatted(labels[2].utf8_string().c_str());
                    const double width = y_range.second - y_range.first;
                    if (show_middle_labels && width != 0.0) {
                        // Screen y grows downwards, hence the 1.0 minus. For a range of 0 to 10, a
                        // middle value of 7.5 and an area 200 high, the label lands at 0.25 * 200
                        // = 50. The clamp in the next line keeps it one text line away from both
                        // end labels.
                        const auto at = static_cast<float>((1.0 - (middle_y_value - y_range.first) / width) * area.y);
                        ImGui::SetCursorPos(ImVec2(0.0f, std::min(area.y - text.y, std::max(text.y, at))));
                        ImGui::TextUnformatted(labels[1].utf8_string().c_str());
                    }
                    ImGui::SetCursorPos(ImVec2(0.0f, area.y));
                    ImGui::TextUnformatted(labels[0].utf8_string().c_str());
                    ImGui::PopStyleColor();
                }
                ImGui::EndChild();
            }
            if (show_time_labels) {
                ImGui::SetCursorPos(ImVec2(0.0f, child.y - (text.y + style.ItemSpacing.y)));
                if (ImGui::BeginChild(spline_id(id_prefix, "curve_canvas_horizontal").c_str(),
                                      ImVec2(child.x, text.y + style.ItemSpacing.y), false, spline_child_flags)) {
                    ImGui::PushStyleColor(ImGuiCol_Text, grey);
                    ImGui::TextUnformatted(labels[3].utf8_string().c_str());
                    const double width = x_range.second - x_range.first;
                    if (show_middle_labels && width != 0.0) {
                        // The strip begins at the child's left edge, half a text width before the
                        // draw area, so a label of the measured width placed at this offset is
                        // centred on its value without adding the margin.
                        const auto at = static_cast<float>((middle_x_value - x_range.first) / width * area.x);
                        ImGui::SameLine(std::min(area.x - text.x, std::max(text.x, at)));
                        ImGui::TextUnformatted(labels[4].utf8_string().c_str());
                    }
                    ImGui::SameLine(area.x);
                    ImGui::TextUnformatted(labels[5].utf8_string().c_str());
                    ImGui::PopStyleColor();
                }
                ImGui::EndChild();
            }
        }
        // The area's background takes over the frame colour, while the plots' own frames become
        // transparent. The plots are stacked on the same spot, and an opaque frame would cover the
        // pivots and the curves drawn before it.
        ImGui::PushStyleColor(ImGuiCol_ChildBg, style.Colors[ImGuiCol_FrameBg]);
        ImGui::PushStyleColor(ImGuiCol_FrameBg, spline_clear);
        ImGui::SetCursorPos(ImVec2(hm, vm));
        if (ImGui::BeginChild(spline_id(id_prefix, "curve_canvas_draw_area").c_str(), area, false,
                              spline_child_flags)) {
            const ImVec2 p = ImGui::GetWindowPos();
            // The points are taken before the pivots handle the mouse, so a drag in this frame
            // shows in the curve of the next one.
            const std::vector<float> plot = get_points(ImGui::GetWindowWidth());
            ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
            ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(0.0f, 0.0f));
            ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
            if (editing) {
                const bool focused = ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows);
                bool dragged = false;
                const double handle = 8.0 * get_dpi_scale();
                for (std::size_t i = 0; i < pivots.size(); ++i) {
                    const wxString label = id_prefix + "pivot_" + wxString::Format("%zu", i);
                    // The draw call stands left of the ||. The other way round, the first dragged
                    // pivot would short-circuit the rest and they would not be drawn in that
                    // frame.
                    dragged = pivots[i]->draw_with_label(label, focused, handle, 1.0) || dragged;
                }
                if (dragged) {
                    update_middle_labels();
                    match_flat_ends();
                    constrain_pivots();
                }
            }
            // The request is cleared as it is served, so it opens the popup once. ImGui derives
            // popup ids from the current window's id stack, so opening and drawing must both
            // happen inside this child.
            if (popup_request) {
                popup_request = false;
                ImGui::OpenPopup(spline_popup);
            }
            if (!plot.empty()) {
                // The popup would otherwise inherit the zero padding and border meant for the
                // plots, so the outer values are pushed around it and popped before the curve is
                // drawn.
                ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, window_padding);
                ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, frame_padding);
                ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, frame_border);
                draw_curve_popup();
                ImGui::PopStyleVar(3);
                const ImVec2 plot_size(ImGui::GetWindowWidth() - 2.0f, ImGui::GetWindowHeight() - 1.0f);
                ImGui::SetCursorPos(ImVec2(0.0f, 0.0f));
                ImGui::PushStyleColor(ImGuiCol_PlotLines, spline_yellow);
                ImGui::PlotLines("##Frame Times", plot.data(), static_cast<int>(plot.size()), 0, nullptr, 0.0f, 1.0f,
                                 plot_size);
                ImGui::PopStyleColor();
                ImGui::OpenPopupOnItemClick(spline_popup, ImGuiPopupFlags_MouseButtonRight);
                if (editing) {
                    // Tests the button being held, not clicked, so the position follows the mouse.
                    // With the area starting at x 100, 200 wide and the mouse at 150, the position
                    // becomes 0.25. The width test guards the division.
                    if (ImGui::IsMouseDown(ImGuiMouseButton_Left) &&
                        ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByPopup) && area.x > 0.0f) {
                        position = spline_clamp01((ImGui::GetIO().MousePos.x - p.x) / area.x);
                        // The flag is only ever raised here, so the caller must clear it
                        // beforehand; a null pointer is allowed.
                        if (position_changed) *position_changed = true;
                    }
                    const float x = p.x + spline_clamp01(position) * area.x;
                    ImGui::GetWindowDrawList()->AddLine(ImVec2(x, p.y), ImVec2(x, p.y + area.y), spline_position_colour,
                                                        1.0f);
                }
            }
            for (std::size_t i = 0; i < passive_curves.size(); ++i) {
                const std::vector<float>& passive = passive_curves[i];
                if (passive.empty()) continue;
                ImGui::SetCursorPos(ImVec2(0.0f, 0.0f));
                ImGui::PushStyleColor(ImGuiCol_PlotLines, style.Colors[ImGuiCol_TextDisabled]);
                // The index keeps the ids of the passive plots apart, since they all share one
                // window.
                const std::string label = "##passive plot " + std::to_string(i);
                ImGui::PlotLines(label.c_str(), passive.data(), static_cast<int>(passive.size()), 0, nullptr, 0.0f,
                                 1.0f, ImVec2(ImGui::GetWindowWidth() - 2.0f, ImGui::GetWindowHeight() - 1.0f));
                ImGui::PopStyleColor();
            }
            ImGui::PopStyleVar(3);
        }
        // ImGui wants EndChild() even when BeginChild() returned false, so it stands outside the
        // if, as do the pops for colours pushed before BeginChild(). The three style variables
        // were pushed inside and are popped inside.
        ImGui::EndChild();
        ImGui::PopStyleColor(2);
        ImGui::SetWindowFontScale(1.0f);
    }
    ImGui::EndChild();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
}

// Must be called with the draw area as the current window. Its position and size are read before
// BeginPopup(), after which the popup itself is the current window.
void kvn_splinecontrol::draw_curve_popup() {
    const ImVec2 p = ImGui::GetWindowPos();
    const ImVec2 s = ImGui::GetWindowSize();
    if (!ImGui::BeginPopup(spline_popup)) return;
    // Uses the mouse position from the moment of opening, so moving to an entry does not shift the
    // place where a pivot is inserted. In an area of 200 x 100, opening 50 right of and 25 below
    // the corner gives (0.25, 0.75), with y turned upwards.
    const ImVec2 m = ImGui::GetMousePosOnOpeningCurrentPopup();
    if (s.x > 0.0f && s.y > 0.0f)
        popup_mouse_position = {spline_clamp01((m.x - p.x) / s.x), 1.0f - spline_clamp01((m.y - p.y) / s.y)};
    // The entries are a copy made before the loop, so an entry that changes the pivots or the
    // selection while running does not disturb the rest of this pass.
    for (const popup_entry& entry : curve_popup_entries()) {
        const std::string label = spline_entry_label(entry.text, entry.id);
        if (entry.id == 2016) {
            if (ImGui::BeginMenu(label.c_str(), entry.enabled)) {
                draw_set_value_menu();
                ImGui::EndMenu();
            }
        } else if (entry.id == 2023) {
            if (ImGui::BeginMenu(label.c_str(), entry.enabled)) {
                for (int type = 0; type < static_cast<int>(type_names().size()); ++type) {
                    if (type == curve_type) ImGui::PushStyleColor(ImGuiCol_Text, spline_yellow);
                    const bool chosen = ImGui::Selectable(type_names()[static_cast<std::size_t>(type)]);
                    if (type == curve_type) ImGui::PopStyleColor();
                    // Runs only after the colour is popped, because it changes curve_type; run
                    // earlier, it would make the two comparisons around the item disagree and
                    // leave the push and pop unbalanced.
                    if (chosen) run_popup_entry(2023, type);
                }
                ImGui::EndMenu();
            }
        } else {
            ImGui::BeginDisabled(!entry.enabled);
            if (ImGui::Selectable(label.c_str())) run_popup_entry(entry.id);
            ImGui::EndDisabled();
        }
    }
    ImGui::EndPopup();
}

// Moves this curve's selected pivots as a group. The sliders show the mean of their positions in
// range units, and the difference between the new and the old mean is added to each pivot.
void kvn_splinecontrol::draw_set_value_menu() {
    double mean_x = 0.0;
    double mean_y = 0.0;
    int count = 0;
    for (const auto& pivot : pivots) {
        if (!kvn_pivot::is_selected(pivot.target())) continue;
        mean_x += pivot->get_x();
        mean_y += pivot->get_y();
        ++count;
    }
    if (count == 0) return;  // only other curves' pivots are selected
    mean_x /= count;
    mean_y /= count;
    auto y_value = static_cast<float>(y_range.first + (y_range.second - y_range.first) * mean_y);
    auto x_value = static_cast<float>(x_range.first + (x_range.second - x_range.first) * mean_x);
    bool changed = kvn_imgui_slider_float(y_caption.utf8_string().c_str(), &y_value, static_cast<float>(y_range.first),
                                          static_cast<float>(y_range.second), "%.2f", 0);
    // The slider call comes before the || so that the second slider is still drawn in a frame
    // where the first one changed.
    changed = kvn_imgui_slider_float(x_caption.utf8_string().c_str(), &x_value, static_cast<float>(x_range.first),
                                     static_cast<float>(x_range.second), "%.0f", 0) ||
              changed;
    const double y_width = y_range.second - y_range.first;
    const double x_width = x_range.second - x_range.first;
    // Equal range ends give no place to move to.
    if (!changed || y_width == 0.0 || x_width == 0.0) return;
    const double o = (y_value - y_range.first) / y_width;
    const double t = (x_value - x_range.first) / x_width;
    for (const auto& pivot : pivots) {
        if (!kvn_pivot::is_selected(pivot.target())) continue;
        // Pivots at x 0.2 and 0.4 have the mean 0.3; moving it to 0.5 puts them at 0.4 and 0.6.
        // Each pivot is clamped on its own, so at an edge the distances within the group can
        // shrink.
        pivot->set_position({static_cast<float>(std::clamp(pivot->get_x() - mean_x + t, 0.0, 1.0)),
                             static_cast<float>(std::clamp(pivot->get_y() - mean_y + o, 0.0, 1.0))});
    }
    match_flat_ends();
    constrain_pivots();
}
