// The Timeline cell's settings tab and curve window drawn in ImGui frames
// under Xvfb with the pointer fed per frame: the position field's width
// follows the digits of the duration, the duration stops at 24 hours, the "X" button of the only receiver
// does nothing and removing the active last receiver makes the one before
// it active, the play button does nothing at the end, "Loop type" reaches
// only the active curve while it is written into every selected cell, and
// a widget dropped on a receiver row replaces it while one dropped on the
// new-receiver field is appended in every selected cell. The Timeline Stop
// cell's "ms" field reaches the selected Timeline Stop cells only.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "imgui/kvn_imgui_gl_fixture.h"
#include "kvn_playlist_fixture.h"
#include "playlist/cells/kvn_playlistitem_send_midi.h"
#include "playlist/cells/kvn_playlistitem_timeline.h"
#include "playlist/cells/kvn_playlistitem_timeline_stop.h"
#include "widgets/kvn_widget_payload.h"

namespace kvn_playlist_test {
namespace {

// The tests draw one cell's settings panel, find its controls by ImGui ID, act on them with a
// simulated pointer and then read the cells' fields. A control's place is not computed: its ID is
// rebuilt from the label, and the pointer is swept over the panel until ImGui reports that ID as
// hovered. This needs a fixed order: cells are created and selected, a frame or two is drawn so
// the tab bar exists, IDs are computed, and only then are places searched and clicked. The cell to
// draw, the drag source, Ctrl and the wheel are fixture state that the next frame picks up.
constexpr int host_width = 760;
constexpr int host_height = 560;

// Just enough of a widget to carry an address and a default value into a drag and drop.
class plain_fader final : public kvn_widget {
public:
    int get_type_id() const override { return 1; }
};

class PlaylistTimelinePanelTest : public kvn_test::imgui_gl_test {
protected:
    PlaylistTimelinePanelTest() : imgui_gl_test(host_width, host_height) {}
    // The order matters: the base class sets up ImGui before its IO is touched, and the playlist
    // comes last because it is built from services that must already point to the configuration
    // and the registry. The grid settings of 1 column and 3 cues are written before it for the
    // same reason.
    void SetUp() override {
        imgui_gl_test::SetUp();
        reset_error_session();
        // Parks the pointer outside the window so nothing is hovered by accident in the first
        // frame.
        ImGui::GetIO().MousePos = ImVec2(-100.0f, -100.0f);
        main_frame.emplace();
        services.store = &*cfg;
        services.widgets = registry.get();
        cfg->set_int("/windows/misc/playlistgrid", "cols", 1);
        cfg->set_int("/windows/misc/playlistgrid", "cues", 3);
        playlist = std::make_unique<kvn_playlist>(services);
    }
    // Takes things down in the reverse order: the playlist goes while the widgets, main frame and
    // ImGui it may use still exist.
    void TearDown() override {
        playlist.reset();
        faders.clear();
        main_frame.reset();
        imgui_gl_test::TearDown();
    }

    kvn_playlistcontainer& grid() const { return playlist->grid(0); }
    plain_fader& fader(const std::string& address) {
        // Held through pointers, so a reference handed out earlier stays valid when the vector
        // grows.
        faders.push_back(std::make_unique<plain_fader>());
        faders.back()->set_address(wxString::FromUTF8(address));
        return *faders.back();
    }
    // Timeline cells in the first cues, all selected, each with receivers
    // of the addresses; the first one's panel is drawn.
    std::vector<kvn_playlistitem_timeline*> selected_timelines(std::uint32_t count,
                                                               const std::vector<std::string>& addresses) {
        // The count must be at least 1, since the first cell is taken as the drawn one. A second
        // call puts new cells into the same cues, so callers have to replace the list they got
        // before.
        std::vector<kvn_playlistitem_timeline*> cells;
        for (std::uint32_t cue = 0; cue < count; ++cue) {
            grid().set_new_item(kvn_pack_position(0, cue), kvn_playlistitem_timeline::type_code);
            auto& cell = dynamic_cast<kvn_playlistitem_timeline&>(*grid().get_item(kvn_pack_position(0, cue)));
            for (const std::string& address : addresses)
                cell.receivers.push_back(cell.make_receiver(wxString::FromUTF8(address)));
            cells.push_back(&cell);
        }
        // Starts the selection with the first cell; the loop then toggles in the others, beginning
        // at cue 1 because toggling cue 0 again would deselect it.
        grid().select_position(kvn_pack_position(0, 0));
        for (std::uint32_t cue = 1; cue < count; ++cue)
            grid().toggle_selection(grid().get_item(kvn_pack_position(0, cue)));
        drawn = cells.front();
        return cells;
    }

