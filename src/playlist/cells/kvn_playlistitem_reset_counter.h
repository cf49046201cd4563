// kvn_playlistitem_reset_counter: the Reset Counter cell (type code 16,
// element "PlaylistItemResetCounter"). Playing its cue restarts the
// runtime counter that the master output shows, so that it measures the
// time since this cue. No settings of its own and no undo history.
//
// GUI thread only.
#pragma once
#include <cstdint>

#include "playlist/kvn_playlistitem.h"

class kvn_playlistitem_reset_counter : public kvn_playlistitem {
public:
    static constexpr std::int32_t type_code = 16;

    kvn_playlistitem_reset_counter(kvn_playlistcontainer& grid, std::uint64_t position);

    void draw_settings() override;
    void action() override;
    wxString get_description() override;
    wxString get_title() override;
    void apply_kind_color() override;
    void update_label() override;

    void store_xml(TiXmlNode* parent) override;
    void load_xml(const TiXmlElement* element, std::int32_t load_mode) override;
};
