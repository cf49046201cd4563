// t_facet_content_slot: what one content slot of a 3D element shows on the
// facets assigned to it: the master output, a track, or a layer of a track.
// The element keeps two tables of slots: the content of each slot
// (kvn_facet_content_table) and the facets (triangle indices of its model,
// in index-buffer order) that each slot covers (t_facet_assignments).
// A facet belongs to at most one slot; facets in no slot show slot 0.
#pragma once
#include <cstdint>
#include <map>

struct t_facet_content_slot {
    // What render_track_layer says.
    static constexpr std::int32_t shows_master_output = 0;
    static constexpr std::int32_t shows_track = 1;
    static constexpr std::int32_t shows_layer = 2;

    std::int32_t render_track_layer = shows_master_output;
    std::int32_t track_index = 0;  // 0-based
    std::int32_t layer_index = 0;  // 0-based

    bool operator==(const t_facet_content_slot&) const = default;
};

// Slot index -> its content.
using kvn_facet_content_table = std::map<std::int32_t, t_facet_content_slot>;
// The facets each slot covers: t_facet_assignments (kvn_facet_lookup.h).
