// The Tracks panel's grid (a pure function) and its cells under headless
// ImGui frames, and the Layers panel with real tracks and layers: the empty
// form without an active track, the slot list (order, click, drag, a clip
// dropped on a free row, the delete pop-up) and the footer's text.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <wx/filename.h>

#include "clips/kvn_clip_fixture.h"
#include "clips/layers/kvn_layer_preload.h"
#include "clips/layers/kvn_layermanager_fixture.h"
#include "clips/tracks/kvn_tracks_grid.h"
#include "foundation/gldraw/kvn_texture_pool.h"
#include "imgui/docking/kvn_imgui_sizer.h"
#include "imgui/docking/kvn_layout_memory.h"
#include "imgui/kvn_imgui_test_context.h"
#include "support/kvn_scoped_install.h"
#include "widgets/kvn_imgui_test_frame.h"
#include "widgets/kvn_widget_payload.h"
#include "widgets/skin/kvn_skin_atlas.h"

namespace {

using namespace kvn_layermanager_test;

// ---- the grid --------------------------------------------------------------

TEST(TracksGrid, PicksTheColumnsThatMakeTheLargestTilesAndCentresThem) {
    // The expected tile is the smaller of two limits, room width / columns and room height / (rows
    // x shape), for the column count where that comes out largest. For five tracks, three columns
    // give min(800 / 3, 300 / (2 x 0.60625)) = 247.4, while five columns in one row give only 160
    // and two columns in three rows about 165.
    struct grid_case {
        const char* name;
        int tracks;
        int columns;
        int rows;
        float tile;
    };
    // 1920 x 1080 output in 800 x 300 without padding or spacing:
    // shape 0.5625 + 0.04375 = 0.60625.
    const float r = 0.60625f;
    for (const grid_case& c :
         {grid_case{"two side by side", 2, 2, 1, 400.0f}, grid_case{"one fills the height", 1, 1, 1, 300.0f / r},
          grid_case{"three in a row", 3, 3, 1, 800.0f / 3.0f},
          grid_case{"five in two rows of three", 5, 3, 2, 300.0f / (2.0f * r)}}) {
        SCOPED_TRACE(c.name);
        const kvn_tracks_grid g =
            kvn_tracks_grid::compute(c.tracks, 1920.0f, 1080.0f, ImVec2(800.0f, 300.0f), ImVec2(0, 0), ImVec2(0, 0));
        EXPECT_FLOAT_EQ(g.shape, r);
        EXPECT_EQ(g.columns, c.columns);
        EXPECT_EQ(g.rows, c.rows);
        EXPECT_NEAR(g.tile, c.tile, 1e-3f);
        EXPECT_NEAR(g.size.x, static_cast<float>(c.columns) * c.tile, 1e-3f);
        EXPECT_NEAR(g.size.y, static_cast<float>(c.rows) * c.tile * r, 1e-3f);
        EXPECT_NEAR(g.offset.x, (800.0f - g.size.x) / 2.0f, 1e-3f) << "centred";
        EXPECT_NEAR(g.offset.y, (300.0f - g.size.y) / 2.0f, 1e-3f);
    }
    // Worked out by hand: two tiles of 400 fill the width of 800, their height is 400 x 0.60625 =
    // 242.5, and half of the remaining 57.5 is the offset of 28.75.
    const kvn_tracks_grid two =
        kvn_tracks_grid::compute(2, 1920.0f, 1080.0f, ImVec2(800.0f, 300.0f), ImVec2(0, 0), ImVec2(0, 0));
    EXPECT_FLOAT_EQ(two.size.x, 800.0f);
    EXPECT_FLOAT_EQ(two.size.y, 242.5f);
    EXPECT_FLOAT_EQ(two.offset.y, 28.75f);
}

TEST(TracksGrid, PaddingAndSpacingEnterTheRegionAndTheShape) {
    // 816 x 316 with padding 8: the same 800 x 300, shifted by the padding;
    // spacing 4 adds 0.024 to the shape.
    const kvn_tracks_grid g =
        kvn_tracks_grid::compute(2, 1920.0f, 1080.0f, ImVec2(816.0f, 316.0f), ImVec2(8, 8), ImVec2(4, 4));
    // The shape grows to 0.63025, so two tiles of 400 are 252.1 high and still fit into 300. They
    // fill the width, which leaves only the padding of 8 as the x offset; vertically the centring
    // gap comes on top of the padding.
    EXPECT_FLOAT_EQ(g.shape, 0.60625f + 0.024f);
    EXPECT_EQ(g.columns, 2);
    EXPECT_FLOAT_EQ(g.offset.x, 8.0f);
    EXPECT_FLOAT_EQ(g.offset.y, (300.0f - g.size.y) / 2 + 8.0f);
}

TEST(TracksGrid, NoRoomNoTracksOrNoOutputGivesNoTiles) {
    // The padding of 8 on both sides uses up a width of 16 completely, so that case has no room at
    // all rather than a little. An output width of 0 would turn a height / width ratio into a
    // division by zero, which is why the results are also checked for NaN.
    struct room_case {
        const char* name;
        int tracks;
        float render_w, render_h;
        ImVec2 room;
    };
    for (const room_case& c : {room_case{"no tracks", 0, 1920, 1080, ImVec2(800, 300)},
                               room_case{"no width", 2, 1920, 1080, ImVec2(16, 300)},
                               room_case{"negative height", 2, 1920, 1080, ImVec2(800, -5)},
                               room_case{"output without height", 2, 1920, 0, ImVec2(800, 300)},
                               room_case{"output without width", 2, 0, 1080, ImVec2(800, 300)}}) {
        SCOPED_TRACE(c.name);
        const kvn_tracks_grid g =
            kvn_tracks_grid::compute(c.tracks, c.render_w, c.render_h, c.room, ImVec2(8, 8), ImVec2(4, 4));
        EXPECT_FALSE(g.has_room());
        EXPECT_EQ(g.columns, 0);
        EXPECT_EQ(g.size.x, 0.0f);
        EXPECT_EQ(g.size.y, 0.0f);
        EXPECT_FALSE(std::isnan(g.offset.x) || std::isnan(g.offset.y) || std::isnan(g.shape));
    }
}

// ---- the panels --------------------------------------------------------------

// Headless ImGui frames with both mouse buttons over a display of the
// given size, the content drawn inside one full window, noting whether the
// content left ImGui's window stack as it found it.
class panels_frames : public kvn_test::imgui_test_context {
public:
    using imgui_test_context::imgui_test_context;

