/*
 * Sends a stored text command to the services as simulated input events when the cue plays. The
 * text enters through the settings field or a file; apply_command() spreads an edit over the
 * selected cells of this kind and requests an undo commit, which draw_settings() turns into a
 * recorded state. The command is not checked here, neither on entry nor on load, beyond being
 * readable UTF-8 in the file.
 */
#include "playlist/cells/kvn_playlistitem_io.h"

#include <cstring>
#include <stdexcept>

#include <imgui.h>
#include <tinyxml.h>
#include <wx/intl.h>

#include "foundation/xml/kvn_xml_text_values.h"
#include "imgui/items/kvn_imgui_text_lines.h"
#include "imgui/items/kvn_imgui_utf8_buffer.h"
#include "playlist/cells/kvn_playlistitem_common_tabs.h"
#include "playlist/cells/kvn_playlistitem_panel.h"
#include "playlist/grid/kvn_playlistcontainer.h"
#include "playlist/kvn_playlist.h"
#include "playlist/kvn_playlist_services.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/undo/undo_group_scope.h"

kvn_playlistitem_io::kvn_playlistitem_io(kvn_playlistcontainer& grid, std::uint64_t position)
    : kvn_playlistitem(grid, position) {
    Type = 5;
    // Registration passes on self(), so it needs a strong reference that already exists; the
    // registry itself may be absent, and then the step is skipped.
    if (strong_count() > 0) {
        if (auto* registry = grid.playlist().services().registry()) registry->add_updating_widget(self());
    }
    apply_kind_color();
    if (strong_count() > 0) store_state(self(), kvn_undo_mode::initial_state);
}

void kvn_playlistitem_io::action() {
    if (io_command.empty()) return;
    grid().playlist().services().simulate_events(std::string(io_command.utf8_str()));
}

void kvn_playlistitem_io::push_undo_state() {
    if (strong_count() > 0) store_state(self(), kvn_undo_mode::record);
}

wxString kvn_playlistitem_io::get_description() { return wxGetTranslation("This Item will Issue an IO Command"); }

wxString kvn_playlistitem_io::get_title() { return wxGetTranslation("IO Command"); }

void kvn_playlistitem_io::apply_kind_color() {
    read_kind_color("PlaylistItemIo", kvn_playlistitem_color_text(52, 152, 219).utf8_str());
}

void kvn_playlistitem_io::update_label() { set_text(CellText.empty() ? get_title() : CellText); }

// Writes this cell first, since it may be drawn without being selected. The selection is read once
// and walked twice: all commands are in place before the first on_data_changed() runs, and cells
// of other kinds are told as well, though they hold no command.
void kvn_playlistitem_io::apply_command(const wxString& command) {
    io_command = command;
    const auto selected = grid().selected_cells();
    for (kvn_playlistitem* cell : selected) {
        if (auto* data = dynamic_cast<t_playlistitem_io_data*>(cell)) data->io_command = command;
    }
    for (kvn_playlistitem* cell : selected) cell->on_data_changed();
    request_playlistitem_undo_commit(grid());
}

void kvn_playlistitem_io::draw_settings() {
    kvn_playlistitem_panel panel(grid());
    if (ImGui::BeginTabBar("playlist_item_tab_bar")) {
        const wxString tab = wxString::FromUTF8("\xef\x82\xad ") + get_title() + "###64";
        if (ImGui::BeginTabItem(tab.utf8_str())) {
            // The buffer is rebuilt from io_command on each pass, while ImGui keeps the text being
            // typed itself. Only Enter stores it: leaving the field any other way brings the old
            // command back.
            kvn_imgui_text_buffer buffer{};
            to_utf8_buffer(buffer, io_command);
            if (ImGui::InputText("##i", buffer.data(), buffer.size(), ImGuiInputTextFlags_EnterReturnsTrue)) {
                apply_command(wxString::FromUTF8(buffer.data()));
            }
            ImGui::SameLine();
            kvn_imgui_help_marker(wxGetTranslation("Enter e.g. keyboard (space) or dmx 1/100 2").utf8_str());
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

void kvn_playlistitem_io::store_xml(TiXmlNode* parent) {
    if (!parent) return;
    TiXmlElement element("PlaylistItemIo");
    TiXmlElement* out = &element;
    const wxString command = io_command;
    xml_put_string(out, {"IOCommand", &command});
    // The common data has to be added before InsertEndChild(), because that call copies the
    // element.
    save(element);
    parent->InsertEndChild(element);
}

void kvn_playlistitem_io::load_xml(const TiXmlElement* element, std::int32_t /*load_mode*/) {
    load_reported(element, "kvn_playlistitem_io", [this](const TiXmlElement& in) {
        const char* raw = in.Attribute("IOCommand");
        // Leaves only the callback; the command keeps its present value when the attribute is
        // absent. An attribute that is present but empty does clear it.
        if (!raw) return;
        const wxString command = wxString::FromUTF8(raw);
        // Text that is no UTF-8 would come back empty: the element is damaged.
        if (command.empty() && *raw != '\0') throw std::runtime_error("");
        // Assigned after the check, so damaged text leaves the former command in place.
        io_command = command;
    });
}

void kvn_playlistitem_io::set_undo_state(t_playlistitem_io_undoable_state state) {
    set_common_state(state.common);
    io_command = state.io_command;
    grid().select_item(kvn_wptr<kvn_playlistitem>(this));
}
