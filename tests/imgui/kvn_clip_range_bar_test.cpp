// The clip range bar driven with a fake pointer: keys pushing each other,
// Ctrl snapping a key to the position, Shift blocking every change, and a
// missing widget.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "imgui/kvn_framed_editor_fixture.h"
#include "imgui/values/kvn_imgui_clip_range_bar.h"
#include "widgets/kvn_strong_ref.h"

namespace {

using kvn_test::probe_widget;

// The numeric values appear in the failure messages: 0 is the position, 1 key in and 2 key out.
enum class range_part { position, key_in, key_out };

class ClipRangeBar : public kvn_test::framed_editor_test {
protected:
    // Runs inside a harness frame. any_change gathers the results of several frames, because a
    // drag spans more than one and last_result holds just the latest.
    void draw() {
        last_result = kvn_imgui_clip_range_bar("range", &position, kvn_wptr<kvn_widget>(&position_widget), false,
                                               &key_in, kvn_wptr<kvn_widget>(&key_in_widget), &key_out,
                                               kvn_wptr<kvn_widget>(&key_out_widget));
        any_change = any_change || last_result;
    }
    void frame() {
        harness->frame([&] { draw(); });
    }
    float unit() const { return ImGui::GetFrameHeight() / 18.0f; }
    // Where the grab of a value v sits on the band (grab 14 units wide, 2
    // pixels off the band's ends).
    float x_of(float v) const {
        // The place is measured from the item drawn last, so a frame must have run before. With a
        // unit of 1 and an item 200 wide starting at 0, the band starts at 5 and is 190 wide, and
        // the grab's centre travels 172 pixels from 14: value 0 lies at 14, 0.5 at 100 and 1 at
        // 186.
        const float u = unit();
        const ImRect& item = harness->item();
        const float band_left = item.Min.x + 5 * u;
        const float band_width = item.GetWidth() - 10 * u;
        return band_left + 2 + 7 * u + v * (band_width - 4 - 14 * u);
    }
    // The point a part is grabbed at: its grab, on the knob's track or in
    // the keys' strip along the top.
    ImVec2 grab_point(range_part part) const {
        // Key in is gripped one pixel left of its centre and key out one pixel right, both two
        // units below the top, away from the height at which the knob is gripped.
        const ImRect& item = harness->item();
        switch (part) {
            case range_part::position: return ImVec2(x_of(position), item.GetCenter().y);
            case range_part::key_in: return ImVec2(x_of(key_in) - 1.0f, item.Min.y + 2 * unit());
            case range_part::key_out: return ImVec2(x_of(key_out) + 1.0f, item.Min.y + 2 * unit());
        }
        // Reached only by a value that is none of the enumerators.
        return {};
    }
    // Press on the part, move to the value's place, release.
    void drag(range_part part, float to) {
        // This first frame lays out the bar with the current values, which grab_point needs.
        // Press, move and release each get a frame of their own, so the bar sees them as separate
        // steps.
        frame();
        harness->move_to(grab_point(part));
        harness->button(true);
        frame();
        // The height stays that of the press, so only the horizontal movement changes the value.
        harness->move_to(ImVec2(x_of(to), harness->io().MousePos.y));
        frame();
        frame();
        harness->button(false);
        frame();
    }

