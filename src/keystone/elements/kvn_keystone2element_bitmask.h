// kvn_keystone2element_bitmask: the element (type 1) that carries the
// bitmask painter's mask over the output. Its warp surface places the mask,
// its texture coordinates address the mask's rectangle texture in pixels.
// The painter makes one at every reset and stores it inside its "Bitmask"
// XML; it never stands in the editor's list, cannot be deleted and draws
// nothing in the editor. The editor's bitmask pass draws its mesh with the
// bitmask program.
//
// GUI thread only.
#pragma once
#include "keystone/elements/kvn_keystone2element.h"

class kvn_keystone2element_bitmask : public kvn_keystone2element {
public:
    kvn_keystone2element_bitmask(kvn_keystone_editor_link& editor, const rect4& output_rect, const rect4& texture_rect,
                                 std::int32_t pivots_per_side, std::int32_t precision);

    void draw_in_editor() override {}
    bool is_plain_warp() const override { return false; }
    bool can_be_deleted() const override { return false; }
    wxString get_type_label() const override;
    // Black outline, border and grid.
    void set_draw_colour() override;
};