    // One frame of the drawn cell's panel; a drag source of the widget
    // "source" sits right of the panel.
    void frame(ImVec2 pointer, bool down = false) {
        ImGuiIO& io = ImGui::GetIO();
        // Input is written before the frame starts, because ImGui works out hovering and clicks
        // from the state it finds at that point.
        io.MousePos = pointer;
        io.MouseDown[0] = down;
        io.KeyCtrl = ctrl_down;
        io.MouseWheel = wheel;
        // A notch counts for one frame. Left standing, it would scroll again in each later frame.
        wheel = 0.0f;
        frame_over({20, 20, 20, 255}, [&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(static_cast<float>(host_width), static_cast<float>(host_height)));
            ImGui::Begin("settings_host", nullptr, ImGuiWindowFlags_NoDecoration);
            // A fixed area of 600 by 300 keeps the panel clear of the drag source below and to its
            // right.
            ImGui::BeginChild("area", ImVec2(600, 300), false);
            drawn->draw_settings();
            ImGui::EndChild();
            ImGui::SetCursorScreenPos(source_place);
            ImGui::Button("source", ImVec2(60, 30));
            // Without a source widget the button is an ordinary one. BeginDragDropSource refers to
            // the item just before it, so nothing may come between the two.
            if (source && ImGui::BeginDragDropSource()) {
                set_widget_payload(source);
                ImGui::EndDragDropSource();
            }
            ImGui::End();
        });
    }
    void click(ImVec2 at) {
        // Hover, press and release need separate frames, as ImGui buttons act on release over the
        // item that was pressed. The last frame draws whatever the click opened or changed.
        frame(at);
        frame(at, true);
        frame(at);
        frame(at);
    }
    // The source dragged onto a place and dropped there.
    void drop_source_at(ImVec2 at) {
        // The middle of the 60 by 30 button, which is (670, 415) with the default place.
        const ImVec2 from(source_place.x + 30, source_place.y + 15);
        frame(from);
        frame(from, true);
        // Moving in eighths with the button held lets ImGui pass its drag threshold while the
        // source is still being submitted, as a real drag would.
        for (int step = 1; step <= 8; ++step) {
            const float t = static_cast<float>(step) / 8.0f;
            frame(ImVec2(from.x + (at.x - from.x) * t, from.y + (at.y - from.y) * t), true);
        }
        // One more held frame over the target lets it see the payload before the release frame
        // delivers it.
        frame(at, true);
        frame(at);
        frame(at);
    }
    // Where the pointer first hovers each of the items, scanned in rows
    // until all are found; an item not found is missing from the answer.
    std::map<ImGuiID, ImVec2> locate(const std::vector<ImGuiID>& wanted, float top, float bottom, float left = 2.0f,
                                     float right = 600.0f) {
        std::map<ImGuiID, ImVec2> found;
        // Rows are 5 pixels apart and columns 10, so an item smaller than that can be stepped
        // over. The sweep draws a frame per point, which is why callers narrow the range.
        for (float y = top; y < bottom && found.size() < wanted.size(); y += 5.0f) {
            for (float x = left; x < right && found.size() < wanted.size(); x += 10.0f) {
                frame(ImVec2(x, y));
                const ImGuiID id = ImGui::GetCurrentContext()->HoveredId;
                // Keeps the first hit, which lies in the item's topmost scanned row and near its
                // left edge.
                if (std::find(wanted.begin(), wanted.end(), id) != wanted.end() && !found.contains(id))
                    found[id] = ImVec2(x, y);
            }
        }
        // Leaves nothing hovered, so the next step does not start on the last scanned item.
        frame(ImVec2(-100.0f, -100.0f));
        return found;
    }
    // The width over which the pointer hovers the item along the row.
    float hovered_width(ImGuiID id, ImVec2 found) {
        float first = -1.0f;
        float last = -1.0f;
        // Starts 10 pixels before the found point because the coarse sweep may have entered the
        // item up to one step late. The sweep ends 100 pixels after it, which limits the width
        // that can be measured.
        for (float x = found.x - 10.0f; x < found.x + 100.0f; x += 1.0f) {
            frame(ImVec2(x, found.y));
            if (ImGui::GetCurrentContext()->HoveredId != id) continue;
            if (first < 0.0f) first = x;
            last = x;
        }
        // Both end pixels count: hovered from 12 to 69 gives 58. An item not hovered at all gives
        // 0.
        return first < 0.0f ? 0.0f : last - first + 1.0f;
    }
    // Items inside a tab are hashed from their label with the tab's ID as the seed, so the same
    // hash can be made outside the frame. A frame must have been drawn first; with no selected tab
    // the answer is 0, the ID ImGui uses for no item.
    static ImGuiID tab_item_id(const char* label) {
        ImGuiContext& g = *ImGui::GetCurrentContext();
        for (int n = 0; n < g.TabBars.GetMapSize(); ++n) {
            // Unused slots of the pool give a null pointer and are passed over.
            if (ImGuiTabBar* bar = g.TabBars.TryGetMapData(n); bar && bar->SelectedTabId != 0)
                return ImHashStr(label, 0, bar->SelectedTabId);
        }
        return 0;
    }
    // Looks at top-level windows shown in the latest frame. ImGui keeps its windows from back to
    // front, so the last match, the frontmost one, is returned.
    static ImGuiWindow* open_window(const std::string& part) {
        ImGuiWindow* found = nullptr;
        for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
            if (window->Active && (window->Flags & ImGuiWindowFlags_ChildWindow) == 0 &&
                std::string(window->Name).find(part) != std::string::npos)
                found = window;
        }
        return found;
    }

