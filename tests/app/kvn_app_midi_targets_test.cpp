// MIDI time code in the application: the MIDI receiver's time code (as it
// arrives over MIDI or as "/kvn/midi") reaches the playlist while the
// playlist is attached, and nothing once it is taken back.
#include <gtest/gtest.h>

#include "app/composition/kvn_app_midi_targets.h"
#include "io/kvn_midi_timecode.h"
#include "playlist/kvn_playlist_fixture.h"
#include "startup/kvn_startup_flag.h"

namespace {

class AppMidiTargets : public kvn_playlist_test::playlist_fixture {
protected:
    void SetUp() override {
        playlist_fixture::SetUp();
        was_starting_up = is_starting_up();
        end_startup();
    }
    void TearDown() override {
        if (was_starting_up) restart_startup();
        playlist_fixture::TearDown();
    }
    bool was_starting_up = false;
};

TEST_F(AppMidiTargets, TimeCodeReachesTheAttachedPlaylistOnly) {
    kvn_app_midi_targets targets;
    kvn_midi_timecode timecode(targets, {false, true});
    // 00:00:10:00 at 25 frames a second, as "/kvn/midi" carries it.
    const auto send_ten_seconds = [&] { timecode.timecode_from_osc(0, 10 << 8, 0, 2 << 24); };
    send_ten_seconds();
    EXPECT_EQ(playlist->get_incoming_timecode(), "XX:XX:XX:XX") << "no playlist attached yet";

    targets.attach_playlist(playlist.get());
    send_ten_seconds();
    EXPECT_EQ(playlist->get_incoming_timecode(), "00:00:10:00");

    grid().resize(1, 3);
    grid().set_cue_pointer(2);
    timecode.full_frame({1, 1, 0x20, 0, 5, 0});  // a locate to 00:00:05:00
    EXPECT_EQ(playlist->get_incoming_timecode(), "XX:XX:XX:XX");
    playlist->update();
    EXPECT_EQ(grid().get_cue_pointer(), 0) << "the locate sends the playlist to its start";

    targets.attach_playlist(nullptr);
    send_ten_seconds();
    EXPECT_EQ(playlist->get_incoming_timecode(), "XX:XX:XX:XX");
}

}  // namespace
