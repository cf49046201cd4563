// kvn_playlistitem_sys_command: the System Command cell (type code 14,
// element "PlaylistItemSysCommand"). Playing its cue starts the program of
// its command line (program path and arguments, split into words by
// kvn_command_words) in its working folder, which the child enters on its
// own: the program's folder never changes. The child's standard streams are
// the null device and nobody waits for it. With the dry run on (the default
// of a new cell) the cue only shows the command line in a box (in the log
// while message boxes are off).
//
// The settings editor sets the command line and the folder only through
// the file and folder selectors and the clear buttons; the remote-control
// addresses reach neither.
//
// GUI thread only.
#pragma once
#include <cstdint>

#include <wx/string.h>

#include "playlist/kvn_playlistitem.h"
#include "widgets/undo/kvn_undoable.h"

class kvn_playlistitem_panel;

struct t_playlistitem_sys_command_data {
    bool OnlyDoDryRun = true;
    wxString SystemCommandExecutable;        // program path, optionally followed by arguments
    wxString SystemCommandWorkingDirectory;  // the child's working folder
};

struct t_playlistitem_sys_undoable_state {
    kvn_playlistitem_state common;
    bool OnlyDoDryRun = true;
    wxString SystemCommandExecutable;
    wxString SystemCommandWorkingDirectory;
};

class kvn_playlistitem_sys_command : public kvn_playlistitem,
                                     public t_playlistitem_sys_command_data,
                                     public kvn_undoable<t_playlistitem_sys_undoable_state> {
public:
    static constexpr std::int32_t type_code = 14;

    kvn_playlistitem_sys_command(kvn_playlistcontainer& grid, std::uint64_t position);

    void draw_settings() override;
    void action() override;
    void post_action() override { stop_running(); }
    void push_undo_state() override;
    wxString get_description() override;
    wxString get_title() override;
    void apply_kind_color() override;
    void update_label() override;

    void store_xml(TiXmlNode* parent) override;
    void load_xml(const TiXmlElement* element, std::int32_t load_mode) override;
    void undo() override { kvn_undoable<t_playlistitem_sys_undoable_state>::undo(); }
    void redo() override { kvn_undoable<t_playlistitem_sys_undoable_state>::redo(); }
    t_playlistitem_sys_undoable_state get_undo_state() override;
    void set_undo_state(t_playlistitem_sys_undoable_state state) override;

    // Writes value into the field of this and every selected System
    // Command cell, tells every selected cell of the change and marks the
    // edit for the undo commit.
    template <class T>
    void apply_to_selection(T t_playlistitem_sys_command_data::*field, const T& value);

    // The editor's buttons: a chosen file (its folder fills this cell's
    // empty working folder), a chosen folder, and the clear buttons, which
    // ask "Clear entry?" first.
    void choose_command();
    void choose_folder();
    void clear_command();
    void clear_folder();

private:
    void draw_command_tab(const kvn_playlistitem_panel& panel);
    // Asks "Clear entry?"; true on Yes.
    bool confirm_clear();
};
