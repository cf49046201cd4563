// The keystone editor's keys: nudging the selected pivots (with and without
// Shift), Control with the arrows stepping the pivot selection in either
// view, Escape in the "Bitmap" section, what is consumed and what passes,
// and a drag in progress.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>

#include <wx/defs.h>

#include "clips/kvn_render_size_source.h"
#include "keystone/editor/kvn_keystone2_keys.h"
#include "keystone/elements/kvn_keystone2element.h"
#include "keystone/elements/kvn_keystone2pivot.h"
#include "keystone/kvn_keystone_element_fixture.h"
#include "widgets/kvn_strong_ref.h"
#include "widgets/pivots/kvn_selectablepivot.h"

namespace {

using kvn_test::keystone_element_test;
using kvn_test::placed_pivot;
using keystone_input_grid = kvn_selectablepivot<kvn_keystone2pivot>;
using keystone_input_uv = kvn_selectablepivot<kvn_keystone2pivot_uv>;
using consumed_result = t_eventreceiver_event_result;

// The render size as a plain value that a test can change between key presses, for instance to
// zero for an output whose size is unknown.
class keystone_input_size final : public kvn_render_size_source {
public:
    std::pair<int, int> render_size() override { return size; }
    std::pair<int, int> size{1920, 1080};
};

class KeystoneEditorKeys : public keystone_element_test {
protected:
    void SetUp() override {
        // Runs first because the registry handed over below comes from the base fixture.
        keystone_element_test::SetUp();
        kvn_keystone2_keys::editor_view editor_view;
        editor_view.render_size = &size;
        // The view's state is passed as callbacks on this fixture, so a test only flips a flag and
        // the next key press sees it.
        editor_view.bitmap_section_open = [this] { return bitmap_open; };
        editor_view.clear_bitmask_polygon = [this] { ++polygons_cleared; };
        editor_view.mapping_view_hovered = [this] { return over_mapping; };
        editor_view.uv_view_hovered = [this] { return over_uv; };
        editor_view.widgets = registry.get();
        input = std::make_unique<kvn_keystone2_keys>(std::move(editor_view));
    }

    // The raw event is a wxEVT_CHAR whatever the kind; the receiver learns from the second value
    // whether it is a character, a key-down or a key-up.
    static kvn_wxkeyevent key(int code, std::int32_t kind = kvn_wxkeyevent::character, bool ctrl = false,
                              bool shift = false) {
        wxKeyEvent raw(wxEVT_CHAR);
        raw.m_keyCode = code;
        raw.SetControlDown(ctrl);
        raw.SetShiftDown(shift);
        return {raw, kind};
    }
    consumed_result press(const kvn_wxkeyevent& event) { return input->handle_key_event(event); }

    // Index of the one selected grid pivot (or UV handle), -1 for none or
    // several.
    static int selected_index(const kvn_keystone2element& element, bool uv) {
        int found = -1;
        for (std::size_t i = 0; i < element.pivots.size(); ++i) {
            kvn_keystone2pivot& pivot = pivot_at(element, i);
            // A pivot and its UV handle are selected independently of each other, so the caller
            // has to say which of the two selections it means.
            const bool on =
                uv ? keystone_input_uv::is_selected(&pivot.get_uv_handle()) : keystone_input_grid::is_selected(&pivot);
            if (!on) continue;
            // A second hit makes the answer ambiguous: with pivots 2 and 5 selected, found is 2
            // when 5 turns up and the result is -1. A step that adds to the selection and does not
            // move it is caught this way.
            if (found >= 0) return -1;
            found = static_cast<int>(i);
        }
        return found;
    }

