// kvn_playlistitem_keystone: the Load Keystone cell (type code 6, element
// "PlaylistItemKeystone"). Playing its cue loads its keystone file
// ("*.kvnkeystone2") into the keystone editor, which replaces the mapping.
// The path is stored relative to the project folder when the file lies
// inside it (so a show folder can move with its files), otherwise as
// chosen; a path without "kvnkeystone" loads nothing.
//
// GUI thread only.
#pragma once
#include <cstdint>

#include "playlist/kvn_playlistitem.h"
#include "widgets/undo/kvn_undoable.h"

class kvn_playlistitem_panel;

struct t_playlistitem_keystone_data {
    wxString keystone_filename;
};

struct t_playlistitem_keystone_undoable_state {
    kvn_playlistitem_state common;
    wxString keystone_filename;
};

class kvn_playlistitem_keystone : public kvn_playlistitem,
                                  public kvn_undoable<t_playlistitem_keystone_undoable_state>,
                                  public t_playlistitem_keystone_data {
public:
    static constexpr std::int32_t type_code = 6;

    kvn_playlistitem_keystone(kvn_playlistcontainer& grid, std::uint64_t position);

    void draw_settings() override;
    void action() override;
    void post_action() override { stop_running(); }
    std::int32_t get_remaining_ms() override { return 0; }
    void push_undo_state() override;
    wxString get_description() override;
    wxString get_title() override;
    wxString get_detail_text() override;
    void apply_kind_color() override;
    void update_label() override;

    void store_xml(TiXmlNode* parent) override;
    void load_xml(const TiXmlElement* element, std::int32_t load_mode) override;
    void undo() override { kvn_undoable<t_playlistitem_keystone_undoable_state>::undo(); }
    void redo() override { kvn_undoable<t_playlistitem_keystone_undoable_state>::redo(); }

    t_playlistitem_keystone_undoable_state get_undo_state() override { return {common_state(), keystone_filename}; }
    void set_undo_state(t_playlistitem_keystone_undoable_state state) override;

    // What the file button does: the dialog's choice (empty when cancelled)
    // made relative; an empty result keeps the path. Then apply_path.
    void choose_file(const wxString& chosen);
    // The path goes to this cell and every selected Load Keystone cell,
    // every selected cell hears of the change and the edit is marked for
    // the undo commit.
    void apply_path(const wxString& path);

private:
    void draw_keystone_tab(const kvn_playlistitem_panel& panel);
};
