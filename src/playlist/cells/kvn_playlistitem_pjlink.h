// kvn_playlistitem_pjlink: the PJLink Projector Control cell (type code 17,
// element "PlaylistItemPJLINKCommand"). Its action sends one command
// (power on or off, video mute or audio-and-video mute on or off) to every
// projector of its list ("," separated host names or dotted addresses,
// port 4352), each from a worker of kvn_pjlink_workers, so that slow or
// absent projectors never hold up the show; the action returns at once. In
// dry run, which new cells start in, it only logs what it would send, the
// password masked. New cells start with an empty password; the password is
// stored in files ("PJlinkPassword") but never logged.
//
// GUI thread only.
#pragma once
#include <cstdint>
#include <vector>

#include <wx/arrstr.h>

#include "playlist/cells/kvn_pjlink_workers.h"
#include "playlist/kvn_playlistitem.h"
#include "widgets/undo/kvn_undoable.h"

class kvn_playlistitem_panel;

struct t_playlistitem_pjlink_data {
    wxString pjlink_action;
    bool dry_run = true;
    wxString pjlink_password;
    wxString beamer_list = "192.168.1.1,192.168.1.2,192.168.1.3,192.168.1.4";
};

struct t_playlistitem_pjlink_undoable_state {
    kvn_playlistitem_state common;
    t_playlistitem_pjlink_data data;
};

// One row of the action table: the name (untranslated), the code the dry
// run logs and the command.
struct kvn_pjlink_action_row {
    const char* name;
    const char* dry_run_code;
    kvn_pjlink_command command;
};

class kvn_playlistitem_pjlink : public kvn_playlistitem,
                                public t_playlistitem_pjlink_data,
                                public kvn_undoable<t_playlistitem_pjlink_undoable_state> {
public:
    static constexpr std::int32_t type_code = 17;

    kvn_playlistitem_pjlink(kvn_playlistcontainer& grid, std::uint64_t position);

    // Also joins the projector workers that have finished.
    void update() override;
    void draw_settings() override;
    void action() override;
    void push_undo_state() override;
    wxString get_description() override;
    wxString get_title() override;
    wxString get_detail_text() override;
    void apply_kind_color() override;
    void update_label() override;

    void store_xml(TiXmlNode* parent) override;
    void load_xml(const TiXmlElement* element, std::int32_t load_mode) override;
    void undo() override { kvn_undoable<t_playlistitem_pjlink_undoable_state>::undo(); }
    void redo() override { kvn_undoable<t_playlistitem_pjlink_undoable_state>::redo(); }

    t_playlistitem_pjlink_undoable_state get_undo_state() override;
    void set_undo_state(t_playlistitem_pjlink_undoable_state state) override;

    // The combo's items, translated: "Power on", "Power off", "Video Mute
    // off", "Video Mute on", "AV Mute off", "AV Mute on".
    static wxArrayString pjlink_action_names();
    // The row whose translated name equals the action; null for none.
    static const kvn_pjlink_action_row* find_action(const wxString& action);
    // The list's entries: an empty piece between two "," counts, a "," at
    // the end adds none.
    static wxArrayString split_beamer_list(const wxString& list);
    // The entries joined with ",", empty ones left out.
    static wxString join_beamer_list(const wxArrayString& entries);

    // The editor's edits: each goes to this cell and every selected PJLink
    // cell, every selected cell hears of the change and the edit is marked
    // for the undo commit.
    void apply_action(const wxString& action);
    void apply_dry_run(bool on);
    void apply_password(const wxString& password);
    void apply_beamer_list(const wxString& list);

    bool show_password = false;

private:
    template <class T>
    void apply_to_selection(T t_playlistitem_pjlink_data::*field, const T& value);
    void draw_pjlink_tab(const kvn_playlistitem_panel& panel);
    void draw_beamers();

    std::uint64_t worker_owner_;
};