    // The key handler holds a pointer to this, so it is declared before the handler and destroyed
    // after it.
    keystone_input_size size;
    bool bitmap_open = false;
    int polygons_cleared = 0;
    bool over_mapping = false;
    bool over_uv = false;
    std::unique_ptr<kvn_keystone2_keys> input;
};

TEST_F(KeystoneEditorKeys, CharactersNudgeTheSelectedPivotsByOutputPixels) {
    // The expected shift in units of the whole output, with y growing upwards. One pixel is 1/1920
    // across and 1/1080 up; Shift makes it ten, so Shift with Right takes 0.25 to about 0.25521.
    struct nudge_case {
        int code;
        bool shift;
        double dx;
        double dy;
    };
    const nudge_case cases[] = {
        {WXK_LEFT, false, -1.0 / 1920, 0.0},
        {WXK_RIGHT, false, 1.0 / 1920, 0.0},
        {WXK_UP, false, 0.0, 1.0 / 1080},
        {WXK_DOWN, false, 0.0, -1.0 / 1080},
        {WXK_RIGHT, true, 10.0 / 1920, 0.0},
        {WXK_UP, true, 0.0, 10.0 / 1080},
        {'a', false, 0.0, 0.0},         // a plain letter is consumed
        {WXK_DELETE, false, 0.0, 0.0},  // no key of its own
        {WXK_ESCAPE, false, 0.0, 0.0},  // "Bitmap" section closed
    };
    for (const nudge_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.code << " shift " << c.shift);
        placed_pivot& one = make(0.25f, 0.5f);
        placed_pivot& two = make(0.5f, 0.75f);
        // Each round makes two new pivots. Pivots still selected from the round before would be
        // nudged as well and spoil the count of two objects below.
        kvn_pivot::clear_selection();
        kvn_pivot::set_selected(&one, true);
        kvn_pivot::set_selected(&two, true);
        // Taken after the pivots are set up, so the comparison below measures the key press alone.
        const std::size_t before = one.states();
        // The pending step gathers objects until it is emptied; without this the second round
        // would also count those of the first.
        history.pending_step.objects.clear();

        EXPECT_EQ(press(key(c.code, kvn_wxkeyevent::character, false, c.shift)), consumed_result::event_consumed);
        // Positions are floats, which lie about 6e-8 apart near 0.75, so an exact match cannot be
        // asked for. The smallest step, 1/1920 or about 5.2e-4, is still thousands of times the
        // tolerance.
        EXPECT_NEAR(one.get_x(), 0.25 + c.dx, 1e-7);
        EXPECT_NEAR(one.get_y(), 0.5 + c.dy, 1e-7);
        EXPECT_NEAR(two.get_x(), 0.5 + c.dx, 1e-7);
        EXPECT_NEAR(two.get_y(), 0.75 + c.dy, 1e-7);
        // Every key, moving or not, records one state of each selected pivot.
        EXPECT_EQ(one.states(), before + 1);
        EXPECT_EQ(history.pending_step.objects.size(), 2u);
    }
    // Escape was among the keys, so this shows that it drops no polygon while the section is
    // closed.
    EXPECT_EQ(polygons_cleared, 0);
}

TEST_F(KeystoneEditorKeys, WhatPassesOnAndWhatIsConsumedWithoutMoving) {
    placed_pivot& pivot = make(0.5f, 0.5f);
    kvn_pivot::set_selected(&pivot, true);
    // Exact comparison is right here: 0.5 has an exact float value, and a pivot that was not
    // touched keeps it.
    auto unmoved = [&] { return pivot.get_x() == 0.5f && pivot.get_y() == 0.5f; };

    // Key-down and key-up pass untouched, arrows too.
    EXPECT_EQ(press(key(WXK_LEFT, kvn_wxkeyevent::key_down)), consumed_result::event_not_consumed);
    EXPECT_EQ(press(key(WXK_LEFT, kvn_wxkeyevent::key_up)), consumed_result::event_not_consumed);
    // Control with anything but an arrow is for the other receivers.
    EXPECT_EQ(press(key('z', kvn_wxkeyevent::character, true)), consumed_result::event_not_consumed);
    // Control with an arrow over no view: consumed, nothing steps or moves.
    EXPECT_EQ(press(key(WXK_LEFT, kvn_wxkeyevent::character, true)), consumed_result::event_consumed);
    EXPECT_TRUE(unmoved());
    EXPECT_TRUE(history.pending_step.objects.empty());

    // Escape with the "Bitmap" section open drops the polygon being drawn.
    bitmap_open = true;
    EXPECT_EQ(press(key(WXK_ESCAPE)), consumed_result::event_consumed);
    EXPECT_EQ(polygons_cleared, 1);
    // Unlike Escape with the section closed, which records a state as the other keys do, this one
    // stops at the polygon and leaves the history alone.
    EXPECT_TRUE(history.pending_step.objects.empty());

    // A drag in progress: every key is swallowed, nothing moves or records.
    placed_pivot& dragged = make(0.0f, 0.0f, true);
    // Keeps the dragged pivot alive for as long as the registry has it as the active widget.
    kvn_strong_ref held(dragged);
    registry->set_active_widget(kvn_wptr<kvn_widget>(&dragged));
    // The first pivot is still selected, so without the drag this key would move it by a pixel and
    // record a state.
    EXPECT_EQ(press(key(WXK_RIGHT)), consumed_result::event_consumed);
    EXPECT_EQ(press(key('q', kvn_wxkeyevent::character, false, true)), consumed_result::event_consumed);
    EXPECT_TRUE(unmoved());
    EXPECT_TRUE(history.pending_step.objects.empty());
    // Ends the drag before the strong reference goes out of scope, so the registry is not left
    // with an active widget from this test.
    registry->set_active_widget({});
}

