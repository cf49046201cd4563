// kvn_playlistitem_load_show: the Load Show cell (type code 19, element
// "PlaylistItemLoadShow"). Playing its cue asks the program to load its
// show file (*.kvn) at the end of the frame; the loaded show's playlist
// plays by itself AutoPlayDelay milliseconds of engine time after the load,
// with the Playlist tab in front. The path is handed on as stored (a
// relative one counts from the program's working folder). With auto play
// off the action leaves the delay at -33 in the cell, so that the next load
// starts no Play until the delay is edited.
//
// While its cue is current the cell draws the waiting time as a yellow bar
// along its bottom fifth (the delay divided by the time warp's speed).
// Unlike the other kinds, a new cell stores no first undo state: its first
// edit cannot be undone through its own history. Remote control does not
// reach the show file.
//
// GUI thread only.
#pragma once
#include <cstdint>

#include <wx/string.h>

#include "playlist/kvn_playlistitem.h"
#include "widgets/undo/kvn_undoable.h"

class kvn_playlistitem_panel;

struct t_playlistitem_load_show_data {
    wxString show_file;
    bool auto_play = true;
    std::int32_t auto_play_delay = 5000;  // ms; 0 or below: no automatic Play
};

struct t_playlistitem_load_show_undoable_state {
    kvn_playlistitem_state common;
    wxString show_file;
    bool auto_play = true;
    std::int32_t auto_play_delay = 5000;
};

class kvn_playlistitem_load_show : public kvn_playlistitem,
                                   public kvn_undoable<t_playlistitem_load_show_undoable_state>,
                                   public t_playlistitem_load_show_data {
public:
    static constexpr std::int32_t type_code = 19;
    // The delay an action with auto play off leaves in the cell.
    static constexpr std::int32_t no_auto_play = -33;

    kvn_playlistitem_load_show(kvn_playlistcontainer& grid, std::uint64_t position);

    void draw_settings() override;
    void action() override;
    void post_action() override { start_time_ms = 0; }
    void push_undo_state() override;
    wxString get_description() override;
    wxString get_title() override;
    void apply_kind_color() override;
    void update_label() override;
    void draw_progress(double& progress) override;
    // The bar's length as a fraction (not clamped); 0 while idle.
    double get_progress();

    void store_xml(TiXmlNode* parent) override;
    void load_xml(const TiXmlElement* element, std::int32_t load_mode) override;
    void undo() override { kvn_undoable<t_playlistitem_load_show_undoable_state>::undo(); }
    void redo() override { kvn_undoable<t_playlistitem_load_show_undoable_state>::redo(); }
    t_playlistitem_load_show_undoable_state get_undo_state() override;
    void set_undo_state(t_playlistitem_load_show_undoable_state state) override;

    // Writes value into the field of this and every selected Load Show
    // cell, tells every selected cell of the change and marks the edit for
    // the undo commit.
    template <class T>
    void apply_to_selection(T t_playlistitem_load_show_data::*field, const T& value);

    // The editor's buttons: the file selector (a cancel with a path set
    // asks "Clear filename?") and the clear button ("Clear entry?").
    void choose_show_file();
    void clear_show_file();

private:
    void draw_load_show_tab(const kvn_playlistitem_panel& panel);
    // Asks the question; true on Yes.
    bool confirm(const wxString& question);
};
