// The reorderable list driven through headless ImGui frames (fake pointer,
// no GL): an empty list, a click, a drag that reorders, the gap that opens
// in steps, a drop onto the dragged row's own place, bottom alignment, and
// foreign payloads that must change nothing.
#include <gtest/gtest.h>

#include <imgui.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "imgui/items/kvn_imgui_reorderable_list.h"
#include "widgets/kvn_imgui_test_frame.h"

namespace {

// Rows are 20 pixels high with ImGui's item spacing 4 below; the window's
// content starts at y = 8.
constexpr float reorder_row_height = 20.0f;
constexpr float reorder_row_pitch = 24.0f;
constexpr float reorder_top = 8.0f;
constexpr float reorder_x = 50.0f;

class ReorderableList : public ::testing::Test {
protected:
    // One frame with the pointer at y; the list is drawn with the kept
    // state and the rows' start heights are recorded.
    t_kvn_imgui_list_result frame(float y, bool down, int options = 0) {
        t_kvn_imgui_list_result result;
        row_tops_.clear();
        imgui_.frame(reorder_x, y, down, [&] {
            result = kvn_imgui_reorderable_list(
                items_,
                [this](const wxString&) {
                    row_tops_.push_back(ImGui::GetCursorScreenPos().y);
                    ImGui::Dummy(ImVec2(200.0f, reorder_row_height));
                    return false;
                },
                row_size_, current_, source_, gaps_, options);
            foreign_source();
            payload_seen_ = ImGui::GetDragDropPayload() != nullptr;
        });
        return result;
    }
    // The centre of row i while nothing is dragged.
    static float row_centre(int i) { return reorder_top + reorder_pitch_of(i) + reorder_row_height / 2; }
    static float reorder_pitch_of(int i) { return reorder_row_pitch * static_cast<float>(i); }

    // A button below the list that drags a payload of the list's type made
    // by the test (foreign_bytes of foreign_size).
    void foreign_source() {
        ImGui::SetCursorScreenPos(ImVec2(0.0f, 250.0f));
        ImGui::Button("foreign", ImVec2(100.0f, 20.0f));
        if (foreign_size_ > 0 && ImGui::BeginDragDropSource(ImGuiDragDropFlags_None)) {
            ImGui::SetDragDropPayload("DynamicListPayload", foreign_bytes_, static_cast<std::size_t>(foreign_size_));
            ImGui::EndDragDropSource();
        }
    }
    // Presses at y, moves past the drag threshold and on to to_y, holds
    // there for frames, releases there.
    void drag(float from_y, float to_y, int hold_frames = 3, int options = 0) {
        frame(from_y, false, options);
        frame(from_y, true, options);
        frame(from_y + 10.0f, true, options);
        for (int i = 0; i < hold_frames; ++i) frame(to_y, true, options);
        EXPECT_TRUE(payload_seen_) << "the drag is under way";
        last_ = frame(to_y, false, options);
    }
    std::vector<wxString> texts() const { return {items_.begin(), items_.end()}; }

