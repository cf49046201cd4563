/*
 * Sends an OSC message over UDP when the cell's cue plays, and edits, stores and restores what it
 * is made of. The arguments are kept as one comma-separated string of type and value pairs; the
 * editor splits it into rows, lets a row change its own entry and joins the rows again. Each edit
 * passes through one of the apply methods, which write the new text or number to the settings as
 * the default for new cells and then to the selected cells. Undo states are recorded separately,
 * when the settings panel reports a commit.
 */
#include "playlist/cells/kvn_playlistitem_send_osc.h"

#include <string>

#include <osc/OscOutboundPacketStream.h>
#include <tinyxml.h>
#include <wx/intl.h>

#include "foundation/config/kvn_config.h"
#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/xml/kvn_xml_text_values.h"
#include "foundation/xml/kvn_xml_values.h"
#include "imgui/items/kvn_imgui_reorderable_list.h"
#include "imgui/items/kvn_imgui_utf8_buffer.h"
#include "imgui/values/kvn_imgui_edit_scalar.h"
#include "imgui/values/kvn_imgui_value_wrappers.h"
#include "net/osc/kvn_osc_packet_buffers.h"
#include "net/osc/kvn_osc_sender.h"
#include "playlist/cells/kvn_cell_attributes.h"
#include "playlist/cells/kvn_osc_value_pairs.h"
#include "playlist/cells/kvn_playlistitem_common_tabs.h"
#include "playlist/cells/kvn_playlistitem_panel.h"
#include "playlist/cells/kvn_selected_cells_edit.h"
#include "playlist/grid/kvn_playlistcontainer.h"
#include "playlist/kvn_playlist.h"
#include "playlist/kvn_playlist_services.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/undo/undo_group_scope.h"

namespace {
constexpr const char* send_osc_element = "PlaylistItemSendOSC";
// The constructor of the state data reads its defaults here and the apply methods write them, so
// the key names on both sides have to stay the same.
constexpr const char* defaults_section = "/windows/misc/playlistgrid/plitemdefault";

wxArrayString array_of(std::initializer_list<const char*> texts) {
    wxArrayString array;
    for (const char* text : texts) array.Add(text);
    return array;
}

wxString default_text(kvn_config& config, const char* key, const char* fallback) {
    return wxString::FromUTF8(config.get_string(defaults_section, key, fallback));
}

// Commas separate types from values in the value string, so one inside a text argument would shift
// the pairs after it. Typing "a,b" therefore stores "ab".
wxString without_commas(const char* typed) {
    wxString text = wxString::FromUTF8(typed);
    text.Replace(",", "");
    return text;
}
}  // namespace

// The fallback "f,0.5" is one pair: type letter f, a float, with the value 0.5.
t_playlistitem_send_osc_state_data::t_playlistitem_send_osc_state_data(kvn_config& config)
    : udp_hostname(default_text(config, "osc_udphostname", "127.0.0.1")),
      udp_adresspattern(default_text(config, "osc_udpadresspattern", "/kvn/render")),
      value_string(default_text(config, "osc_valuestring", "f,0.5")),
      udp_port(config.get_int(defaults_section, "osc_udpport", 7000)) {}

// type_names and type_letters run in parallel: index 0 is "Int" and "i", 1 is "Float" and "f", 2
// is "String" and "s". draw_value_row has the same order written into its letter test, so a new
// type has to be added in all three places.
kvn_playlistitem_send_osc::kvn_playlistitem_send_osc(kvn_playlistcontainer& grid, std::uint64_t position)
    : kvn_playlistitem(grid, position),
      t_playlistitem_send_osc_state_data(grid.playlist().config()),
      type_names(array_of({"Int", "Float", "String"})),
      type_letters(array_of({"i", "f", "s"})) {
    Type = type_code;
    if (strong_count() > 0) {
        if (auto* registry = grid.playlist().services().registry()) registry->add_updating_widget(self());
    }
    apply_kind_color();
}