    kvn_test::temp_home home;
    kvn_test::scratch_config cfg;
    kvn_undo_history history;
    // Declared after the history it installs, so it is destroyed first and no installed pointer
    // outlives its object.
    kvn_scoped_install<kvn_undo_history> history_installed{history};
    kvn_test::log_recorder log;
    fake_services services;
    // Optional so that SetUp decides when it is created and TearDown when it goes, instead of the
    // fixture's own construction order.
    std::optional<kvn_test::main_frame_scope> main_frame;
    std::unique_ptr<kvn_playlist> playlist;
    std::vector<std::unique_ptr<plain_fader>> faders;
    // Has to be set before the first frame, which draws through it without a check.
    kvn_playlistitem* drawn = nullptr;
    kvn_widget* source = nullptr;
    // Outside the 600 by 300 panel area but inside the host window, so the button is reachable and
    // does not cover a control under test.
    ImVec2 source_place{640.0f, 400.0f};
    bool ctrl_down = false;
    float wheel = 0.0f;  // for the next frame
};

// 30000 has five digits yet gets room for six, 10 + 8 * 6 = 58 pixels; 2000000 has seven and gets
// 66. The step of 8 is well above the tolerance, which allows for measuring in whole pixels.
TEST_F(PlaylistTimelinePanelTest, ThePositionFieldWidensWithTheDigitsOfTheDuration) {
    const auto cells = selected_timelines(1, {"/kvn/test/a"});
    frame(ImVec2(-100, -100));
    frame(ImVec2(-100, -100));
    const ImGuiID position_id = tab_item_id("##sliderMillis");
    const auto places = locate({position_id}, 20.0f, 60.0f);
    ASSERT_TRUE(places.contains(position_id));
    const float six_digits = hovered_width(position_id, places.at(position_id));
    EXPECT_NEAR(six_digits, 10.0f + 8.0f * 6.0f, 1.5f) << "30000 ms shows room for 6 digits";
    cells[0]->duration_ms = 2000000;
    // The label is unchanged, so the ID and place found earlier still serve; just the width
    // differs.
    const float seven_digits = hovered_width(position_id, places.at(position_id));
    EXPECT_NEAR(seven_digits, 10.0f + 8.0f * 7.0f, 1.5f);
}