TEST_F(KeystoneEditorKeys, NoRenderSizeMovesNothing) {
    placed_pivot& pivot = make(0.5f, 0.5f);
    kvn_pivot::set_selected(&pivot, true);
    // A step is one pixel divided by the size, so a size of zero would give an infinite step.
    size.size = {0, 0};
    EXPECT_EQ(press(key(WXK_RIGHT)), consumed_result::event_consumed);
    EXPECT_EQ(press(key(WXK_UP, kvn_wxkeyevent::character, false, true)), consumed_result::event_consumed);
    // Checked separately from the values below so that a division by zero shows itself as infinity
    // or NaN in the report.
    EXPECT_TRUE(std::isfinite(pivot.get_x()) && std::isfinite(pivot.get_y()));
    EXPECT_EQ(pivot.get_x(), 0.5f);
    EXPECT_EQ(pivot.get_y(), 0.5f);
}

TEST_F(KeystoneEditorKeys, ControlArrowsStepTheSelectionInTheHoveredView) {
    // The index is column * 3 + row, and steps wrap over all nine pivots: Left from 0 is 0 - 3 + 9
    // = 6, Up from 8 is 9 - 9 = 0, Down from 3 is 2. Up and Down therefore run on into the next
    // column at its end.
    struct step_case {
        bool uv;
        int from;
        int code;
        int to;
    };
    // Column-major 3 x 3: Left/Right step a column (3), Up/Down a row,
    // wrapping around the grid.
    const step_case cases[] = {
        {false, 0, WXK_LEFT, 6}, {false, 8, WXK_UP, 0}, {false, 4, WXK_RIGHT, 7}, {false, 0, WXK_DOWN, 8},
        {true, 0, WXK_LEFT, 6},  {true, 8, WXK_UP, 0},  {true, 2, WXK_RIGHT, 5},  {true, 3, WXK_DOWN, 2},
    };
    kvn_keystone2element& element = make_element(3);
    for (const step_case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.uv ? "uv " : "mapping ") << c.from << " key " << c.code);
        // Both selections are emptied, since the previous case may have left one in the other
        // view.
        keystone_input_grid::deselect_all(true);
        keystone_input_uv::deselect_all(true);
        kvn_keystone2pivot& start = pivot_at(element, static_cast<std::size_t>(c.from));
        if (c.uv) {
            keystone_input_uv::select(&start.get_uv_handle(), true);
        } else {
            keystone_input_grid::select(&start, true);
        }
        // Over the other view only: nothing steps.
        over_mapping = c.uv;
        over_uv = !c.uv;
        EXPECT_EQ(press(key(c.code, kvn_wxkeyevent::character, true)), consumed_result::event_consumed);
        // The key was consumed all the same, so only the selection tells that nothing stepped.
        EXPECT_EQ(selected_index(element, c.uv), c.from);

        // The same key again, now over the view that holds the selection; the flags are swapped
        // from the first half.
        over_mapping = !c.uv;
        over_uv = c.uv;
        EXPECT_EQ(press(key(c.code, kvn_wxkeyevent::character, true)), consumed_result::event_consumed);
        EXPECT_EQ(selected_index(element, c.uv), c.to);
    }
}

TEST_F(KeystoneEditorKeys, ControlArrowsStepTheElementOfTheLastSelectedPivot) {
    kvn_keystone2element& first = make_element(2);
    kvn_keystone2element& second = make_element(2);
    over_mapping = true;
    keystone_input_grid::select(&pivot_at(first, 0), true);
    // False adds to the selection where true replaces it, so one pivot in each element is now
    // selected.
    keystone_input_grid::select(&pivot_at(second, 0), false);
    const std::vector<kvn_wptr<kvn_keystone2pivot>> selected = keystone_input_grid::get_all_selected();
    ASSERT_EQ(selected.size(), 2u);
    // The last pivot is taken from the list itself, so the test does not depend on the order in
    // which the selection is returned.
    kvn_keystone2element* last = dynamic_cast<kvn_keystone2element*>(selected.back()->get_owner());
    kvn_keystone2element* other = last == &first ? &second : &first;

    EXPECT_EQ(press(key(WXK_UP, kvn_wxkeyevent::character, true)), consumed_result::event_consumed);
    // In a 2 x 2 grid stored by columns, Up from index 0 goes to index 1, the next row of the same
    // column.
    EXPECT_EQ(selected_index(*last, false), 1);
    EXPECT_EQ(selected_index(*other, false), 0);  // the other element's selection stays
}

}  // namespace