void kvn_playlistitem_send_osc::send_message() {
    kvn_playlist_services& services = grid().playlist().services();
    kvn_config& config = grid().playlist().config();
    osc::OutboundPacketStream stream(osc_thread_packet_buffer(config), osc_packet_capacity(config));
    // The address text is a temporary that lives until the end of this statement. BeginMessage
    // holds just the pointer, so creating it and streaming it must stay in the same statement.
    stream << osc::BeginBundle(static_cast<osc::uint64>(kvn_frame_clock_ms()))
           << osc::BeginMessage(std::string(udp_adresspattern.mb_str().data()).c_str());
    // The arguments have to be appended between the begin and the end of the message, and the
    // message has to be closed before the bundle.
    append_osc_arguments(stream, value_string);
    stream << osc::EndMessage << osc::EndBundle;
    // The packet is complete before the sender is looked up, so an error while building it throws
    // even when there is no sender.
    kvn_osc_sender* sender = services.osc_sender();
    if (!sender) return;
    sender->send_to_host(std::string(udp_hostname.mb_str().data()), udp_port, stream.Data(), stream.Size());
}

void kvn_playlistitem_send_osc::push_undo_state() {
    if (strong_count() > 0) store_state(self(), kvn_undo_mode::record);
}

wxString kvn_playlistitem_send_osc::get_description() {
    return wxGetTranslation("This Item will Issue an OSC Command");
}

wxString kvn_playlistitem_send_osc::get_title() { return wxGetTranslation("OSC Command"); }

void kvn_playlistitem_send_osc::apply_kind_color() {
    read_kind_color(send_osc_element, kvn_playlistitem_color_text(51, 68, 94).utf8_str());
}

void kvn_playlistitem_send_osc::update_label() { set_text(CellText.empty() ? get_title() : CellText); }

// ---- settings editor --------------------------------------------------------------

template <class T>
void kvn_playlistitem_send_osc::apply_to_selection(T t_playlistitem_send_osc_state_data::*field, const T& value) {
    // The cast picks the data part of the cell, which the member pointer belongs to. One body
    // serves the three text fields and the port.
    apply_to_selected_cells(grid(), static_cast<t_playlistitem_send_osc_state_data&>(*this), field, value);
}

void kvn_playlistitem_send_osc::apply_adresspattern(const wxString& pattern) {
    // Written as UTF-8 because default_text reads it back as UTF-8; characters outside ASCII would
    // otherwise change on the way into a new cell.
    grid().playlist().config().set_string(defaults_section, "osc_udpadresspattern", pattern.utf8_string());
    apply_to_selection(&t_playlistitem_send_osc_state_data::udp_adresspattern, pattern);
}

void kvn_playlistitem_send_osc::apply_hostname(const wxString& host) {
    grid().playlist().config().set_string(defaults_section, "osc_udphostname", host.utf8_string());
    apply_to_selection(&t_playlistitem_send_osc_state_data::udp_hostname, host);
}

void kvn_playlistitem_send_osc::apply_port(std::int32_t port) {
    grid().playlist().config().set_int(defaults_section, "osc_udpport", port);
    apply_to_selection(&t_playlistitem_send_osc_state_data::udp_port, port);
}

void kvn_playlistitem_send_osc::apply_value_string(const wxString& values) {
    grid().playlist().config().set_string(defaults_section, "osc_valuestring", values.utf8_string());
    apply_to_selection(&t_playlistitem_send_osc_state_data::value_string, values);
}

// Appends a pair with an empty value. "f,0.5" and index 0 become "f,0.5,i,", and an empty string
// becomes "i,". The trailing comma belongs to the new pair, as it separates the letter from the
// value still to be entered. An index past the last type changes nothing.
void kvn_playlistitem_send_osc::add_value(std::size_t type_index) {
    if (type_index >= type_letters.size()) return;
    wxString values = value_string;
    if (!values.empty()) values += ",";
    values += type_letters[type_index] + ",";
    apply_value_string(values);
}

