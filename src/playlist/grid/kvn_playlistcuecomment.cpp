/*
 * Draws a cue's comment as a coloured band with a transparent button on top, and applies what its
 * context menu changes. draw_cell opens draw_menu on a right click; the colour picker there writes
 * straight into row_color, while typed text goes through commit_edit. Edits and renumbering both
 * end in the playlist's push_undo_state, so a change has to be in place before that call.
 */
#include "playlist/grid/kvn_playlistcuecomment.h"

#include <cmath>
#include <string>

#include <imgui.h>
#include <wx/intl.h>

#include "imgui/items/kvn_imgui_utf8_buffer.h"
#include "playlist/grid/kvn_playlistcontainer.h"
#include "playlist/kvn_playlist.h"
#include "widgets/kvn_main_layout_host.h"
#include "widgets/undo/undo_suspend_scope.h"

namespace {
ImU32 band_bytes(const kvn_color& color) {
    // Truncates instead of rounding: 0.5 gives 127.5 and so 127.
    const auto channel = [](float value) { return static_cast<ImU32>(static_cast<int>(value * 255.0f) & 0xff); };
    return IM_COL32(channel(color.r), channel(color.g), channel(color.b), channel(color.a));
}
}  // namespace

kvn_playlistcuecomment::kvn_playlistcuecomment(kvn_playlistcontainer& grid) : owner(&grid) {}

kvn_playlistcuecomment::~kvn_playlistcuecomment() = default;

kvn_color kvn_playlistcuecomment::band_color(std::int32_t cue) const {
    // The pointer names the next cue, so with pointer 3 cue 2 is green; at pointer 0 no cue is.
    // row_color itself stays untouched under the green.
    return cue == owner->get_cue_pointer() - 1 ? played_last_color : row_color;
}

bool kvn_playlistcuecomment::draw_cell(std::int32_t cue) {
    const std::string id = "cue_comment" + std::to_string(cue);
    // Text after ## is not shown but counts towards the ImGui ID, so cues with equal comments
    // still get separate buttons.
    const std::string label = std::string(get_text().utf8_str()) + "##" + id;
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const ImVec2 size(ImGui::CalcItemWidth(), std::round(ImGui::GetFrameHeight()));
    ImGui::GetWindowDrawList()->AddRectFilled(at, ImVec2(at.x + size.x, at.y + size.y), band_bytes(band_color(cue)));
    ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.0f, 0.0f, 0.0f, 0.0f));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(1.0f, 1.0f, 1.0f, 0.1f));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(1.0f, 1.0f, 1.0f, 0.1f));
    const bool pressed = ImGui::Button(label.c_str(), size);
    ImGui::PopStyleColor(3);
    if (ImGui::IsItemHovered()) show_in_status_field(get_text());
    if (ImGui::BeginPopupContextItem(id.c_str())) {
        draw_menu();
        ImGui::EndPopup();
    }
    return pressed;
}

void kvn_playlistcuecomment::draw_menu() {
    if (ImGui::Button((wxGetTranslation("Re-Index Cues") + "##reindex").utf8_str())) {
        reindex_grid();
        ImGui::CloseCurrentPopup();
    }
    ImGui::Separator();
    kvn_imgui_text_buffer buffer{};
    to_utf8_buffer(buffer, get_text());
    ImGui::SetNextItemWidth(200.0f);
    const wxString field = wxGetTranslation("Item Label") + "##comment_label";
    const bool entered =
        ImGui::InputText(field.utf8_str(), buffer.data(), buffer.size(), ImGuiInputTextFlags_EnterReturnsTrue);
    ImGui::SameLine();
    const bool recoloured = ImGui::ColorEdit4("##comment_color", &row_color.r, ImGuiColorEditFlags_NoInputs);
    // The picker has already changed row_color, so a recolouring passes the old text on merely to
    // store an undo state; the buffer is taken only on Enter.
    if (entered || recoloured) commit_edit(entered ? wxString::FromUTF8(buffer.data()) : get_text());
    if (entered) ImGui::CloseCurrentPopup();
}

void kvn_playlistcuecomment::commit_edit(const wxString& edited) {
    if (edited != get_text()) set_text(edited.empty() ? wxString(" ") : edited);
    owner->playlist().push_undo_state(false);
}

void kvn_playlistcuecomment::reindex_grid() {
    {
        // The scope must close before the push below, which asks for ordinary recording and not
        // for recording while suspended.
        undo_suspend_scope quiet;
        owner->reindex_cues();
    }
    owner->playlist().push_undo_state(false);
}