    // Both stack sizes are read inside the surrounding window, right before and right after draw,
    // so a Begin without its End in the content shows as a difference. They describe the latest
    // frame only.
    template <class Draw>
    void frame(ImVec2 pointer, bool left, bool right, Draw draw) {
        frame_with_buttons(pointer, left, right, [&] {
            stack_before_ = GImGui->CurrentWindowStack.Size;
            draw();
            stack_after_ = GImGui->CurrentWindowStack.Size;
        });
    }
    bool stack_balanced() const { return stack_before_ == stack_after_; }

private:
    int stack_before_ = 0;
    int stack_after_ = 0;
};

class TracksPanel : public layermanager_test {
protected:
    void SetUp() override {
        layermanager_test::SetUp();
        services.size = {1920, 1080};
    }
};

TEST_F(TracksPanel, TheCellsSitSideBySideAndTheOneUnderThePointerIsActive) {
    // The default output size of the services; two cells side by side.
    panels_frames imgui(816.0f, 316.0f);
    // The right cell is visited first, so the second pass has to switch the active track back to
    // 0. Several frames run per position because ImGui finds the hovered window among the windows
    // of the frame before. With 8 pixels of padding the 800 free ones split at 8 + 400 = 408.
    for (const float x : {600.0f, 200.0f}) {
        for (int i = 0; i < 3; ++i) imgui.frame(ImVec2(x, 150.0f), false, false, [&] { tracks->draw_tracks_grid(); });
        EXPECT_TRUE(imgui.stack_balanced());
        EXPECT_EQ(tracks->active_track_index(), x > 408.0f ? 1 : 0) << "pointer at x " << x;
    }
}

// Both panels as tabs of one panel group, the first one added shown.
TEST_F(TracksPanel, OnlyAShownTabsCellsTakeThePointer) {
    struct tab_case {
        const char* name;
        bool tracks_first;
        int active;
    };
    for (const tab_case& c : {tab_case{"Tracks shown", true, 1}, tab_case{"Layers shown", false, 0}}) {
        SCOPED_TRACE(c.name);
        kvn_test::imgui_context imgui(1280.0f, 800.0f);
        imgui.build_fonts();
        kvn_layout_memory memory;
        kvn_imgui_sizer group(std::string("tracks_panel_group_") + (c.tracks_first ? "t" : "l"), memory);
        t_kvn_imgui_sizer_member_base* first =
            c.tracks_first ? static_cast<t_kvn_imgui_sizer_member_base*>(tracks.get()) : layers.get();
        t_kvn_imgui_sizer_member_base* second =
            c.tracks_first ? static_cast<t_kvn_imgui_sizer_member_base*>(layers.get()) : tracks.get();
        group.add_member(*first, -1, 0.5f, true);
        group.add_member(*second, -1, 0.5f, true);
        // Starting from track 0, an active index of 1 can only come from the pointer over the
        // second cell; with Layers shown it has to stay 0.
        tracks->select_track(0);
        // The pointer over the right half: track 2's cell of two side by side.
        ImGui::GetIO().MousePos = ImVec2(960.0f, 400.0f);
        for (int i = 0; i < 4; ++i) {
            ImGui::NewFrame();
            group.build_dock_space(ImVec2(0.0f, 0.0f), ImVec2(1280.0f, 800.0f), 0);
            // Both panels are drawn in each frame whichever tab is shown, so the hidden Tracks
            // panel itself has to leave the pointer alone.
            layers->draw();
            tracks->draw();
            ImGui::Render();
        }
        EXPECT_EQ(tracks->active_track_index(), c.active);
        // The group ends with this pass of the loop while the panels live on in the fixture, so
        // their sizer pointers are cleared here and must not be used for this group again.
        for (t_kvn_imgui_sizer_member_base* member : {first, second}) member->sizer = nullptr;
    }
}

TEST_F(TracksPanel, WithoutRoomNoCellIsDrawn) {
    panels_frames imgui(20.0f, 20.0f);
    // Track 1 is chosen beforehand so that a hover wrongly counted for the first cell would show
    // as a change.
    tracks->select_track(1);
    for (int i = 0; i < 3; ++i) imgui.frame(ImVec2(10.0f, 10.0f), false, false, [&] { tracks->draw_tracks_grid(); });
    EXPECT_TRUE(imgui.stack_balanced());
    EXPECT_EQ(tracks->active_track_index(), 1) << "no cell to hover";
}

// Plain GL textures in place of the media cache's pool (the skin picture's).
class panels_texture_pool : public kvn_texture_pool_service {
public:
    // Needs a current GL context. The storage is allocated without pixels, so its content is
    // undefined until something is uploaded, and the binding goes back to 0 so that later texture
    // calls do not hit this one by accident. The two unnamed parameters are ignored.
    GLuint acquire(int width, int height, int, int, GLenum internal_format) override {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal_format), width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        return texture;
    }
    void release(GLuint texture) override { glDeleteTextures(1, &texture); }
};