    probe_widget position_widget, key_in_widget, key_out_widget;
    // Declared after the widgets, so the references are destroyed before the widgets they refer
    // to.
    kvn_strong_ref position_ref{position_widget}, key_in_ref{key_in_widget}, key_out_ref{key_out_widget};
    float position = 0.5f, key_in = 0.2f, key_out = 0.8f;
    bool last_result = false;
    bool any_change = false;
};

TEST_F(ClipRangeBar, KeysPushEachOtherAndThePositionStaysFree) {
    struct push_case {
        range_part part;
        float to;
        float key_in, key_out;  // afterwards
    };
    const std::vector<push_case> cases = {
        {range_part::key_in, 0.9f, 0.9f, 0.9f},     // pushes key out along
        {range_part::key_out, 0.1f, 0.1f, 0.1f},    // pulls key in along
        {range_part::key_in, 0.6f, 0.6f, 0.8f},     // short of key out: key out stays
        {range_part::position, 0.95f, 0.2f, 0.8f},  // outside the keys, they stay
    };
    for (const push_case& c : cases) {
        // Every row starts from the same values, since the drag before it has moved them.
        position = 0.5f, key_in = 0.2f, key_out = 0.8f;
        any_change = false;
        drag(c.part, c.to);
        const std::string name =
            "drag of part " + std::to_string(static_cast<int>(c.part)) + " to " + std::to_string(c.to);
        EXPECT_TRUE(any_change) << name;
        // The pointer's place is turned back into a value, so the results are compared with a
        // small tolerance.
        EXPECT_NEAR(key_in, c.key_in, 0.01f) << name;
        EXPECT_NEAR(key_out, c.key_out, 0.01f) << name;
        EXPECT_LE(key_in, key_out) << name;
        if (c.part == range_part::position) {
            EXPECT_NEAR(position, c.to, 0.01f) << name;
        }
    }
}

TEST_F(ClipRangeBar, CtrlSnapsAKeyToThePositionOnlyNearIt) {
    struct snap_case {
        range_part part;
        float to;
        bool snaps;
    };
    // The rows try both keys from their own side of the position at 0.5: a distance of 0.05 snaps,
    // while 0.1 leaves the key where it was dropped.
    const std::vector<snap_case> cases = {
        {range_part::key_in, 0.45f, true},
        {range_part::key_in, 0.4f, false},
        {range_part::key_out, 0.55f, true},
        {range_part::key_out, 0.6f, false},
    };
    for (const snap_case& c : cases) {
        position = 0.5f, key_in = 0.2f, key_out = 0.8f;
        // Held from before the press until after the release, so the key state does not change
        // during the drag.
        harness->ctrl(true);
        drag(c.part, c.to);
        harness->ctrl(false);
        const float key = c.part == range_part::key_in ? key_in : key_out;
        if (c.snaps) {
            // A snapped key takes over the position's value exactly, so no tolerance is allowed
            // here.
            EXPECT_EQ(key, position) << "to " << c.to;
        } else {
            EXPECT_NEAR(key, c.to, 0.01f) << "to " << c.to;
        }
    }
}

TEST_F(ClipRangeBar, ShiftBlocksEveryChange) {
    for (const range_part part : {range_part::position, range_part::key_in, range_part::key_out}) {
        position = 0.5f, key_in = 0.2f, key_out = 0.8f;
        any_change = false;
        harness->shift(true);
        // Each target lies well away from the part's start value, so without Shift the drag would
        // change something: key in goes from 0.2 to 0.9, the position from 0.5 and key out from
        // 0.8 to 0.3.
        drag(part, part == range_part::key_in ? 0.9f : 0.3f);
        harness->shift(false);
        EXPECT_FALSE(any_change) << "part " << static_cast<int>(part);
    }
}

TEST_F(ClipRangeBar, WithoutKeysOnlyThePositionMoves) {
    bool changed = false;
    const auto body = [&] {
        // The call stands on the left of the ||, so the bar is still drawn in each frame after a
        // change was seen; the other way round it would be skipped.
        changed = kvn_imgui_clip_range_bar("range", &position, kvn_wptr<kvn_widget>(&position_widget), true, nullptr,
                                           {}, nullptr, {}) ||
                  changed;
    };
    harness->frame(body);
    // Pressed at the position's own x but up in the keys' strip, so that only the height decides
    // whether something is gripped.
    harness->move_to(ImVec2(x_of(0.5f), harness->item().Min.y + 2 * unit()));  // where key in would be
    harness->button(true);
    harness->frame(body);
    // The pointer moves down onto the knob's track with the button still held: a press that began
    // in the strip does not pick up the position later.
    harness->move_to(ImVec2(x_of(0.7f), harness->item().GetCenter().y));
    harness->frames(2, body);
    harness->button(false);
    harness->frame(body);
    EXPECT_FALSE(changed) << "the strip of a missing key is no handle";
}

TEST_F(ClipRangeBar, AMissingWidgetRaisesNullPointer) {
    // Key in has a value here but an empty widget pointer, which is an error, whereas the test
    // above leaves out value and widget together. The exception has to pass through the harness
    // frame to be caught.
    EXPECT_EQ(kvn_test::runtime_error_text([&] {
                  harness->frame([&] {
                      kvn_imgui_clip_range_bar("range", &position, kvn_wptr<kvn_widget>(&position_widget), false,
                                               &key_in, kvn_wptr<kvn_widget>(), &key_out,
                                               kvn_wptr<kvn_widget>(&key_out_widget));
                  });
              }),
              "Null pointer");
}

}  // namespace