// Works on separate copies of type and value and puts them back into the entry at the end, and
// just when something changed. An entry with an empty or unknown type draws nothing and stays as
// it is.
bool kvn_playlistitem_send_osc::draw_value_row(wxString& entry) {
    auto [type, value] = split_value_entry(entry);
    if (type.empty()) return false;
    const wxUniChar first = type[0];
    const int type_index = first == 'i' ? 0 : first == 'f' ? 1 : first == 's' ? 2 : -1;
    if (type_index < 0) return false;
    bool changed = false;
    const float scale = get_dpi_scale();
    if (ImGui::Button((type_names[static_cast<std::size_t>(type_index)] + "##il").utf8_str(),
                      ImVec2(45.0f * scale, 0.0f))) {
        ImGui::OpenPopup("popupLabel");
    }
    if (ImGui::BeginPopup("popupLabel")) {
        for (std::size_t n = 0; n < type_names.size(); ++n) {
            // Picking the type the row already has counts as no change and keeps the value.
            // Another type clears the value, since a text such as "abc" means nothing as a number.
            if (ImGui::Selectable(type_names[n].utf8_str()) && static_cast<int>(n) != type_index) {
                type = type_letters[n];
                value.clear();
                changed = true;
            }
        }
        ImGui::EndPopup();
    }
    ImGui::SameLine();
    ImGui::PushItemWidth(200.0f * scale);
    // After a type change in this frame, first still holds the old letter. Without the test for
    // changed, the old type's editor could write its value into the entry of the new type.
    if (!changed && first == 'f') {
        double number = 0.0;
        // An empty or unreadable value is shown as 0, and the 0 is stored just when the user
        // drags. A freshly added "f," therefore stays empty until then.
        if (!value.ToCDouble(&number)) number = 0.0;
        if (kvn_imgui_drag_float_double("##Fl", number, 0.005f, 0.0f, 0.0f, "%.4f", 1.0f)) {
            value = wxString::Format("%f", number);
            // Format follows the locale and may write a decimal comma. "0,500000" would be split
            // at the comma as if it were two parts of the list, so it is turned into "0.500000",
            // which is also the form ToCDouble reads.
            value.Replace(",", ".");
            changed = true;
        }
    } else if (!changed && first == 'i') {
        long number = 0;
        if (!value.ToLong(&number)) number = 0;
        int whole = static_cast<int>(number);
        if (kvn_imgui_drag_int("##In", &whole, 1.0f, 0, 0, "%d", 0)) {
            value = wxString::Format("%d", whole);
            changed = true;
        }
    } else if (!changed && first == 's') {
        kvn_imgui_text_buffer buffer{};
        to_utf8_buffer(buffer, value);
        // The buffer is refilled from the stored value in each frame. ImGui keeps the text being
        // typed on its own while the field is active, and the entry takes it when Enter is
        // pressed.
        if (ImGui::InputText("##St", buffer.data(), buffer.size(), ImGuiInputTextFlags_EnterReturnsTrue)) {
            value = without_commas(buffer.data());
            changed = true;
        }
    }
    ImGui::PopItemWidth();
    ImGui::SameLine();
    if (ImGui::SmallButton("X##ff")) {
        // The row cannot take itself out of the array it is drawn from, so it asks for removal by
        // emptying its type: "f,0.5" becomes ",0.5".
        type.clear();
        changed = true;
    }
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", wxGetTranslation("Remove this variable").utf8_str().data());
    if (changed) entry = type + "," + value;
    return changed;
}

// Splits the value string anew in each frame, so changes made by undo or by another cell's edit
// show up without extra work. The rows edit this temporary array, and value_string changes through
// apply_value_string.
void kvn_playlistitem_send_osc::draw_value_list() {
    wxArrayString entries = split_value_pairs(value_string);
    // One gap per row is kept between frames. When the number of arguments changes, the old gaps
    // no longer fit the rows and start again from 0.
    if (list_gaps_.size() != entries.size()) list_gaps_.assign(entries.size(), 0);
    const t_kvn_imgui_list_result result = kvn_imgui_reorderable_list(
        entries,
        [this](const wxString& entry) {
            // The row edits its own entry of the array handed in.
            return draw_value_row(const_cast<wxString&>(entry));
        },
        list_row_size_, list_current_, list_source_, list_gaps_, 0);
    const wxString joined = join_value_pairs(entries);
    // Both tests are needed. The first keeps a string that splitting and joining would merely
    // write differently from being saved just by being shown; the second keeps a change that ends
    // in the same text from touching the settings and the undo mark.
    if (result.changed && joined != value_string) apply_value_string(joined);
}

