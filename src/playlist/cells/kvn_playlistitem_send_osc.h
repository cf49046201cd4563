// kvn_playlistitem_send_osc: the OSC Command cell (type code 15, element
// "PlaylistItemSendOSC"). Its action sends one bundle (time tag: the frame
// clock in ms) holding one message, its address pattern with the typed
// arguments of its value string (kvn_osc_value_pairs.h), as one UDP
// datagram to its host and port through the OSC object's sender. New cells
// take host, address pattern, value string and port from the settings the
// last edit of any OSC cell wrote. A message that outgrows the packet
// buffer throws out of the action (the grid reports it) and sends nothing.
//
// GUI thread only.
#pragma once
#include <cstdint>
#include <vector>

#include <imgui.h>
#include <wx/arrstr.h>

#include "playlist/kvn_playlistitem.h"
#include "widgets/undo/kvn_undoable.h"

class kvn_config;

struct t_playlistitem_send_osc_state_data {
    // The defaults of the settings the last edit wrote.
    explicit t_playlistitem_send_osc_state_data(kvn_config& config);
    t_playlistitem_send_osc_state_data() = default;

    wxString udp_hostname;
    wxString udp_adresspattern;
    wxString value_string;
    std::int32_t udp_port = 7000;
};

struct t_playlistitem_send_osc_undoable_state {
    kvn_playlistitem_state common;
    t_playlistitem_send_osc_state_data data;
};

class kvn_playlistitem_send_osc : public kvn_playlistitem,
                                  public kvn_undoable<t_playlistitem_send_osc_undoable_state>,
                                  public t_playlistitem_send_osc_state_data {
public:
    static constexpr std::int32_t type_code = 15;

    kvn_playlistitem_send_osc(kvn_playlistcontainer& grid, std::uint64_t position);

    void draw_settings() override;
    void action() override { send_message(); }
    // Builds the bundle in the calling thread's packet buffer and hands it
    // to the OSC sender; nothing without an OSC object.
    void send_message();
    void post_action() override { stop_running(); }
    void push_undo_state() override;
    wxString get_description() override;
    wxString get_title() override;
    void apply_kind_color() override;
    void update_label() override;

    void store_xml(TiXmlNode* parent) override;
    void load_xml(const TiXmlElement* element, std::int32_t load_mode) override;
    void undo() override { kvn_undoable<t_playlistitem_send_osc_undoable_state>::undo(); }
    void redo() override { kvn_undoable<t_playlistitem_send_osc_undoable_state>::redo(); }

    t_playlistitem_send_osc_undoable_state get_undo_state() override;
    void set_undo_state(t_playlistitem_send_osc_undoable_state state) override;

    // The editor's edits: each goes to this cell and every selected OSC
    // cell and into the default setting, every selected cell hears of the
    // change and the edit is marked for the undo commit.
    void apply_adresspattern(const wxString& pattern);
    void apply_hostname(const wxString& host);
    void apply_port(std::int32_t port);
    void apply_value_string(const wxString& values);
    // "Add value": type index 0 "Int", 1 "Float", 2 "String".
    void add_value(std::size_t type_index);
    // One row of the argument list; true when the entry changed.
    bool draw_value_row(wxString& entry);

    const wxArrayString type_names;
    const wxArrayString type_letters;

private:
    template <class T>
    void apply_to_selection(T t_playlistitem_send_osc_state_data::*field, const T& value);
    void draw_osc_tab();
    void draw_value_list();

    // The argument list's drag state between frames.
    ImVec2 list_row_size_{0.0f, 0.0f};
    int list_current_ = -33;
    int list_source_ = -33;
    std::vector<int> list_gaps_;
};
