/*
 * Sends one DMX value to one channel when the cue plays, and provides the editor, file element and
 * undo state for the two numbers. Both sit in a plain data base, so an editor change goes through
 * apply_field() to the selected cells, while undo copies the pair as a whole. An edit is recorded
 * only when the panel reports that the gesture has ended.
 */
#include "playlist/cells/kvn_playlistitem_send_dmx.h"

#include <string>

#include <imgui.h>
#include <tinyxml.h>
#include <wx/intl.h>

#include "foundation/xml/kvn_xml_values.h"
#include "imgui/values/kvn_imgui_value_wrappers.h"
#include "io/kvn_io_values.h"
#include "playlist/cells/kvn_cell_attributes.h"
#include "playlist/cells/kvn_playlistitem_common_tabs.h"
#include "playlist/cells/kvn_playlistitem_panel.h"
#include "playlist/cells/kvn_selected_cells_edit.h"
#include "playlist/grid/kvn_playlistcontainer.h"
#include "playlist/kvn_playlist.h"
#include "playlist/kvn_playlist_services.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/undo/undo_group_scope.h"

namespace {
constexpr const char* send_dmx_element = "PlaylistItemSendDmx";
}  // namespace

kvn_playlistitem_send_dmx::kvn_playlistitem_send_dmx(kvn_playlistcontainer& grid, std::uint64_t position)
    : kvn_playlistitem(grid, position) {
    Type = type_code;
    if (strong_count() > 0) {
        if (auto* registry = grid.playlist().services().registry()) registry->add_updating_widget(self());
    }
    apply_kind_color();
    // Stored after type and colour are set, so that undo has a starting state to return to.
    if (strong_count() > 0) store_state(self(), kvn_undo_mode::initial_state);
}

// The byte goes over as it stands: a fraction of 255 would come back one
// lower for many values.
void kvn_playlistitem_send_dmx::action() {
    // The receivers may be null, and the cue then sends nothing.
    if (kvn_io_receivers* receivers = grid().playlist().services().io_receivers()) {
        // Channels count from 1 in the editor and the file but from 0 in this call: 1 goes out as
        // 0, and 512 as 511.
        send_dmx_byte(*receivers, dmx_channel - 1, dmx_value);
    }
}

void kvn_playlistitem_send_dmx::push_undo_state() {
    if (strong_count() > 0) store_state(self(), kvn_undo_mode::record);
}

wxString kvn_playlistitem_send_dmx::get_description() { return wxGetTranslation("This Item will send a DMX Value"); }

wxString kvn_playlistitem_send_dmx::get_title() { return wxGetTranslation("DMX"); }

wxString kvn_playlistitem_send_dmx::get_detail_text() {
    // Channel 12 with value 255 gives " - 1/12/255", which update_label() puts after the title.
    return " - 1/" + std::to_string(dmx_channel) + "/" + std::to_string(dmx_value);
}

void kvn_playlistitem_send_dmx::apply_kind_color() {
    read_kind_color(send_dmx_element, kvn_playlistitem_color_text(52, 73, 94).utf8_str());
}

void kvn_playlistitem_send_dmx::update_label() {
    set_text(CellText.empty() ? get_title() + get_detail_text() : CellText);
}

void kvn_playlistitem_send_dmx::apply_field(std::int32_t t_playlistitem_send_dmx_data::*field, std::int32_t value) {
    // The member pointer says which of the two numbers to write, so one method serves both drag
    // fields.
    apply_to_selected_cells(grid(), static_cast<t_playlistitem_send_dmx_data&>(*this), field, value);
}

void kvn_playlistitem_send_dmx::draw_settings() {
    kvn_playlistitem_panel panel(grid());
    if (ImGui::BeginTabBar("playlist_item_tab_bar")) {
        const wxString tab = wxString::FromUTF8("\xef\x82\xad ") + get_title() + "###79";
        if (ImGui::BeginTabItem(tab.utf8_str())) {
            ImGui::PushItemWidth(panel.wide_width());
            // The drag field edits a copy; the member changes only through apply_field(), which
            // also covers the other selected cells.
            int channel = dmx_channel;
            if (kvn_imgui_drag_int_ref((wxGetTranslation("DMX Channel") + "##84").utf8_str(), channel, 1.0f, 1, 512,
                                       "%d")) {
                apply_field(&t_playlistitem_send_dmx_data::dmx_channel, channel);
            }
            int value = dmx_value;
            // The limits 0 and 255 are the range of the single byte that action() sends.
            if (kvn_imgui_drag_int_ref((wxGetTranslation("DMX Value") + "##90").utf8_str(), value, 1.0f, 0, 255,
                                       "%d")) {
                apply_field(&t_playlistitem_send_dmx_data::dmx_value, value);
            }
            ImGui::PopItemWidth();
            ImGui::EndTabItem();
        }
        draw_playlistitem_common_tabs(*this);
        ImGui::EndTabBar();
    }
    // With several cells selected the panel has already stored each state and answers false, so
    // this cell isn't recorded twice.
    if (panel.commit_undo()) {
        undo_group_scope group(0);
        push_undo_state();
    }
}

void kvn_playlistitem_send_dmx::store_xml(TiXmlNode* parent) {
    if (!parent) return;
    TiXmlElement element(send_dmx_element);
    TiXmlElement* out = &element;
    const int channel = dmx_channel;
    const int value = dmx_value;
    // The inner call returns the element for the outer one, so DMXChannel is written before
    // DMXValue.
    xml_put_int(xml_put_int(out, {"DMXChannel", &channel}), {"DMXValue", &value});
    save(element);
    parent->InsertEndChild(element);
}

void kvn_playlistitem_send_dmx::load_xml(const TiXmlElement* element, std::int32_t /*load_mode*/) {
    load_reported(element, "kvn_playlistitem_send_dmx", [this](const TiXmlElement& in) {
        read_cell_int(in, "DMXChannel", dmx_channel);
        read_cell_int(in, "DMXValue", dmx_value);
    });
}

t_playlistitem_send_dmx_undoable_state kvn_playlistitem_send_dmx::get_undo_state() {
    // Copies the common state and the two numbers into one value, so a single undo step brings
    // back both parts.
    return {common_state(), static_cast<const t_playlistitem_send_dmx_data&>(*this)};
}

void kvn_playlistitem_send_dmx::set_undo_state(t_playlistitem_send_dmx_undoable_state state) {
    set_common_state(state.common);
    // Only the settings base is assigned; the common part was restored by the call before.
    static_cast<t_playlistitem_send_dmx_data&>(*this) = state.data;
    grid().select_item(kvn_wptr<kvn_playlistitem>(this));
}
