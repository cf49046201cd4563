// The "Wire" window of kvn_expression_route: mode, formula with base and
// range sliders, favourites pop-up, plot, delete, reset and freeze, and the
// two wires to the route's ends.
#include <imgui.h>

#include <string>

#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/report/kvn_translation.h"
#include "foundation/system/kvn_shell_state.h"
#include "imgui/items/kvn_imgui_text_lines.h"
#include "imgui/items/kvn_imgui_utf8_buffer.h"
#include "imgui/items/kvn_imgui_wire_curve.h"
#include "imgui/values/kvn_imgui_value_wrappers.h"
#include "widgetkinds/routes/kvn_expression_route.h"
#include "widgetkinds/routes/kvn_route_favourites.h"
#include "widgetkinds/routes/kvn_route_services.h"

namespace {

constexpr float wire_window_width = 220.0f;  // times the DPI scale
constexpr float button_width = 50.0f;
// Depth offset for the base widget's drawing only; it is taken back before the ImGui window is
// built.
constexpr float window_depth = 0.503f;
// Also the plot's width in pixels, which gives one sample per pixel.
constexpr int plot_samples = 26;
constexpr float favourites_width = 220.0f;
constexpr float favourites_first_column = 202.0f;
const char* const delete_glyph = "\xEF\x80\x8D";
const char* const reset_glyph = "\xEF\x83\xA2";
const char* const freeze_glyph = "\xEF\x81\x8C";
const ImVec4 valid_border{0.1f, 0.7f, 0.0f, 0.5f};
const ImVec4 invalid_text{1.0f, 0.0f, 0.0f, 1.0f};
const ImVec4 invalid_frame{0.3f, 0.0f, 0.0f, 0.3f};
// Yellow at about 35% opacity (0x59 is 89 of 255), for wires whose window lacks the focus.
constexpr ImU32 idle_wire_colour = IM_COL32(255, 255, 0, 0x59);
constexpr float wire_end_radius = 4.0f;
constexpr int wire_end_segments = 12;

std::string utf8(const wxString& text) { return text.utf8_string(); }

// Widget rectangles have y pointing up, ImGui has it pointing down. With a canvas 1000 high, y1 =
// 200 and y2 = 300 give 750.
ImVec2 rect_centre(const kvn_rect& rect) {
    const auto height = static_cast<float>(kvn_shell::canvas_height());
    return ImVec2((rect.x1 + rect.x2) / 2.0f, height - (rect.y1 + rect.y2) / 2.0f);
}

// Looks at the x edges alone; draw() shows no wire window while either end has such a rectangle.
bool is_empty(const kvn_rect& rect) { return rect.x1 == 0.0f && rect.x2 == 0.0f; }

// The plot's sample function reads the base and range of the route drawn.
struct plot_line {
    float base;
    float range;
};

// Maps the index to x = index / 26. With base 1 and range -1, index 13 gives 1 - 0.5 = 0.5.
float plot_sample(void* data, int index) {
    const auto* line = static_cast<const plot_line*>(data);
    return line->base + line->range * static_cast<float>(index) / static_cast<float>(plot_samples);
}

}  // namespace

void kvn_expression_route::draw() {
    if (!services_ || !services_->wires_may_show()) return;
    if (!source_ || !target_) return;
    // One end asking for its wire is enough to show the window, which is why closing it has to
    // clear the flag on both ends.
    if (!source_->is_wire_shown() && !target_->is_wire_shown()) return;
    if (is_empty(source_->get_screen_rect()) || is_empty(target_->get_screen_rect())) return;
    bool open = true;
    draw_wire_window(&open);
    if (!open) {
        source_->set_wire_shown(false);
        target_->set_wire_shown(false);
    }
}

