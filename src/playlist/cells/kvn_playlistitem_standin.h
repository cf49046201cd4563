// kvn_playlistitem_standin: the cell of a kind this program cannot play
// yet. It keeps the kind's code, file element, colour key, default colour
// and title, does nothing when played, and writes back the element it was
// loaded from unchanged (a fresh one writes its element with the common
// attributes).
//
// GUI thread only.
#pragma once
#include <cstdint>
#include <memory>

#include <tinyxml.h>

#include "playlist/cells/kvn_playlistitem_kinds.h"
#include "playlist/cells/kvn_playlistitem_none.h"

class kvn_playlistitem_standin : public kvn_playlistitem_none {
public:
    kvn_playlistitem_standin(kvn_playlistcontainer& grid, std::uint64_t position, const kvn_playlistitem_kind& kind);

    wxString get_title() override;
    void apply_kind_color() override;
    void update_label() override;
    void store_xml(TiXmlNode* parent) override;
    void load_xml(const TiXmlElement* element, std::int32_t load_mode) override;

    const kvn_playlistitem_kind& get_kind() const { return kind_; }

private:
    const kvn_playlistitem_kind& kind_;
    std::unique_ptr<TiXmlElement> loaded_;
};
