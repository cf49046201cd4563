// The clip as a pivot of the Live Editor: what its drop does by the kind of
// widget under the pointer, where a release inside or outside the editor's
// central area leaves it, kind 14, moves over the status field, its place
// from the canvas position, and its outline's colours read back under Xvfb.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "clips/kvn_live_card_fixture.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "support/kvn_test_gl.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/kvn_widget_kind.h"
#include "widgets/pivots/kvn_pivot.h"

namespace {

using kvn_live_card_test::live_card_test;

// A widget of a chosen kind to lie under the pointer.
class pivot_kind_widget : public kvn_widget {
public:
    explicit pivot_kind_widget(int widget_kind) : kind(widget_kind) {}
    // The clip chooses what a drop does by this number, so one class can play a layer, a button or
    // the status field.
    int get_type_id() const override { return kind; }
    int kind;
};

class ClipPivot : public live_card_test {
protected:
    // The drop target refers to widgets local to a test body, and the pivot selection is shared by
    // the whole class, so both are emptied before the next test.
    void TearDown() override {
        registry->drop_target = {};
        kvn_pivot::clear_selection();
        live_card_test::TearDown();
    }
    // A press at (1, 1) with scale 1, then the clip dragged to (5, 5) at
    // scale 0.3.
    void press_and_move() {
        card->set_position_xy(1.0f, 1.0f);
        card->set_scale(1.0f);
        // The press is what makes the clip remember its place and scale, so it has to come after
        // (1, 1) and scale 1 are set and before the move. A case that goes back expects exactly
        // these values.
        card->handle_mouseevent({10, 10, kvn_mouse_kind::press, 0});
        card->set_position_xy(5.0f, 5.0f);
        card->set_scale(0.3f);
    }
    void expect_at(float x, float y, float scale) const {
        // The qualified call reads the pivot's own position. Exact comparison works because the
        // small whole numbers used here have exact float forms.
        EXPECT_EQ(card->kvn_pivot::get_position(), (kvn_pivot::point{x, y}));
        EXPECT_FLOAT_EQ(card->get_scale(), scale);
    }
};

TEST_F(ClipPivot, ADropActsByTheKindOfTheWidgetUnderThePointer) {
    struct drop_case {
        const char* name;
        int kind;
        std::int32_t layer_index;
        bool back_to_start;                // else it stays where it was dropped
        std::vector<std::int32_t> placed;  // layer indexes asked of the tracks
    };
    const drop_case cases[] = {
        {"status field", kvn_widget_kind::status_field, 0, false, {}},
        {"editor", kvn_widget_kind::editor, 0, false, {}},
        {"layer manager, first free slot", 6, 0, true, {-33}},
        {"layer at index 3", kvn_widget_kind::layer, 3, true, {3}},
        {"a button", kvn_widget_kind::button, 0, true, {}},
    };
    for (const drop_case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list is emptied for each case, so the comparison below sees only what this drop
        // asked for.
        services.placed_indexes.clear();
        press_and_move();
        pivot_kind_widget widget(c.kind);
        // The drop is accepted for each kind listed, even for a button, where nothing is placed
        // and the clip just goes back.
        EXPECT_TRUE(card->accept_drop(widget.self(), c.layer_index));
        // Dropped on the layer manager, the clip asks for -33; dropped on a layer, it asks for the
        // index passed in, 3 in this table.
        EXPECT_EQ(services.placed_indexes, c.placed);
        if (c.back_to_start)
            expect_at(1.0f, 1.0f, 1.0f);
        else
            expect_at(5.0f, 5.0f, 0.3f);
    }
    press_and_move();
    // A refused drop neither moves nor rescales the clip, which the check after both calls
    // confirms.
    EXPECT_FALSE(card->accept_drop({}, 0)) << "nothing under the pointer";
    EXPECT_FALSE(card->accept_drop(card->self(), 0)) << "the clip itself";
    expect_at(5.0f, 5.0f, 0.3f);
    // Five cases and the extra press after the loop make six.
    EXPECT_EQ(services.live_clip_raises, 6) << "every press raised the clip";
}

TEST_F(ClipPivot, AReleaseOutsideTheCentralSixtyPercentShrinksTheClip) {
    services.editor_rect = kvn_rect(0.0f, 0.0f, 1000.0f, 500.0f);  // central: 200..800 x 200..300
    struct release_case {
        const char* name;
        int x;
        int y;
        float scale;
    };
    // The cases run in order on the same clip and build on each other: a second release outside
    // leaves the scale at 0.3 instead of shrinking it further, and one back inside returns it to
    // 1.
    const release_case cases[] = {
        {"centre", 500, 250, 1.0f},        {"left of the centre", 150, 250, 0.3f},
        {"again outside", 900, 250, 0.3f}, {"above the centre", 500, 320, 0.3f},
        {"back inside", 201, 201, 1.0f},   {"the right edge", 820, 250, 0.3f},
    };
    card->set_position_xy(2.0f, 3.0f);
    for (const release_case& c : cases) {
        SCOPED_TRACE(c.name);
        card->handle_mouseevent({c.x, c.y, kvn_mouse_kind::release, 0});
        EXPECT_FLOAT_EQ(card->get_scale(), c.scale);
    }
    EXPECT_EQ(card->kvn_pivot::get_position(), (kvn_pivot::point{2.0, 3.0})) << "nothing under the pointer: it stays";

    pivot_kind_widget layer(kvn_widget_kind::layer);
    // The registry answers with this widget when the clip looks for what lies under the pointer.
    registry->drop_target = layer.self();
    press_and_move();
    card->handle_mouseevent({500, 250, kvn_mouse_kind::release, 0});
    // A release carries no layer index, so the clip asks for -33 even over a layer, unlike the
    // direct accept_drop call with index 3 above.
    EXPECT_EQ(services.placed_indexes, std::vector<std::int32_t>{-33}) << "dropped on a layer: played";
    // The release is inside the central area, but the drop also brings back the place: (5, 5) at
    // 0.3 becomes (1, 1) at 1.
    expect_at(1.0f, 1.0f, 1.0f);
}

TEST_F(ClipPivot, KindFourteenTakesTheClipBackWhereItsDragStarted) {
    press_and_move();
    // No release and no drop target are needed: the clip goes back on this event alone, using what
    // the press remembered.
    card->handle_mouseevent({10, 10, kvn_mouse_kind::drag_outside, 0});
    expect_at(1.0f, 1.0f, 1.0f);
}

TEST_F(ClipPivot, MovingOverTheStatusFieldRemovesAClipThatNoLayerShows) {
    pivot_kind_widget field(kvn_widget_kind::status_field);
    pivot_kind_widget elsewhere(kvn_widget_kind::button);
    // A widget of another kind comes first, to show that a drag alone removes nothing.
    registry->drop_target = elsewhere.self();
    card->handle_mouseevent({10, 10, kvn_mouse_kind::drag, 0});
    EXPECT_EQ(services.live_clip_removals, 0);

    kvn_layer_test::fake_track& track = make_track();
    show_on(track, *card);
    registry->drop_target = field.self();
    card->handle_mouseevent({10, 10, kvn_mouse_kind::drag, 0});
    EXPECT_EQ(services.live_clip_removals, 0) << "a clip on a layer stays";

    tracks.clear();
    // The count starts again, so the last check covers only the drag that follows.
    services.live_clip_removals = 0;
    card->handle_mouseevent({10, 10, kvn_mouse_kind::drag, 0});
    EXPECT_EQ(services.live_clip_removals, 1) << "on no layer any more";
}

TEST_F(ClipPivot, TheCanvasPositionPlacesThePivotByTheEditorsWidth) {
    // The rectangle is given by its edges, so the width is 400 - 100 = 300.
    services.editor_rect = kvn_rect(100.0f, 0.0f, 400.0f, 200.0f);
    // The y of 20 goes into the upper 32 bits and the x of 10 into the lower.
    card->set_canvas_position((static_cast<std::uint64_t>(20u) << 32) | 10u);
    EXPECT_EQ(card->get_canvas_position(), (std::pair<float, float>{10.0f, 20.0f}));
    // The x works out as 15 - 0.1 x 10 = 14.
    EXPECT_EQ(card->kvn_pivot::get_position(), (kvn_pivot::point{14.0, 15.0})) << "15 - (30 / 300) x 10";
}

TEST_F(ClipPivot, TheOutlineShowsTheSelectedLayerAndTheShrunkClipInTheirColours) {
    constexpr int pivot_window_size = 64;  // the fixture's window: 17 layout units across
    card->set_bbox(kvn_rect(0.0f, 0.0f, 8.0f, 8.0f));
    card->set_position_xy(2.0f, 2.0f);
    kvn_layer_test::fake_track& track = make_track();
    kvn_layer& layer = show_on(track, *card);
    struct outline_case {
        const char* name;
        bool selected;
        float scale;
        kvn_test::rgba colour;
    };
    const kvn_color& highlight = kvn_clip::live_highlight_color();
    // Adding a half before the cast rounds to the nearest byte instead of cutting off: 0.5 gives
    // 127.5, then 128.
    const auto byte = [](float channel) { return static_cast<unsigned char>(channel * 255.0f + 0.5f); };
    const outline_case cases[] = {
        {"grey at 80 % over black", false, 1.0f, {163, 163, 163, 255}},
        {"red for the selected layer's clip", true, 1.0f, {153, 0, 0, 255}},
        {"red also when shrunk", true, 0.3f, {153, 0, 0, 255}},
        {"the highlight when shrunk",
         false,
         0.3f,
         {byte(highlight.r * highlight.a), byte(highlight.g * highlight.a), byte(highlight.b * highlight.a), 255}},
    };
    for (const outline_case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty pointer means no layer is selected. With the layer selected, red wins over the
        // highlight even at scale 0.3.
        services.selected = c.selected ? kvn_wptr<kvn_layer>(&layer) : kvn_wptr<kvn_layer>();
        card->set_scale(c.scale);
        kvn_test::begin_layout_frame(pivot_window_size, pivot_window_size, 0.0f, 0.0f, 1.0f, 1.0f);
        card->draw_outline();
        // Drawing must be complete before the pixels are read back.
        glFinish();
        // Along a row through the box, the first lit pixel is its left edge.
        const int row = 12;
        // Opaque black is both the background and the mark for nothing found yet. If no outline is
        // drawn, the value stays black and the comparison below fails.
        kvn_test::rgba found{0, 0, 0, 255};
        for (int x = 0; x < pivot_window_size && found == kvn_test::rgba{0, 0, 0, 255}; ++x)
            found = window.read_pixel(x, row);
        // Tolerance 2 of 255 for the software rasteriser.
        EXPECT_TRUE(kvn_test::near_rgba(found, c.colour, 2));
    }
}

}  // namespace