// The list drawn alone in a window 200 wide: rows 184 wide, 119.6 high and
// 2 apart, the eight of them aligned to the bottom of the 984 free pixels.
class LayersPanel : public layermanager_test {
protected:
    void SetUp() override {
        layermanager_test::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so the failure has to be
        // asked for here before anything builds on it.
        if (HasFatalFailure()) return;
        // The rows' chain toggles are skinned: the program's skin picture.
        kvn_test::scoped_cwd program(KVN_TEST_PROGRAM_FOLDER);
        // The pool has to be registered before the atlas is made, since the atlas takes its
        // texture from it, and the atlas has to be loaded before it is installed for the widgets.
        // The changed working folder lasts only until SetUp returns.
        pool_registration.emplace(pool);
        atlas = std::make_unique<kvn_skin_atlas>();
        ASSERT_TRUE(atlas->loaded);
        atlas_installed.emplace(*atlas);
    }
    // The atlas is uninstalled before it is destroyed. The pool registration goes last, so the
    // pool is still there for textures given back by the atlas or during the base TearDown.
    void TearDown() override {
        atlas_installed.reset();
        atlas.reset();
        layermanager_test::TearDown();
        pool_registration.reset();
    }
    // A row is 184 x 0.65 = 119.6 high, plus the gap of 2: 121.6 from one row to the next.
    static constexpr float row_pitch = 184.0f * 0.65f + 2.0f;
    // The first 8 is the window padding, the bracket the empty space above the eight rows, 984 -
    // 972.8 = 11.2, and 60 about half a row. Row 0 thus has its centre at 79.2 and row 7 at 930.4.
    // Row r shows slot 7 - r.
    static float row_centre(int row) { return 8.0f + (984.0f - 8.0f * row_pitch) + row_pitch * row + 60.0f; }

