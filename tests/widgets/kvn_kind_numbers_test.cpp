// The numbers behind the named kinds and modes. Shows, keystone files and
// remote peers hold these numbers, and the other tests use the names, so
// only this table notices when a name is given another number.
#include <gtest/gtest.h>

#include <utility>

#include "control/kvn_parse_address_index.h"
#include "foundation/glsl/kvn_object_selection_render_helper.h"
#include "foundation/system/kvn_no_index.h"
#include "widgets/kvn_fade_kind.h"
#include "widgets/kvn_widget.h"
#include "widgets/kvn_widget_kind.h"
#include "widgets/undo/kvn_undo_mode.h"

namespace {

// Pins each listed name to a literal number written out by hand, so that renumbering an enum or
// constant fails here even when all code using the names still agrees with itself. The pairs are
// compared in loops, and the undo modes and the "no index" constants one by one. A name that is
// not listed is not checked, so a new stored kind needs its own row.
TEST(KindNumbers, StayAsStoredByShowsFilesAndPeers) {
    namespace kind = kvn_widget_kind;
    // The numbers have gaps (3 is followed by 7), so every row spells out its number instead of
    // relying on its position.
    const std::pair<int, int> widget_kinds[] = {
        {kind::button, 1},
        {kind::slider, 2},
        {kind::status_field, 3},
        {kind::layer, 7},
        {kind::patch, 9},
        {kind::choice, 13},
        {kind::preload_clip, 15},
        {kind::layer_preview_button, 17},
        {kind::map_facet, 20},
        {kind::combo, 22},
        {kind::panel, 24},
        {kind::press_dragged_item, 26},
        {kind::playlist_cell, 28},
        {kind::io_receiver, 38},
        {kind::beat_circle, 54},
        {kind::drag_previewed, 56},
        {kind::imgui_placeholder, 59},
        {kind::first_dragged_object, 60},
        {kind::route, 62},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every changed number.
    for (const auto& [named, number] : widget_kinds) EXPECT_EQ(named, number);

    using fade = kvn_fade_kind;
    const std::pair<fade, int> fade_kinds[] = {
        {fade::none, 0},
        {fade::hold_then_target, 1},
        {fade::hold_then_inverse_target, 2},
        {fade::linear_to_rate, 3},
        {fade::zero_then_rate_4, 4},
        {fade::zero_then_rate_5, 5},
        {fade::ramp_clamped, 6},
        {fade::ramp_wrapped, 7},
        {fade::pingpong, 8},
        {fade::linear_with_noise, 9},
        {fade::random_then_target, 10},
        {fade::zero_then_target, 11},
        {fade::zero_then_rate_12, 12},
        {fade::zero_then_rate_13, 13},
    };
    for (const auto& [named, number] : fade_kinds) EXPECT_EQ(static_cast<int>(named), number);

    EXPECT_EQ(static_cast<int>(kvn_undo_mode::record), 0);
    EXPECT_EQ(static_cast<int>(kvn_undo_mode::record_even_when_suspended), 1);
    EXPECT_EQ(static_cast<int>(kvn_undo_mode::initial_state), 2);

    // These four constants come from separate headers and must stay equal, so that "none" from one
    // still compares as "none" against another.
    EXPECT_EQ(kvn_no_index, -33);
    EXPECT_EQ(kvn_widget::no_index, -33);
    EXPECT_EQ(no_address_index, -33);
    EXPECT_EQ(kvn_object_selection_render_helper::no_object, -33);
}

}  // namespace