void kvn_expression_route::draw_wire_window(bool* open) {
    const float s = get_dpi_scale();
    const ImGuiStyle& style = ImGui::GetStyle();
    push_matrix();
    translate_matrix(0.0f, 0.0f, window_depth);
    // The qualified call avoids the virtual draw(), which would lead back into this method without
    // end.
    kvn_widget::draw();
    translate_matrix(0.0f, 0.0f, -window_depth);
    pop_matrix();

    // Room for six rows in either mode: with padding 8, frame height 19 and spacing 4 this is 16 +
    // 6 * 23 = 154.
    const float height = 2.0f * style.WindowPadding.y + 6.0f * (ImGui::GetFrameHeight() + style.ItemSpacing.y);
    ImGui::SetNextWindowSize(ImVec2(wire_window_width * s, height), ImGuiCond_Always);
    // Applied only when the window appears, so the user can move it afterwards. The pivot puts its
    // bottom centre on the middle of the viewport.
    ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 1.0f));
    // ImGui hides what follows "##", but the route's id in it keeps the windows of several routes
    // apart.
    const std::string title = "Wire##Wirewindow" + std::to_string(id);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImGui::GetStyleColorVec4(ImGuiCol_WindowBg));
    const ImGuiWindowFlags flags =
        ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoSavedSettings;
    const bool visible = ImGui::Begin(title.c_str(), open, flags);
    if (visible) {
        // Leaves 25 scaled units for the help marker: at scale 1 with padding 8 the items are 220
        // - 16 - 25 = 179 wide.
        const float item_width = wire_window_width * s - 2.0f * style.WindowPadding.x - 25.0f * s;
        ImGui::PushItemWidth(item_width);
        const auto& labels = mode_labels();
        const std::string current = utf8(labels[static_cast<std::size_t>(mode_)]);
        if (ImGui::BeginCombo("##p", current.c_str())) {
            for (std::size_t i = 0; i < labels.size(); ++i) {
                const bool chosen = static_cast<std::size_t>(mode_) == i;
                if (ImGui::Selectable(utf8(labels[i]).c_str(), chosen)) mode_ = static_cast<route_mode>(i);
            }
            ImGui::EndCombo();
        }
        ImGui::SameLine();
        kvn_imgui_help_marker(utf8(translate("Use Expression, or set modifier curve manually")).c_str());
        if (mode_ == route_mode::expression) {
            draw_expression_editor(4.0f * s, item_width);
        } else {
            bool moved = false;
            // The height stands in for the three rows of the formula editor, two sliders and the
            // field, with the gaps between them.
            curve_.draw_imgui(wxString::FromUTF8(title),
                              {-1.0f, 2.0f * style.ItemSpacing.y + 3.0f * ImGui::GetFrameHeight() + 8.0f * s}, true, {},
                              &moved);
        }
        ImGui::PopItemWidth();
        ImGui::Separator();
        if (ImGui::Button(delete_glyph, ImVec2(button_width * s, 0.0f))) remove();
        ImGui::SameLine();
        if (ImGui::Button(reset_glyph, ImVec2(button_width * s, 0.0f))) reset();
        ImGui::SameLine();
        kvn_imgui_checkbox(freeze_glyph, frozen_);
    }
    // Must come before End(), because draw_wire asks ImGui for the current window's focus,
    // position and size. End() itself is needed even when Begin() returned false.
    draw_wire(visible, rect_centre(source_->get_screen_rect()), rect_centre(target_->get_screen_rect()));
    ImGui::End();
    ImGui::PopStyleColor();
}

void kvn_expression_route::draw_expression_editor(float frame_padding, float item_width) {
    // Either slider replaces the whole formula with one built from form 0, whichever form was
    // recognised before.
    if (kvn_imgui_slider_double("##Base", base_, 0.0f, 1.0f, "Base = %.3f", 1.0f)) rebuild_expression(0);
    ImGui::SameLine();
    kvn_imgui_help_marker(utf8(translate("Base value")).c_str());
    if (kvn_imgui_slider_double("##Range", range_, -1.0f, 1.0f, "Range = %.3f", 1.0f)) rebuild_expression(0);
    ImGui::SameLine();
    kvn_imgui_help_marker(utf8(translate("Range value")).c_str());

    kvn_imgui_text_buffer buffer{};
    // Refilled from edit_text_ in each frame; ImGui keeps its own copy while the field is being
    // typed in.
    to_utf8_buffer(buffer, edit_text_);
    // Read once so that all three colours agree; the outcome of an edit below shows in the next
    // frame.
    const bool valid = expression_valid_;
    ImGui::PushStyleColor(ImGuiCol_Text, valid ? ImGui::GetStyleColorVec4(ImGuiCol_Text) : invalid_text);
    ImGui::PushStyleColor(ImGuiCol_Border, valid ? valid_border : invalid_text);
    ImGui::PushStyleColor(ImGuiCol_FrameBg, valid ? ImGui::GetStyleColorVec4(ImGuiCol_FrameBg) : invalid_frame);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(10.0f, frame_padding));
    // Kept to place the plot or marker beside the field after the pop-up code has run.
    const float line_x = ImGui::GetCursorPosX();
    const bool changed = ImGui::InputText("##Expression", buffer.data(), buffer.size());
    const float after_field_y = ImGui::GetCursorPosY();
    ImGui::PopStyleVar();
    ImGui::PopStyleColor(3);
    // InputText reports each change of the text, so a formula is tried while it is being typed.
    if (changed) edit(wxString::FromUTF8(buffer.data()));
    // Without an id the pop-up belongs to the last item, so no other item may come between it and
    // the formula field.
    if (ImGui::BeginPopupContextItem()) {
        // Loaded only in the frame the pop-up opens, not in each frame it stays open.
        if (ImGui::IsWindowAppearing() && services_) favourites_ = kvn_route_favourites::load(services_->config());
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, 0.0f));
        // The pushes here and the pops below test the same flag, so nothing between them may
        // change expression_valid_, or ImGui's stacks become unbalanced. This is one reason
        // choose() waits until the end.
        if (!expression_valid_) {
            ImGui::PushItemFlag(ImGuiItemFlags_Disabled, true);
            ImGui::PushStyleVar(ImGuiStyleVar_Alpha, ImGui::GetStyle().Alpha * 0.5f);
        }
        if (ImGui::Selectable(utf8(translate("Add to favourites")).c_str()) && expression_valid_)
            add_favourite(favourites_);
        if (!expression_valid_) {
            ImGui::PopStyleVar();
            ImGui::PopItemFlag();
        }
        ImGui::Separator();
        ImGui::Columns(2, "ss", false);
        ImGui::SetColumnWidth(0, favourites_first_column - 2.0f * ImGui::GetStyle().WindowPadding.x);
        wxString chosen;
        bool was_chosen = false;
        for (const auto& text : templates_) {
            if (ImGui::Selectable(utf8(text).c_str())) {
                chosen = text;
                was_chosen = true;
            }
            // Twice, to leave the second column empty: templates have no remove button.
            ImGui::NextColumn();
            ImGui::NextColumn();
        }
        // The list's size means that no row is marked. Removal waits until the loop has finished
        // with the list.
        std::size_t marked = favourites_.size();
        for (std::size_t i = 0; i < favourites_.size(); ++i) {
            // The index keeps the ids distinct even when two favourites have the same text.
            const std::string row = favourites_[i] + "##favourite" + std::to_string(i);
            if (ImGui::Selectable(row.c_str())) {
                chosen = wxString::FromUTF8(favourites_[i]);
                was_chosen = true;
            }
            ImGui::NextColumn();
            const std::string remove_label = "X##" + std::to_string(templates_.size() + i);
            if (ImGui::Button(remove_label.c_str())) marked = i;
            ImGui::NextColumn();
        }
        ImGui::Columns(1);
        ImGui::PopStyleVar();
        // chosen holds its own copy of the text, so removing a row first cannot affect it.
        if (marked < favourites_.size()) remove_favourite(marked);
        if (was_chosen) choose(chosen);
        ImGui::EndPopup();
    }
    ImGui::SameLine();
    if (template_recognised_) {
        ImGui::SetCursorPosX(line_x + item_width + ImGui::GetStyle().ItemSpacing.x + 1.0f);
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(0.0f, 0.0f));
        plot_line line{static_cast<float>(base_), static_cast<float>(range_)};
        // The fixed scale of 0 to 1 matches the range of route values. At DPI scale 1 the padding
        // is 4, so the height is 2 * 4 + 18 = 26 and the plot is square.
        ImGui::PlotLines("##Lines", plot_sample, &line, plot_samples, 0, nullptr, 0.0f, 1.0f,
                         ImVec2(static_cast<float>(plot_samples), 2.0f * frame_padding + 18.0f));
        ImGui::PopStyleVar();
    } else {
        kvn_imgui_help_marker(utf8(translate("Visualisation requires n + m * x pattern.")).c_str());
    }
    // The plot may be taller than the field; the next row starts where the field alone would have
    // put it.
    ImGui::SetCursorPosY(after_field_y);
}