    // Draws the list and then, over the padding at the top, a button 8 pixels high that serves as
    // a drag source. The first row starts at 19.2, so a press at y = 4 hits the button and no row.
    // While dragged is empty the button offers nothing.
    void list_frame(float y, bool left, bool right = false) {
        imgui.frame(ImVec2(100.0f, y), left, right, [&] {
            layers->draw_layer_list();
            ImGui::SetCursorScreenPos(ImVec2(0.0f, 0.0f));
            ImGui::Button("source", ImVec2(200.0f, 8.0f));
            // BeginDragDropSource refers to the item submitted last, so nothing may come between
            // the button and this call.
            if (dragged && ImGui::BeginDragDropSource()) {
                set_widget_payload(dragged.target());
                ImGui::EndDragDropSource();
            }
        });
    }
    void click_row(int row, bool right = false) {
        // Hover, press and release take a frame each, because ImGui sees a click only as a change
        // of the button state from one frame to the next.
        list_frame(row_centre(row), false);
        list_frame(row_centre(row), !right, right);
        list_frame(row_centre(row), false);
    }
    // Presses at from_y, drags past the threshold, holds over to_y and lets go.
    void drag(float from_y, float to_y) {
        list_frame(from_y, false);
        list_frame(from_y, true);
        // Ten pixels are more than ImGui's default drag threshold of 6. The pointer then rests on
        // the target for a few frames with the button down, since ImGui delivers a payload only to
        // a target that already accepted it in the frame before the release.
        list_frame(from_y + 10.0f, true);
        for (int i = 0; i < 3; ++i) list_frame(to_y, true);
        list_frame(to_y, false);
        list_frame(to_y, false);
    }

    panels_frames imgui{200.0f, 1000.0f};
    kvn_wptr<kvn_widget> dragged;
    panels_texture_pool pool;
    // Optional, so that SetUp and TearDown decide when the registration begins and ends. It is
    // declared after the pool and so is destroyed before it in any case.
    std::optional<kvn_texture_pool_registration> pool_registration;
    std::unique_ptr<kvn_skin_atlas> atlas;
    std::optional<kvn_scoped_install<kvn_skin_atlas>> atlas_installed;
};

TEST_F(LayersPanel, WithoutAnActiveTrackTheEmptyFormIsDrawn) {
    // The layer manager was made with the track manager, so it goes first and comes back second.
    // The track count of 0 has to be set before the new track manager is made, which then has no
    // active track.
    layers.reset();
    tracks.reset();
    (*cfg)->set(kvn_settings::windows_misc_track_count, 0);
    tracks = std::make_unique<kvn_trackmanager>(services);
    layers = std::make_unique<kvn_layermanager>(services, *tracks);
    ASSERT_FALSE(tracks->get_active_track());
    panels_frames frames(800.0f, 400.0f);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NO_THROW(frames.frame(ImVec2(100.0f, 100.0f), false, false, [&] { layers->draw_panel(); }));
        EXPECT_TRUE(frames.stack_balanced());
    }
    EXPECT_TRUE(layers->info_text().empty());
}

TEST_F(LayersPanel, TheListShowsTheHighestSlotOnTopAndAClickSelects) {
    fill(0);
    // Slot 3 is selected first so that each click below has to change the selection. Row 5 stands
    // for slot 7 - 5 = 2.
    tracks->select_layer(3);
    list_frame(0.0f, false);
    click_row(0);
    EXPECT_EQ(track(0).get_selected_layer_index(), 7) << "the top row is slot 7";
    click_row(7);
    EXPECT_EQ(track(0).get_selected_layer_index(), 0) << "the bottom row is slot 0";
    click_row(5);
    EXPECT_EQ(track(0).get_selected_layer_index(), 2);
}

