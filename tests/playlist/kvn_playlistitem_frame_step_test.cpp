// The Frame Step cell on a driven engine clock with real clips (100 frames
// of 40 ms) started by Clip Trigger cells: steps forward and back, at once
// and gliding, only the own column's clips, the transition name set on
// them, and a file's values brought into range where they are used.
#include <string>
#include <vector>

#include "kvn_playlist_cue_cells_fixture.h"
#include "playlist/cells/kvn_playlistitem_frame_step.h"
#include "widgets/kvn_value_fade.h"

namespace kvn_playlist_test {
namespace {

// Steps clips that running triggers hold at a known frame and reads the result as a position from
// 0 to 1. A test sizes the grid, starts clips with clip_at_frame, places the cell with step and
// calls action(). position() then updates the clip's slider at the current clock, so a glide is
// followed by moving the clock between two readings.
class PlaylistFrameStepTest : public cue_cells_fixture {
protected:
    // A running trigger whose clip shows the frame.
    kvn_clip& clip_at_frame(std::uint32_t column, std::uint32_t cue, int frame) {
        kvn_layer& layer = make_layer();
        running_trigger(column, cue, layer);
        kvn_clip& clip = *layer.get_clip();
        // A clip has 100 frames, so frame 10 is position 0.10 and a step of one frame moves it by
        // 0.01.
        clip.seek(frame / 100.0);
        return clip;
    }
    kvn_playlistitem_frame_step& step(std::int32_t frames, std::int32_t duration, std::uint32_t column = 0) {
        // Cue 3 is the last row of the four-cue grids used here and keeps the cell clear of the
        // triggers at cues 0 and 1.
        auto& cell = cell_at<kvn_playlistitem_frame_step>(column, 3, kvn_playlistitem_frame_step::type_code);
        cell.Frames = frames;
        cell.Duration = duration;
        return cell;
    }
    static double position(kvn_clip& clip) {
        // The slider has to be updated before it is read, or the value would not yet show the step
        // or the glide at the present time.
        clip.position_slider().update();
        return clip.position_slider().get_value();
    }
};

TEST_F(PlaylistFrameStepTest, OneFrameForwardOrBackAtOnceAndAGlideOverASecond) {
    grid().resize(2, 4);
    kvn_clip& clip = clip_at_frame(0, 0, 10);
    ASSERT_NEAR(clip.get_current_frame(), 10.0f, 1e-4f);
    step(1, 0).action();
    EXPECT_NEAR(position(clip), 0.11, 1e-6);

    // Seeking back gives every step the same start: -1 frame from 0.10 must give 0.09, not 0.10
    // again.
    clip.seek(0.10);
    step(-1, 0).action();
    EXPECT_NEAR(position(clip), 0.09, 1e-6);

    clip.seek(0.10);
    step(10, 1000).action();
    // Ten frames are 0.1 of the clip, spread over 1000 ms. The moves of the clock add up to 250,
    // 750 and 1000 ms, which gives 0.10 + 0.025, 0.10 + 0.075 and 0.10 + 0.1.
    set_now(services.now + 250);
    EXPECT_NEAR(position(clip), 0.125, 1e-6);
    set_now(services.now + 500);
    EXPECT_NEAR(position(clip), 0.175, 1e-6);
    set_now(services.now + 250);
    EXPECT_NEAR(position(clip), 0.2, 1e-6);
}

TEST_F(PlaylistFrameStepTest, TheColumnsTriggersAreSteppedAndGetTheTransition) {
    grid().resize(2, 4);
    kvn_clip& first = clip_at_frame(0, 0, 10);
    kvn_clip& second = clip_at_frame(0, 1, 20);
    kvn_clip& beside = clip_at_frame(1, 0, 30);
    kvn_playlistitem_frame_step& cell = step(2, 0);
    EXPECT_EQ(cell.Transition, "transition_fade") << "the default setting";
    cell.Transition = "transition_wipe";
    cell.action();
    EXPECT_NEAR(position(first), 0.12, 1e-6);
    EXPECT_NEAR(position(second), 0.22, 1e-6);
    EXPECT_NEAR(position(beside), 0.30, 1e-6);
    EXPECT_EQ(first.get_shader_override(), "transition_wipe");
    EXPECT_EQ(second.get_shader_override(), "transition_wipe");
    EXPECT_TRUE(beside.get_shader_override().empty());

    // A later choice reaches the clips at the next step only.
    cell.Transition = "transition_fade";
    EXPECT_EQ(first.get_shader_override(), "transition_wipe");
    // The name is handed to the clip by action(), so changing the cell's field alone leaves the
    // earlier name on it.
    cell.action();
    EXPECT_EQ(first.get_shader_override(), "transition_fade");
}

TEST_F(PlaylistFrameStepTest, AFilesValuesAreBroughtIntoRangeWhereTheyAreUsed) {
    // The setting has to be written before the cell is made, because a new cell takes its
    // Transition from it.
    cfg->set_string("/windows/misc/playlistgrid", "frame_step_default_fx", "transition_slide");
    grid().resize(1, 4);
    kvn_clip& clip = clip_at_frame(0, 0, 10);
    kvn_playlistitem_frame_step& cell = step(5000, -200);
    EXPECT_EQ(cell.Transition, "transition_slide");
    // Frames are limited to 1000 in either direction and a duration below 0 counts as 0, so 5000
    // gives 1000, -5000 gives -1000 and -200 gives 0.
    EXPECT_EQ(cell.used_frames(), 1000);
    EXPECT_EQ(cell.used_duration(), 0);
    cell.Frames = -5000;
    EXPECT_EQ(cell.used_frames(), -1000);
    cell.Frames = 3;
    cell.action();
    EXPECT_NEAR(position(clip), 0.13, 1e-6) << "a negative duration steps at once";
    EXPECT_EQ(cell.Duration, -200) << "the stored value stays as read";
}

TEST_F(PlaylistFrameStepTest, TheTransitionIsFoundByItsExactName) {
    wxArrayString names;
    names.Add("transition_fade");
    names.Add("transition_wipe");
    EXPECT_EQ(kvn_playlistitem_frame_step::transition_index(names, "transition_wipe"), 1);
    // Upper and lower case count as different here, and a name that is not in the list gives -1
    // rather than a nearest entry.
    EXPECT_EQ(kvn_playlistitem_frame_step::transition_index(names, "Transition_Wipe"), -1);
    EXPECT_EQ(kvn_playlistitem_frame_step::transition_index(names, "transition_gone"), -1);
}

}  // namespace
}  // namespace kvn_playlist_test