TEST_F(PlaylistTimelinePanelTest, TheDurationStopsAt24HoursInEverySelectedCell) {
    const auto cells = selected_timelines(2, {"/kvn/test/a"});
    // One second short of the limit, so the first notch on the seconds reaches 86400000 and the
    // two after it must have no effect.
    for (auto* cell : cells) cell->duration_ms = 86399000;  // 23:59:59:00
    frame(ImVec2(-100, -100));
    frame(ImVec2(-100, -100));
    const ImGuiID position_id = tab_item_id("##sliderMillis");
    const auto places = locate({position_id}, 20.0f, 60.0f);
    ASSERT_TRUE(places.contains(position_id));
    // The duration's fields, left to right: hours, minutes, seconds, frames.
    std::vector<std::pair<ImGuiID, float>> fields;
    const float y = places.at(position_id).y;
    // Sweeps the rest of the row to the right and lists controls as they are first met, because
    // their IDs are not known beforehand.
    for (float x = places.at(position_id).x + 60.0f; x < 600.0f; x += 3.0f) {
        frame(ImVec2(x, y));
        const ImGuiID id = ImGui::GetCurrentContext()->HoveredId;
        // Neighbouring samples on the same control count once. The extra 3 pixels put the pointer
        // inside the field rather than on its edge.
        if (id != 0 && (fields.empty() || fields.back().first != id)) fields.emplace_back(id, x + 3.0f);
    }
    ASSERT_GE(fields.size(), 4u);
    // Counted from the end, where frames is last and seconds second to last, so a remainder of the
    // wide position field at the start of the sweep cannot shift the choice.
    const ImVec2 seconds(fields[fields.size() - 2].second, y);
    ctrl_down = true;
    for (int step = 0; step < 3; ++step) {
        // The field has to be hovered before the notch arrives, so each turn takes one frame
        // without the wheel and one with it.
        frame(seconds);
        wheel = 1.0f;
        frame(seconds);
    }
    ctrl_down = false;
    frame(ImVec2(-100, -100));
    for (auto* cell : cells) EXPECT_EQ(cell->duration_ms, 86400000) << "at most 24 hours";
    // Changing the length leaves the play position where it was.
    EXPECT_EQ(cells[0]->position_ms, 0);
}

TEST_F(PlaylistTimelinePanelTest, TheOnlyReceiverStaysAndRemovingTheActiveLastMakesTheOneBeforeActive) {
    auto cells = selected_timelines(1, {"/kvn/test/a"});
    frame(ImVec2(-100, -100));
    frame(ImVec2(-100, -100));
    const ImGuiID only_x = tab_item_id("X##0");
    // The sweep starts at x = 440 because the X buttons stand at the right end of the receiver
    // rows.
    auto places = locate({only_x}, 40.0f, 140.0f, 440.0f);
    ASSERT_TRUE(places.contains(only_x));
    click(places.at(only_x));
    EXPECT_EQ(cells[0]->receivers.size(), 1u) << "the X of the only receiver is disabled";

    // New cells replace the one used above, and the list is taken again because the old pointer
    // belongs to a replaced cell.
    cells = selected_timelines(2, {"/kvn/test/a", "/kvn/test/b", "/kvn/test/c"});
    cells[0]->active_receiver = 2;
    frame(ImVec2(-100, -100));
    const ImGuiID last_x = tab_item_id("X##2");
    places = locate({last_x}, 40.0f, 160.0f, 440.0f);
    ASSERT_TRUE(places.contains(last_x));
    click(places.at(last_x));
    for (auto* cell : cells) {
        ASSERT_EQ(cell->receivers.size(), 2u);
        EXPECT_EQ(cell->receivers[1].address, "/kvn/test/b");
        // Compares the curve pointers, not their shapes: each cell began with curves of its own,
        // and after the removal the selected cells refer to the same ones.
        EXPECT_EQ(cell->receivers[0].curve, cells[0]->receivers[0].curve) << "the selection shares the curves";
    }
    // Index 2 would lie past the end of the two receivers left, so it has to come down to 1.
    EXPECT_EQ(cells[0]->active_receiver, 1);
}

