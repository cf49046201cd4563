// kvn_playlistitem_clear: the Clip Stop cell (type code 4, element
// "PlaylistItemClear", titled "Clear Clips"). Playing its cue removes from
// their tracks the layers of the clips that running Clip Trigger cells of
// its own column and grid started; a trigger whose layer no track holds any
// more stays running. The subtitle import writes these cells to end each
// subtitle. No settings of its own and no undo history.
//
// GUI thread only.
#pragma once
#include <cstdint>

#include "playlist/kvn_playlistitem.h"

class kvn_playlistitem_clear : public kvn_playlistitem {
public:
    static constexpr std::int32_t type_code = 4;

    kvn_playlistitem_clear(kvn_playlistcontainer& grid, std::uint64_t position);

    void draw_settings() override;
    void action() override;
    void post_action() override { stop_running(); }
    std::int32_t get_remaining_ms() override { return 0; }
    wxString get_description() override;
    wxString get_title() override;
    void apply_kind_color() override;
    void update_label() override;
    void receive_notification(const t_widget_notification& /*notification*/) override {}

    void store_xml(TiXmlNode* parent) override;
    void load_xml(const TiXmlElement* element, std::int32_t load_mode) override;
};