    kvn_test::imgui_test_context imgui_{400.0f, 300.0f};
    wxArrayString items_;
    ImVec2 row_size_{0.0f, 0.0f};
    int current_ = kvn_imgui_list_none;
    int source_ = kvn_imgui_list_none;
    std::vector<int> gaps_;
    std::vector<float> row_tops_;
    t_kvn_imgui_list_result last_;
    unsigned char foreign_bytes_[8] = {};
    int foreign_size_ = 0;
    bool payload_seen_ = false;
};

TEST_F(ReorderableList, AnEmptyListDrawsNothingAndReportsNoChange) {
    current_ = 3;
    source_ = 1;
    const t_kvn_imgui_list_result result = frame(100.0f, false);
    EXPECT_FALSE(result.changed);
    EXPECT_EQ(result.gap_step, 5);
    EXPECT_TRUE(row_tops_.empty());
    EXPECT_EQ(current_, kvn_imgui_list_none);
    EXPECT_EQ(source_, kvn_imgui_list_none);
    EXPECT_TRUE(gaps_.empty());
}

TEST_F(ReorderableList, AClickPicksTheRowWithoutMovingAnything) {
    items_ = wxArrayString();
    for (const char* text : {"A", "B", "C"}) items_.Add(text);
    frame(row_centre(1), false);
    EXPECT_EQ(row_size_.y, reorder_row_pitch) << "a row and its spacing";
    frame(row_centre(1), true);
    const t_kvn_imgui_list_result clicked = frame(row_centre(1), false);
    EXPECT_TRUE(clicked.changed);
    EXPECT_EQ(current_, 1);
    EXPECT_EQ(source_, kvn_imgui_list_none);
    EXPECT_EQ(texts(), (std::vector<wxString>{"A", "B", "C"}));
    EXPECT_FALSE(frame(row_centre(1), false).changed);
    EXPECT_EQ(current_, kvn_imgui_list_none) << "idle again";
}

TEST_F(ReorderableList, ADragMovesTheRowAndOpensTheGapInStepsOfFive) {
    for (const char* text : {"A", "B", "C"}) items_.Add(text);
    frame(row_centre(0), false);
    frame(row_centre(0), true);
    frame(row_centre(0) + 10.0f, true);
    ASSERT_EQ(source_, 0) << "row 0 is dragged";
    // Row 0 is hidden behind a one-pixel source button: row 2 starts at
    // 8 + 5 + 24.
    const float over_row_2 = reorder_top + 5.0f + reorder_row_pitch + reorder_row_height / 2;
    std::vector<int> gap_of_row_2;
    for (int i = 0; i < 7; ++i) {
        frame(over_row_2, true);
        gap_of_row_2.push_back(gaps_.at(2));
    }
    EXPECT_EQ(current_, 2);
    EXPECT_EQ(gap_of_row_2, (std::vector<int>{0, 5, 10, 15, 20, 24, 24}))
        << "opens from the frame after the row is hovered";
    EXPECT_EQ(gaps_.at(1), 0);

    const t_kvn_imgui_list_result dropped = frame(over_row_2, false);
    EXPECT_TRUE(dropped.changed);
    EXPECT_EQ(texts(), (std::vector<wxString>{"B", "C", "A"}));
    EXPECT_EQ(current_, 2);
    EXPECT_EQ(source_, 0);

    EXPECT_FALSE(frame(over_row_2, false).changed);
    EXPECT_EQ(current_, kvn_imgui_list_none);
    EXPECT_EQ(source_, kvn_imgui_list_none);
    EXPECT_EQ(gaps_.at(2), 19) << "the gap closes by the same steps";
}

TEST_F(ReorderableList, ADropOnTheDraggedRowsOwnPlaceChangesNothing) {
    for (const char* text : {"A", "B", "C"}) items_.Add(text);
    // Kept in place, the dragged row is its own (and only) target there.
    drag(row_centre(1), row_centre(1), 3, kvn_imgui_list_keep_dragged);
    EXPECT_FALSE(last_.changed);
    EXPECT_EQ(texts(), (std::vector<wxString>{"A", "B", "C"}));
}

TEST_F(ReorderableList, BottomAlignEndsAShortListAtTheWindowsBottom) {
    for (const char* text : {"A", "B", "C"}) items_.Add(text);
    frame(0.0f, false, kvn_imgui_list_bottom_align);
    frame(0.0f, false, kvn_imgui_list_bottom_align);
    ASSERT_EQ(row_tops_.size(), 3u);
    // Content 8..292: the three rows with their spacing fill its last 72.
    EXPECT_FLOAT_EQ(row_tops_[0], 292.0f - 3.0f * reorder_row_pitch);
    EXPECT_FLOAT_EQ(row_tops_[2] - row_tops_[0], 2.0f * reorder_row_pitch);

    for (int i = 0; i < 20; ++i) items_.Add("more");
    frame(0.0f, false, kvn_imgui_list_bottom_align);
    frame(0.0f, false, kvn_imgui_list_bottom_align);
    EXPECT_FLOAT_EQ(row_tops_[0], reorder_top) << "a list taller than the window starts at the top";
}

TEST_F(ReorderableList, AForeignPayloadChangesNothing) {
    struct foreign_case {
        const char* name;
        int size;
        std::int64_t value;
    };
    for (const foreign_case& c : {foreign_case{"8 bytes", 8, 1}, foreign_case{"index past the end", 4, 9},
                                  foreign_case{"negative index", 4, -1}}) {
        SCOPED_TRACE(c.name);
        items_.Clear();
        for (const char* text : {"A", "B", "C"}) items_.Add(text);
        foreign_size_ = c.size;
        if (c.size == 4) {
            const auto value = static_cast<std::int32_t>(c.value);
            std::memcpy(foreign_bytes_, &value, sizeof value);
        } else {
            std::memcpy(foreign_bytes_, &c.value, sizeof c.value);
        }
        drag(260.0f, row_centre(1));
        EXPECT_FALSE(last_.changed);
        EXPECT_EQ(texts(), (std::vector<wxString>{"A", "B", "C"}));
        frame(260.0f, false);
        EXPECT_EQ(current_, kvn_imgui_list_none);
    }
}

}  // namespace