void kvn_playlistitem_send_osc::draw_osc_tab() {
    const wxString tab = wxString::FromUTF8("\xef\x82\xad ") + get_title() + "###15";
    // ImGui wants EndTabItem only after a BeginTabItem that returned true, so the closed tab
    // leaves before it.
    if (!ImGui::BeginTabItem(tab.utf8_str())) return;
    ImGui::PushItemWidth(0.4f * kvn_playlistitem_panel::content_width());
    kvn_imgui_text_buffer buffer{};
    to_utf8_buffer(buffer, udp_adresspattern);
    // With EnterReturnsTrue a half-typed address reaches neither the cells nor the settings. The
    // one buffer can serve both text fields because the first is finished before it is refilled.
    if (ImGui::InputText(wxGetTranslation("Address pattern").utf8_str(), buffer.data(), buffer.size(),
                         ImGuiInputTextFlags_EnterReturnsTrue)) {
        apply_adresspattern(wxString::FromUTF8(buffer.data()));
    }
    to_utf8_buffer(buffer, udp_hostname);
    if (ImGui::InputText(wxGetTranslation("Hostname").utf8_str(), buffer.data(), buffer.size(),
                         ImGuiInputTextFlags_EnterReturnsTrue)) {
        apply_hostname(wxString::FromUTF8(buffer.data()));
    }
    int port = udp_port;
    if (kvn_imgui_drag_int(wxGetTranslation("Port").utf8_str(), &port, 1.0f, 0, 0, "%d", 0)) apply_port(port);
    ImGui::PopItemWidth();
    ImGui::TextUnformatted(wxGetTranslation("Values:").utf8_str());
    draw_value_list();
    const wxString add_label = wxGetTranslation("Add value");
    // The popup is known by the untranslated "Add value", while the button shows the translated
    // text. OpenPopup and BeginPopup must use the same string, or the popup does not appear.
    if (ImGui::Button(add_label.utf8_str())) ImGui::OpenPopup("Add value");
    if (ImGui::BeginPopup("Add value")) {
        for (std::size_t n = 0; n < type_names.size(); ++n) {
            if (ImGui::Selectable(type_names[n].utf8_str())) add_value(n);
        }
        ImGui::EndPopup();
    }
    ImGui::EndTabItem();
}

void kvn_playlistitem_send_osc::draw_settings() {
    kvn_playlistitem_panel panel(grid());
    if (ImGui::BeginTabBar("playlist_item_tab_bar")) {
        draw_osc_tab();
        draw_playlistitem_common_tabs(*this);
        ImGui::EndTabBar();
    }
    // Comes after both the OSC tab and the common tabs, so an edit made in either is recorded
    // here.
    if (panel.commit_undo()) {
        undo_group_scope group(0);
        push_undo_state();
    }
}

// ---- file element and undo --------------------------------------------------------

void kvn_playlistitem_send_osc::store_xml(TiXmlNode* parent) {
    if (!parent) return;
    TiXmlElement element(send_osc_element);
    TiXmlElement* out = &element;
    const wxString host = udp_hostname;
    const int port = udp_port;
    const wxString pattern = udp_adresspattern;
    const wxString values = value_string;
    xml_put_string(xml_put_string(xml_put_int(xml_put_string(out, {"UdpHostname", &host}), {"UdpPort", &port}),
                                  {"UdpAdresspattern", &pattern}),
                   {"ValueString", &values});
    save(element);
    // The document receives a copy of the local element, so the common attributes have to be in it
    // by now.
    parent->InsertEndChild(element);
}

void kvn_playlistitem_send_osc::load_xml(const TiXmlElement* element, std::int32_t /*load_mode*/) {
    load_reported(element, "kvn_playlistitem_send_osc", [this](const TiXmlElement& in) {
        read_cell_text(in, "UdpHostname", udp_hostname);
        read_cell_int(in, "UdpPort", udp_port);
        read_cell_text(in, "UdpAdresspattern", udp_adresspattern);
        read_cell_text(in, "ValueString", value_string);
    });
}

t_playlistitem_send_osc_undoable_state kvn_playlistitem_send_osc::get_undo_state() {
    return {common_state(), static_cast<const t_playlistitem_send_osc_state_data&>(*this)};
}

void kvn_playlistitem_send_osc::set_undo_state(t_playlistitem_send_osc_undoable_state state) {
    set_common_state(state.common);
    // Restores the cell alone. The defaults in the settings keep the last edit, so a cell created
    // after an undo still starts with the undone text or port.
    static_cast<t_playlistitem_send_osc_state_data&>(*this) = state.data;
    grid().select_item(kvn_wptr<kvn_playlistitem>(this));
}