TEST_F(LayersPanel, DraggingTheTopRowOntoTheBottomRowMovesSlotSevenToZero) {
    fill(0);
    // The two layers are remembered before the drag, because the test follows the same layers to
    // their new slots. The selection ends on slot 0, where the dragged layer lands.
    const kvn_wptr<kvn_layer> top = track(0).get_layer(7);
    const kvn_wptr<kvn_layer> bottom = track(0).get_layer(0);
    list_frame(0.0f, false);
    drag(row_centre(0), row_centre(7));
    EXPECT_EQ(track(0).get_layer(0), top);
    EXPECT_EQ(track(0).get_layer(1), bottom) << "the others move up one slot";
    EXPECT_EQ(track(0).get_selected_layer_index(), 0);
}

TEST_F(LayersPanel, AClipDroppedOnAFreeRowBecomesALayerThatFadesIn) {
    (*cfg)->set(kvn_settings::windows_misc_layer_default_fadein, 1000);
    place(0);
    const kvn_wptr<kvn_clip> clip = make_clip();
    dragged = clip;
    list_frame(0.0f, false);
    // y = 4 lies on the source button, and row 7 - 4 = 3, centred at 444, stands for the free slot
    // 4.
    drag(4.0f, row_centre(7 - 4));
    const kvn_wptr<kvn_layer> layer = track(0).get_layer(4);
    ASSERT_TRUE(layer) << "slot 4 took the clip";
    EXPECT_EQ(layer->get_clip(), clip);
    EXPECT_TRUE(layer->Opacity.get_value_fade().is_running()) << "the default fade-in";
    EXPECT_LT(layer->get_opacity(), 0.5);

    {
        SCOPED_TRACE("anything but a clip is refused");
        // The drag takes the same way as the clip's, to another free row, so only the kind of the
        // widget can be what keeps slot 5 empty.
        dragged = make_widget(kvn_widget_kind::button).self();
        drag(4.0f, row_centre(7 - 5));
        EXPECT_FALSE(track(0).get_layer(5));
    }
}

// A preload clip that records where it is played.
class panels_fake_preload : public kvn_clip, public kvn_layer_preload {
public:
    explicit panels_fake_preload(kvn_clip_services& services) : kvn_clip(services) {}
    int get_type_id() const override { return kvn_widget_kind::preload_clip; }
    bool is_activated() const override { return false; }
    double get_layer_opacity() const override { return 1.0; }
    void set_layer_opacity(double) override {}
    void take_layer_settings(const kvn_layer&) override {}
    void take_clip_settings(kvn_clip&) override {}
    // Only notes the target and hands back an empty pointer, so no layer comes into being. A layer
    // found in the slot afterwards would have been placed by the row itself.
    kvn_wptr<kvn_layer> play_onto(int track_number, int layer_number) override {
        plays.emplace_back(track_number, layer_number);
        return {};
    }
    std::vector<std::pair<int, int>> plays;
};

TEST_F(LayersPanel, APreloadDroppedOnAFreeRowPlaysOntoTheActiveTrackIntoThatSlot) {
    tracks->select_track(1);
    panels_fake_preload preload(clip_services);
    dragged = kvn_wptr<kvn_widget>(&preload);
    list_frame(0.0f, false);
    drag(4.0f, row_centre(7 - 4));
    ASSERT_EQ(preload.plays.size(), 1u);
    EXPECT_EQ(preload.plays[0], std::make_pair(2, 5)) << "1-based: the second track, slot 4's layer";
    EXPECT_FALSE(track(1).get_layer(4)) << "the preload places its own copy; the row places nothing";
    // The preload is a local of this test while dragged belongs to the fixture, so the pointer is
    // emptied before the preload is destroyed.
    dragged = {};
}

