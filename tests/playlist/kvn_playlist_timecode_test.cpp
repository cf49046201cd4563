// Time code following: which texts count as a time code, which feed the
// grids, timecode cues fired through the per-frame update, a located time
// from a full-frame message, and a second thread handing in time codes
// while the GUI thread updates (run it under ThreadSanitizer too).
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "kvn_playlist_fixture.h"

namespace kvn_playlist_test {
namespace {

using PlaylistTimecodeTest = playlist_fixture;

TEST(PlaylistTimecodeText, ATimeCodeAnywhereInTheTextIsValid) {
    struct validity_case {
        const char* text;
        bool valid;
    };
    // Hours may go up to 99, but minutes and seconds stop at 59 and frames at 39. Each field needs
    // two digits and colons between them, so 0:00:10:00 fails. Text around the code does not
    // matter, even a letter directly before it.
    for (const validity_case& c : std::vector<validity_case>{{"00:00:10:00", true},
                                                             {"23:59:59:29", true},
                                                             {"99:59:59:39", true},
                                                             {"XX:XX:XX:XX", false},
                                                             {"", false},
                                                             {"00:60:00:00", false},
                                                             {"00:00:60:00", false},
                                                             {"00:00:00:40", false},
                                                             {"0:00:10:00", false},
                                                             {"00-00-10-00", false},
                                                             {"code 01:02:03:04 received", true},
                                                             {"x01:02:03:04", true}}) {
        EXPECT_EQ(kvn_playlist_timecode::is_valid(c.text), c.valid) << c.text;
    }
}

TEST(PlaylistTimecodeText, OnlyAValidTimeCodeThatDoesNotRunBackwardsFeeds) {
    kvn_playlist_timecode timecode;
    EXPECT_FALSE(timecode.take_feed().fed) << "the placeholder feeds nothing";
    struct feed_case {
        const char* incoming;
        bool fed;
        const char* current;
    };
    // The rows share one object, so their order matters. A repeated code feeds again, while
    // 00:00:09:29 is earlier than the current 00:00:10:00 and is dropped without changing it. An
    // invalid text leaves the current code alone too.
    for (const feed_case& c : std::vector<feed_case>{{"no time code", false, "XX:XX:XX:XX"},
                                                     {"00:00:10:00", true, "00:00:10:00"},
                                                     {"00:00:10:00", true, "00:00:10:00"},
                                                     {"00:00:09:29", false, "00:00:10:00"},
                                                     {"XX:XX:XX:XX", false, "00:00:10:00"},
                                                     {"00:00:11:00", true, "00:00:11:00"}}) {
        timecode.set_incoming(c.incoming);
        const kvn_playlist_timecode::feed feed = timecode.take_feed();
        EXPECT_EQ(feed.fed, c.fed) << c.incoming;
        EXPECT_EQ(feed.current, c.current) << c.incoming;
        // The start stays at the placeholder until a reset names a located time.
        EXPECT_EQ(feed.start, "XX:XX:XX:XX");
    }
    // A reset does three things: it raises a Go to Start request that can be taken once, puts the
    // current code back to the placeholder and stores the given time as the start.
    timecode.reset("00:00:05:00");
    EXPECT_TRUE(timecode.take_go_to_start_request());
    EXPECT_FALSE(timecode.take_go_to_start_request()) << "once per reset";
    const kvn_playlist_timecode::feed after_reset = timecode.take_feed();
    EXPECT_FALSE(after_reset.fed);
    EXPECT_EQ(after_reset.current, "XX:XX:XX:XX");
    EXPECT_EQ(after_reset.start, "00:00:05:00");
    // This would count as running backwards after 00:00:11:00. It feeds because the reset cleared
    // the code it is compared with.
    timecode.set_incoming("00:00:06:00");
    EXPECT_TRUE(timecode.take_feed().fed) << "an earlier code than before the reset feeds again";
}

TEST_F(PlaylistTimecodeTest, TimecodeCuesFireOnceAndAgainFromALocatedTime) {
    grid().resize(1, 5);
    // A cue becomes a timecode cue through its comment: here cues 1 and 3, while the other texts
    // give no time.
    const std::vector<std::string> comments{"Intro", "00:00:10:00", "Talk", "00:00:20:00", "End"};
    for (std::size_t cue = 0; cue < comments.size(); ++cue) {
        grid().get_cue_comment_widget(static_cast<std::int32_t>(cue))->set_text(comments[cue]);
    }
    grid().set_cue_pointer(0);
    const auto frame = [&] {
        ++services.frame;
        playlist->update();
    };

    // The incoming code need not match a cue exactly. 12 seconds has passed cue 1's 10 seconds, so
    // cue 1 runs and the pointer moves on to 2.
    playlist->set_incoming_timecode("00:00:12:00");
    frame();
    EXPECT_EQ(grid().get_cue_pointer(), 2) << "the cue at 00:00:10:00 ran";
    EXPECT_EQ(playlist->timecode_label.get_text(), "00:00:12:00");
    // The pointer is put back in front of cue 1 and the same code still counts as fed, so only the
    // memory of what has fired keeps it from running again.
    grid().set_cue_pointer(0);
    frame();
    EXPECT_EQ(grid().get_cue_pointer(), 0) << "a fired code does not fire again";

    playlist->set_incoming_timecode("00:00:08:00");  // backwards: not fed
    frame();
    // Passes cue 3's 20 seconds, so cue 3 runs and the pointer goes to 4.
    playlist->set_incoming_timecode("00:00:21:00");
    frame();
    EXPECT_EQ(grid().get_cue_pointer(), 4);

    // A full-frame message to 00:00:15:00: Go to Start at the next update;
    // only cues from the located time on fire.
    playlist->reset_timecode("00:00:15:00");
    // The reset only leaves a request; the label and the pointer change when the update takes it
    // up.
    EXPECT_EQ(playlist->timecode_label.get_text(), "00:00:21:00") << "until the next update";
    frame();
    EXPECT_EQ(grid().get_cue_pointer(), 0);
    EXPECT_EQ(playlist->timecode_label.get_text(), "") << "the placeholder is not shown";
    playlist->set_incoming_timecode("00:00:16:00");
    frame();
    EXPECT_EQ(grid().get_cue_pointer(), 0) << "00:00:10:00 lies before the located time";
    playlist->set_incoming_timecode("00:00:22:00");
    frame();
    EXPECT_EQ(grid().get_cue_pointer(), 4) << "00:00:20:00 fires again after Go to Start";
}

TEST_F(PlaylistTimecodeTest, AMidiThreadFeedsTimeCodesWhileTheGuiThreadUpdates) {
    grid().resize(1, 4);
    grid().get_cue_comment_widget(1)->set_text("00:00:00:10");
    grid().get_cue_comment_widget(3)->set_text("00:00:01:00");
    grid().set_cue_pointer(0);
    // Atomic because the sending thread sets it while this one polls it.
    std::atomic<bool> done{false};
    // 30 codes a second for one second, as a 30 fps source sends them.
    std::thread midi([&] {
        playlist->reset_timecode("00:00:00:00");
        char text[16];
        // The loop includes 30, so 31 codes go out. Number 10 gives 00:00:00:10, the code of cue
        // 1, and number 30 gives 00:00:01:00, the code of cue 3.
        for (int frames = 0; frames <= 30; ++frames) {
            std::snprintf(text, sizeof text, "00:00:%02d:%02d", frames / 30, frames % 30);
            playlist->set_incoming_timecode(text);
            std::this_thread::sleep_for(std::chrono::milliseconds(33));
        }
        done.store(true);
    });
    // Updates run about every 5 ms against a code every 33 ms, so many of them see the same code
    // again and must not fire its cue twice.
    while (!done.load()) {
        ++services.frame;
        playlist->update();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    midi.join();
    // The loop can end before an update has seen the last code, so one more runs after the thread
    // is joined.
    ++services.frame;
    playlist->update();
    EXPECT_EQ(grid().get_cue_pointer(), 4) << "the last timecode cue ran";
    EXPECT_EQ(playlist->get_incoming_timecode(), "00:00:01:00");
}

}  // namespace
}  // namespace kvn_playlist_test