TEST_F(PlaylistTimelinePanelTest, PlayDoesNothingAtTheEndAndStartsTheCueBefore) {
    const auto cells = selected_timelines(1, {"/kvn/test/a"});
    frame(ImVec2(-100, -100));
    frame(ImVec2(-100, -100));
    // The button's label is an icon character, so its bytes are what gets hashed.
    const ImGuiID play_id = tab_item_id("\xef\x81\x8b");
    const auto places = locate({play_id}, 20.0f, 80.0f, 2.0f, 80.0f);
    ASSERT_TRUE(places.contains(play_id));
    // Set after the button was found, so one place serves for both clicks and the position is the
    // one thing that differs between them.
    cells[0]->position_ms = cells[0]->duration_ms;
    click(places.at(play_id));
    EXPECT_FALSE(cells[0]->is_running()) << "disabled at the end";
    cells[0]->position_ms = 0;
    click(places.at(play_id));
    EXPECT_TRUE(cells[0]->is_running()) << "plays the cell's cue";
    // The play button goes through the grid's cue run: cue 0 is played and the pointer moves on to
    // 1.
    EXPECT_EQ(grid().get_cue_pointer(), 1);
}

TEST_F(PlaylistTimelinePanelTest, LoopTypeReachesOnlyTheActiveCurveAndEverySelectedCell) {
    auto cells = selected_timelines(2, {"/kvn/test/a", "/kvn/test/b"});
    cells[0]->active_receiver = 1;
    cells[0]->curve_window_open = true;
    // Several frames let the curve window appear and settle before its position and size are read.
    for (int i = 0; i < 4; ++i) frame(ImVec2(-100, -100));
    ImGuiWindow* window = open_window("###CurveEditorID");
    ASSERT_NE(window, nullptr);
    // This control belongs to the curve window and not to a tab, so its ID is seeded by that
    // window.
    const ImGuiID loop_id = window->GetID("Loop type##1081");
    const ImVec2 top_left = window->Pos;
    const ImVec2 size = window->Size;
    // Only the lowest 110 pixels of the window are swept, where the control is expected.
    const auto places =
        locate({loop_id}, top_left.y + size.y - 110.0f, top_left.y + size.y, top_left.x, top_left.x + size.x);
    ASSERT_TRUE(places.contains(loop_id));
    click(places.at(loop_id));
    ImGuiWindow* popup = open_window("##Combo_");
    ASSERT_NE(popup, nullptr);
    // The third entry, "bounce".
    const float row = ImGui::GetTextLineHeightWithSpacing();
    // Entries start below the window padding and are one row high, so the third covers rows 2 to 3
    // and a factor of 2.5 hits its middle.
    click(ImVec2(popup->Pos.x + 20.0f, popup->Pos.y + ImGui::GetStyle().WindowPadding.y + row * 2.5f));
    EXPECT_EQ(cells[0]->receivers[1].curve->get_loop_mode(), kvn_splinecontrol::loop_pingpong);
    // The inactive curve in the same cell keeps its hold mode, which shows that the choice went to
    // receiver 1 alone.
    EXPECT_EQ(cells[0]->receivers[0].curve->get_loop_mode(), kvn_splinecontrol::loop_hold);
    // The zero-based index of the chosen entry, stored in both cells although just one was drawn.
    for (auto* cell : cells) EXPECT_EQ(cell->curve_type, 2u);
}

