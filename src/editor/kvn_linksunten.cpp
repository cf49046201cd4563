#include "editor/kvn_linksunten.h"

#include <imgui.h>

#include <wx/intl.h>
#include <wx/window.h>

#include "editor/kvn_editor_shell.h"
#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/gl/kvn_gl_mouse.h"
#include "imgui/backend/kvn_imgui_viewport.h"
#include "widgets/kvn_frame_times.h"

namespace {

// The corner of the canvas (pixels from its bottom-left corner) in which
// the field shows the frame rate.
constexpr int framerate_corner_width = 50;
constexpr int framerate_corner_height = 30;

bool pointer_in_framerate_corner() {
    const auto [x, y] = get_mouse_position_gl();
    return x < framerate_corner_width && y < framerate_corner_height;
}

}  // namespace

kvn_linksunten::kvn_linksunten() = default;

kvn_linksunten::~kvn_linksunten() {
    if (shell_) shell_->status_field_going(*this);
}

void kvn_linksunten::attach(kvn_editor_shell& shell) {
    shell_ = &shell;
    shell_->status_field_made(*this);
}

wxString kvn_linksunten::master_address() const { return shell_ ? shell_->master_address() : wxString(); }

bool kvn_linksunten::program_has_keyboard_focus() const {
    return shell_ ? shell_->program_has_keyboard_focus() : wxWindow::FindFocus() != nullptr;
}

void kvn_linksunten::set_status_text(const wxString& text) { status_text = "[ " + text + " ]"; }

void kvn_linksunten::update_status_text() {
    if (pointer_in_framerate_corner()) {
        // Two decimals in any locale: ".kvn 29.97fps".
        status_text = ".kvn " + wxString::FromCDouble(get_measured_framerate(), 2) + "fps";
        const wxString master = master_address();
        if (!master.empty()) status_text += " - remote synced by " + master;
    }
    if (!program_has_keyboard_focus()) status_text = wxGetTranslation("KEYBOARD FOCUS LOST");
}

void kvn_linksunten::draw() {
    // Before any ImGui state is pushed, so a failing query leaves none behind.
    update_status_text();

    const kvn_rect pixels = layout_to_pixels_rect(get_bbox());
    const ImVec2 origin = imgui_window_pos();
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0.25f, 0.25f, 0.25f, 1.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::SetNextWindowPos(ImVec2(pixels.x1 + origin.x, pixels.y1 + origin.y), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(pixels.width(), pixels.height()), ImGuiCond_Always);
    constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                       ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse |
                                       ImGuiWindowFlags_NoBringToFrontOnFocus;
    ImGui::Begin("kvn_linksunten", nullptr, flags);
    ImGui::TextUnformatted(status_text.utf8_str());
    // The way to the log window, where a load's issues and every other
    // message are listed.
    if (ImGui::IsWindowHovered() && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
        if (shell_) shell_->show_log_window();
    }
    ImGui::End();
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor();
}