void kvn_expression_route::draw_wire(bool window_visible, const ImVec2& source_centre,
                                     const ImVec2& target_centre) const {
    const bool focused = ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows);
    // A collapsed window still shows its wires while it has the focus.
    if (!window_visible && !focused) return;
    const ImU32 colour = focused ? ImGui::GetColorU32(ImGuiCol_ButtonActive) : idle_wire_colour;
    const ImVec2 position = ImGui::GetWindowPos();
    const ImVec2 size = ImGui::GetWindowSize();
    const ImVec2 left(position.x, position.y + size.y / 2.0f);
    const ImVec2 right(position.x + size.x, position.y + size.y / 2.0f);
    // The foreground list draws over all windows, so the wires can leave this one.
    ImDrawList* list = ImGui::GetForegroundDrawList();
    list->AddCircleFilled(left, wire_end_radius, colour, wire_end_segments);
    list->AddCircleFilled(right, wire_end_radius, colour, wire_end_segments);
    // In both calls the first point is the end the value flows to: from the source into the left
    // edge, from the right edge to the target.
    draw_wire_curve(list, left, source_centre, colour);
    draw_wire_curve(list, target_centre, right, colour);
}

void kvn_expression_route::reset() {
    if (mode_ == route_mode::curve) {
        // Five points on y = x pass the value through unchanged; the loop mode is kept.
        curve_.set_curve({{0.0, 0.0}, {0.25, 0.25}, {0.5, 0.5}, {0.75, 0.75}, {1.0, 1.0}}, curve_.get_loop_mode(),
                         kvn_splinecontrol::catmull);
        return;
    }
    // Works in two steps: after typing a text that fails, the first press brings the formula back,
    // and the next one, finding both texts equal, goes to the default.
    edit_text_ = edit_text_ == expression_ ? wxString(default_formula) : expression_;
    try_expression(edit_text_);
    recognise_template();
}

void kvn_expression_route::add_favourite(const std::vector<std::string>& list) {
    // Stores the formula in use, not the edit text, which may not compile.
    if (services_) kvn_route_favourites::add(services_->config(), list, utf8(expression_));
}

void kvn_expression_route::remove_favourite(std::size_t index) {
    if (services_) kvn_route_favourites::remove(services_->config(), favourites_, index);
}