TEST_F(PlaylistTimelinePanelTest, ADroppedWidgetReplacesARowOrIsAppendedToEverySelectedCell) {
    plain_fader& dropped = fader("/kvn/test/dropped");
    // Set before the drop and unlike 0 or 1, so the value found in the new curve can be traced to
    // this widget.
    dropped.set_default_value(0.25f);
    source = &dropped;
    auto cells = selected_timelines(2, {"/kvn/test/a", "/kvn/test/b"});
    frame(ImVec2(-100, -100));
    frame(ImVec2(-100, -100));
    const ImGuiID new_field = tab_item_id("##default_timeline_receiver");
    // The addresses name nothing: the first row's field shows the ban icon.
    const ImGuiID first_row = tab_item_id("\xef\x81\x9e##0");
    // Both places are found before anything is dropped. The appended receiver goes to the end of
    // the list, so the place of the first row can still be used for the second drop.
    const auto places = locate({new_field, first_row}, 40.0f, 160.0f, 2.0f, 300.0f);
    ASSERT_TRUE(places.contains(new_field));
    ASSERT_TRUE(places.contains(first_row));

    drop_source_at(places.at(new_field));
    for (auto* cell : cells) {
        ASSERT_EQ(cell->receivers.size(), 3u);
        EXPECT_EQ(cell->receivers[2].address, "/kvn/test/dropped");
        // Sampled in the middle, where a ramp between two other values would be unlikely to give
        // the default.
        EXPECT_FLOAT_EQ(cell->receivers[2].curve->evaluate_y(0.5), 0.25f) << "flat at the default value";
    }
    const ImVec2 row_place = places.at(first_row);
    drop_source_at(row_place);
    EXPECT_EQ(cells[0]->receivers[0].address, "/kvn/test/dropped");
    EXPECT_EQ(cells[1]->receivers[0].address, "/kvn/test/a") << "a drop from inside ImGui is this cell's only";
}

TEST_F(PlaylistTimelinePanelTest, TheStopDurationReachesTheSelectedTimelineStopCellsOnly) {
    std::vector<kvn_playlistitem*> cells;
    for (const auto& [cue, code] :
         std::vector<std::pair<std::uint32_t, std::int32_t>>{{0, kvn_playlistitem_timeline_stop::type_code},
                                                             {1, kvn_playlistitem_timeline_stop::type_code},
                                                             {2, kvn_playlistitem_send_midi::type_code}}) {
        // The grid owns the cells; the raw pointers stay good here because none of the three cues
        // is filled again.
        cells.push_back(grid().set_new_item(kvn_pack_position(0, cue), code).target());
    }
    grid().select_position(kvn_pack_position(0, 0));
    grid().toggle_selection(grid().get_item(kvn_pack_position(0, 1)));
    grid().toggle_selection(grid().get_item(kvn_pack_position(0, 2)));
    drawn = cells[0];
    frame(ImVec2(-100, -100));
    frame(ImVec2(-100, -100));
    const ImGuiID field = tab_item_id("ms##65");
    const auto places = locate({field}, 20.0f, 80.0f);
    ASSERT_TRUE(places.contains(field));
    // Closes whatever the setup left pending, so the count taken next does not mix it with the
    // drag.
    history.commit_pending();
    const std::size_t steps = history.undo_stack.size();
    const ImVec2 at = places.at(field);
    frame(at);
    frame(at, true);
    // Five moves of 2 pixels with the button held change the value in several frames, which gives
    // the undo history a chance to split the gesture wrongly.
    for (int step = 1; step <= 5; ++step) frame(ImVec2(at.x + 2.0f * static_cast<float>(step), at.y), true);
    frame(ImVec2(at.x + 10.0f, at.y));
    frame(ImVec2(at.x + 10.0f, at.y));
    const std::int32_t dragged = dynamic_cast<kvn_playlistitem_timeline_stop&>(*cells[0]).stop_duration_ms;
    EXPECT_GT(dragged, 0);
    EXPECT_LE(dragged, 60000);
    // Compared with the value actually reached, as the exact amount per pixel is not what is being
    // tested.
    EXPECT_EQ(dynamic_cast<kvn_playlistitem_timeline_stop&>(*cells[1]).stop_duration_ms, dragged);
    const auto& midi = dynamic_cast<kvn_playlistitem_send_midi&>(*cells[2]);
    EXPECT_EQ(midi.midi_channel + midi.controller_number + midi.control_value, 0) << "another kind is left alone";
    history.commit_pending();
    // Pending edits must be committed before counting. The drag spans several frames and two cells
    // and still has to add one step.
    EXPECT_EQ(history.undo_stack.size(), steps + 1) << "one step for the gesture";
}

}  // namespace
}  // namespace kvn_playlist_test
