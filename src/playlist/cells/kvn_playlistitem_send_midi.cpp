/*
 * Turns three stored numbers into one MIDI controller change when the cell's cue plays, and lets
 * the user edit, save and undo them. The numbers sit together in a plain data base struct, so undo
 * copies them as one block and the settings panel reaches them through member pointers. A drag in
 * the panel goes through apply_field to this cell and the selected ones; the undo state is
 * recorded later, once the panel reports that the edit is due for commit.
 */
#include "playlist/cells/kvn_playlistitem_send_midi.h"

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
constexpr const char* send_midi_element = "PlaylistItemSendMIDI";

// One slider of the settings tab. Its lower limit is fixed at 0 in draw_settings, so a row gives
// just the upper one.
struct midi_field_row {
    const char* label;  // with its ImGui identity
    std::int32_t t_playlistitem_send_midi_data::*field;
    int maximum;
};
// Channels count from 0 here, so 15 is the sixteenth MIDI channel; controller number and value are
// 7-bit data bytes, hence 127. A new row also needs its attribute in store_xml and load_xml to
// survive saving.
const midi_field_row midi_fields[] = {
    {"MIDI Channel##84", &t_playlistitem_send_midi_data::midi_channel, 15},
    {"Controller Number##90", &t_playlistitem_send_midi_data::controller_number, 127},
    {"Control Value##96", &t_playlistitem_send_midi_data::control_value, 127},
};
}  // namespace

kvn_playlistitem_send_midi::kvn_playlistitem_send_midi(kvn_playlistcontainer& grid, std::uint64_t position)
    : kvn_playlistitem(grid, position) {
    Type = type_code;
    // self() hands out a counted reference to this cell, so registering and undo storage are
    // skipped while nothing holds the cell strongly.
    if (strong_count() > 0) {
        if (auto* registry = grid.playlist().services().registry()) registry->add_updating_widget(self());
    }
    apply_kind_color();
    if (strong_count() > 0) store_state(self(), kvn_undo_mode::initial_state);
}

// The data bytes go over as they stand: a fraction of 127 would come back
// one lower for many values.
bool kvn_playlistitem_send_midi::send() {
    kvn_io_receivers* receivers = grid().playlist().services().io_receivers();
    // Without receivers the && stops before the dereference and the result is false. action()
    // drops that result.
    return receivers && send_midi_control_change(*receivers, midi_channel, controller_number, control_value);
}

void kvn_playlistitem_send_midi::push_undo_state() {
    if (strong_count() > 0) store_state(self(), kvn_undo_mode::record);
}

wxString kvn_playlistitem_send_midi::get_description() { return wxGetTranslation("This Item will send a MIDI value"); }

wxString kvn_playlistitem_send_midi::get_title() { return wxGetTranslation("MIDI"); }

// Channel 0, controller 7 and value 100 give " - 0/7/100".
wxString kvn_playlistitem_send_midi::get_detail_text() {
    return " - " + std::to_string(midi_channel) + "/" + std::to_string(controller_number) + "/" +
           std::to_string(control_value);
}

void kvn_playlistitem_send_midi::apply_kind_color() {
    read_kind_color(send_midi_element, kvn_playlistitem_color_text(44, 62, 80).utf8_str());
}

void kvn_playlistitem_send_midi::update_label() {
    set_text(CellText.empty() ? get_title() + get_detail_text() : CellText);
}

void kvn_playlistitem_send_midi::apply_field(std::int32_t t_playlistitem_send_midi_data::*field, std::int32_t value) {
    apply_to_selected_cells(grid(), static_cast<t_playlistitem_send_midi_data&>(*this), field, value);
}

void kvn_playlistitem_send_midi::draw_settings() {
    kvn_playlistitem_panel panel(grid());
    if (ImGui::BeginTabBar("playlist_item_tab_bar")) {
        const wxString tab = wxString::FromUTF8("\xef\x82\xad ") + get_title() + "###79";
        if (ImGui::BeginTabItem(tab.utf8_str())) {
            ImGui::PushItemWidth(panel.wide_width());
            for (const midi_field_row& row : midi_fields) {
                const std::string whole(row.label);
                // The part before "##" is translated and the rest is put back unchanged: "MIDI
                // Channel##84" splits into "MIDI Channel" and "##84". Each label needs a "##",
                // because substr throws when the search finds none.
                const std::size_t cut = whole.find("##");
                const wxString label =
                    wxGetTranslation(wxString::FromUTF8(whole.substr(0, cut))) + wxString::FromUTF8(whole.substr(cut));
                // The drag works on a copy. The field itself changes through apply_field, so that
                // the selected cells and the undo mark follow.
                int value = this->*row.field;
                if (kvn_imgui_drag_int_ref(label.utf8_str(), value, 1.0f, 0, row.maximum, "%d")) {
                    apply_field(row.field, value);
                }
            }
            ImGui::PopItemWidth();
            ImGui::EndTabItem();
        }
        draw_playlistitem_common_tabs(*this);
        ImGui::EndTabBar();
    }
    // Checked after the tab bar, so edits made in the common tabs are committed too.
    if (panel.commit_undo()) {
        undo_group_scope group(0);
        push_undo_state();
    }
}

void kvn_playlistitem_send_midi::store_xml(TiXmlNode* parent) {
    if (!parent) return;
    TiXmlElement element(send_midi_element);
    TiXmlElement* out = &element;
    const int channel = midi_channel;
    const int controller = controller_number;
    const int value = control_value;
    // The innermost call runs first, so the attributes are written in the order channel,
    // controller number, control value.
    xml_put_int(xml_put_int(xml_put_int(out, {"MIDIDevice", &channel}), {"MIDIChannel", &controller}),
                {"MIDIValue", &value});
    save(element);
    // TinyXML inserts a copy of the element, so save() has to fill it before this call; later
    // changes to the local one would not reach the document.
    parent->InsertEndChild(element);
}

void kvn_playlistitem_send_midi::load_xml(const TiXmlElement* element, std::int32_t /*load_mode*/) {
    load_reported(element, "kvn_playlistitem_send_midi", [this](const TiXmlElement& in) {
        read_cell_int(in, "MIDIDevice", midi_channel);
        read_cell_int(in, "MIDIChannel", controller_number);
        read_cell_int(in, "MIDIValue", control_value);
    });
}

t_playlistitem_send_midi_undoable_state kvn_playlistitem_send_midi::get_undo_state() {
    return {common_state(), static_cast<const t_playlistitem_send_midi_data&>(*this)};
}

void kvn_playlistitem_send_midi::set_undo_state(t_playlistitem_send_midi_undoable_state state) {
    set_common_state(state.common);
    // Assigns the whole data block directly, bypassing apply_field: other selected cells keep
    // their values and no new edit is marked.
    static_cast<t_playlistitem_send_midi_data&>(*this) = state.data;
    grid().select_item(kvn_wptr<kvn_playlistitem>(this));
}