TEST_F(LayersPanel, ARightClickOffersDeleteLayerWhichRemovesIt) {
    (*cfg)->set(kvn_settings::windows_misc_layer_default_fadein, 0);
    place(6);
    list_frame(0.0f, false);
    // Row 1 shows slot 7 - 1 = 6, the slot filled above.
    click_row(1, true);
    ImGuiContext& g = *GImGui;
    ASSERT_EQ(g.OpenPopupStack.Size, 1) << "the pop-up is open";
    // ImGui fills in this pointer when the pop-up is begun, not when it is opened, so null would
    // mean that it was opened but not drawn.
    ImGuiWindow* popup = g.OpenPopupStack[0].Window;
    ASSERT_NE(popup, nullptr);
    // The button is the pop-up's first item.
    const ImVec2 on_button(popup->Pos.x + popup->WindowPadding.x + 5.0f, popup->Pos.y + popup->WindowPadding.y + 5.0f);
    // The pop-up is hidden in the frame it opens in: hovering takes two.
    for (int i = 0; i < 2; ++i) imgui.frame(on_button, false, false, [&] { layers->draw_layer_list(); });
    // The id is hashed from the label within the pop-up's window, the part after ## included, so
    // another label or suffix fails here. The streamed text tells a pointer beside the button from
    // a pop-up that has closed.
    EXPECT_EQ(g.HoveredId, popup->GetID("Delete layer##551"))
        << popup->Pos.x << "," << popup->Pos.y << " " << popup->Size.x << "x" << popup->Size.y << " open "
        << g.OpenPopupStack.Size << " hovered window " << (g.HoveredWindow ? g.HoveredWindow->Name : "none");
    // An ImGui button fires on release by default, so the press and the release need a frame each.
    imgui.frame(on_button, true, false, [&] { layers->draw_layer_list(); });
    imgui.frame(on_button, false, false, [&] { layers->draw_layer_list(); });
    EXPECT_FALSE(track(0).get_layer(6)) << "released from its track";
}

TEST_F(LayersPanel, TheFooterNamesTrackLayerAndMediaAndIsShortenedToThePanel) {
    kvn_test::clip_fake_media media(100, 40.0f);
    media.set_filename(wxFileName("intro"));
    tracks->select_track(1);
    const kvn_wptr<kvn_clip> clip = make_clip();
    clip->set_media(&media, true);
    // Indices count from 0 and the text from 1: track 1 and slot 3 read as Track 2 and Layer 4.
    tracks->place_clip(clip, 1, 3);
    tracks->select_layer(3);
    EXPECT_EQ(layers->info_text(), "Track 2 : Layer 4 : intro");

    // Too long for the footer of a panel 200 wide: shortened to what fits,
    // the whole text the tooltip of the shortened one.
    std::string logged;
    ImVec2 low, high;
    const auto footer = [&](ImVec2 pointer) {
        imgui.frame(pointer, false, false, [&] {
            // The log receives the text as it is drawn, that is after shortening. It has to be
            // copied before LogFinish, which empties the buffer.
            ImGui::LogToBuffer();
            layers->draw_info_text();
            logged = GImGui->LogBuffer.c_str();
            ImGui::LogFinish();
            // The footer's window is found by a part of its name; its position tells the later
            // frames where to point.
            for (ImGuiWindow* window : GImGui->Windows)
                if (std::string(window->Name).find("infotext") != std::string::npos)
                    low = window->Pos, high = window->Pos + window->Size;
        });
    };
    // Well outside the display, so that nothing is hovered while the shortened text is captured.
    footer(ImVec2(-100.0f, -100.0f));
    EXPECT_NE(logged.find("Track 2 : L"), std::string::npos) << logged;
    EXPECT_NE(logged.find("..."), std::string::npos) << logged;
    EXPECT_EQ(logged.find("intro"), std::string::npos) << logged;
    const ImVec2 on_text(low.x + 10.0f, low.y + ImGui::GetTextLineHeight() / 2.0f);
    for (int i = 0; i < 3; ++i) footer(on_text);
    bool tooltip = false;
    // ImGui keeps windows in this list after their last use, so a tooltip counts only if it is
    // Active, meaning submitted in the latest frame.
    for (ImGuiWindow* window : GImGui->Windows)
        tooltip = tooltip || ((window->Flags & ImGuiWindowFlags_Tooltip) && window->Active);
    EXPECT_TRUE(tooltip) << "pointing at the shortened footer shows the whole";

    tracks->place_clip(make_clip(), 1, 5);
    tracks->select_layer(5);
    EXPECT_EQ(layers->info_text(), "Track 2 : Layer 6") << "no media, no name";
    // The fake media is a local of this test, so the clip has to let go of it before it is
    // destroyed.
    clip->set_media(nullptr, true);
}

}  // namespace
