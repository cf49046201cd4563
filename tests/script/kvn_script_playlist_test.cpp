// The playlist proxy on the real playlist (a fake frame counter, cells that
// record what they are asked to do): every transport method from a script,
// the hold of go_pause, navigate_string, and the proxies of kvn.playlist, of
// a script's own "new duk_proxy_playlist()" and of no playlist at all.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "playlist/grid/kvn_playlistcuecomment.h"
#include "playlist/kvn_playlist_fixture.h"
#include "script/kvn_script_test_fixture.h"

namespace {

// What the cells were asked to do.
struct script_playlist_journal {
    std::vector<std::uint32_t> entered;  // cues whose action ran, in order
    int prepares = 0;                    // prepare_play calls, every cell counted
    int resets = 0;                      // reset_runtime calls, every cell counted
};

// A cell that plays nothing and writes each request into the fixture's shared journal. The tests
// run a transport method from a script, then compare the journal and the grid's cue pointer with
// what that method should have caused.
class script_playlist_cell final : public kvn_playlistitem {
public:
    // The journal is held by reference, so all four cells count into the same one and it has to
    // outlive them.
    script_playlist_cell(kvn_playlistcontainer& grid, std::uint64_t at, script_playlist_journal& journal)
        : kvn_playlistitem(grid, at), journal_(journal) {
        Type = 99;
    }
    void draw_settings() override {}
    wxString get_description() override { return {}; }
    // The cue is read from the cell's position at the time of the call, so the entry tells where
    // the cell stood when it ran.
    void action() override { journal_.entered.push_back(kvn_position_cue(get_position())); }
    void prepare_play() override { ++journal_.prepares; }
    void reset_runtime(std::int32_t from_cue, std::set<wxString>& column_texts) override {
        ++journal_.resets;
        // The base class still does its own reset; the override just adds the count.
        kvn_playlistitem::reset_runtime(from_cue, column_texts);
    }

private:
    script_playlist_journal& journal_;
};

class ScriptPlaylist : public kvn_playlist_test::playlist_fixture {
protected:
    void SetUp() override {
        playlist_fixture::SetUp();
        // One cell for each of the cues 0 to 3, so a call that reaches the whole grid counts 4.
        grid().resize(1, 4);
        for (std::uint32_t cue = 0; cue < 4; ++cue)
            grid().place_cell(std::make_shared<script_playlist_cell>(grid(), kvn_pack_position(0, cue), journal));
        grid().set_cue_pointer(0);
        program.list = playlist.get();
    }
    void TearDown() override {
        // The engine goes before the playlist, because its services hold a plain pointer to it.
        engine.reset();
        playlist_fixture::TearDown();
    }

    // The value of source in a fresh context, or its error text.
    std::string run(const std::string& source) {
        // Each call gets a new context, so a script variable does not last from one run to the
        // next. What carries over between runs lives in the playlist.
        const kvn_script_engine::evaluation result = engine->evaluate(engine->new_program_context(), source);
        return result.failed ? result.failed->text : result.text;
    }

    script_playlist_journal journal;
    kvn_script_test::recording_script_services program{*cfg};
    std::unique_ptr<kvn_script_engine> engine = std::make_unique<kvn_script_engine>(program);
};

using cues = std::vector<std::uint32_t>;

TEST_F(ScriptPlaylist, EveryTransportMethodDrivesTheEditorsPlaylist) {
    // play runs the cue under the pointer and then moves the pointer on: cue 0 is entered and the
    // pointer becomes 1.
    EXPECT_EQ(run("kvn.playlist.play()"), "[undefined]");
    EXPECT_EQ(journal.entered, cues{0});
    EXPECT_EQ(grid().get_cue_pointer(), 1);

    run("kvn.playlist.pause()");
    EXPECT_TRUE(playlist->is_paused());
    run("kvn.playlist.pause()");
    EXPECT_FALSE(playlist->is_paused()) << "pause twice leaves the playlist running";

    run("kvn.playlist.go_next()");
    EXPECT_EQ(grid().get_cue_pointer(), 2);
    run("kvn.playlist.go_prev()");
    EXPECT_EQ(grid().get_cue_pointer(), 1) << "go_prev after go_next returns the pointer";
    EXPECT_EQ(journal.entered, cues{0}) << "stepping plays nothing";

    // The pointer stands at 1, but cue 2 is the one entered: cue 1 is passed over without its
    // action, and the pointer ends at 2 + 1 = 3.
    run("kvn.playlist.skiptonext()");
    EXPECT_EQ(journal.entered, (cues{0, 2}));
    EXPECT_EQ(grid().get_cue_pointer(), 3);

    // Zeroed so that the 4 counts this call alone, whatever the earlier transport calls prepared.
    journal.prepares = 0;
    run("kvn.playlist.preload_media()");
    EXPECT_EQ(journal.prepares, 4) << "every cell of the grid prepared";

    // Paused first, so that leaving pause is a visible effect of navigate_index.
    playlist->toggle_pause();
    journal.resets = 0;
    run("kvn.playlist.navigate_index(1)");
    EXPECT_FALSE(playlist->is_paused()) << "navigate_index leaves pause";
    EXPECT_EQ(journal.resets, 4);

    grid().get_cue_comment_widget(2)->set_text("Finale");
    // The name matches without regard to case. Cue 2 then counts as played, which puts the pointer
    // at 2 + 1 = 3.
    run("kvn.playlist.navigate_string('finale')");
    EXPECT_EQ(grid().get_cue_pointer(), 3) << "the named cue is the cue played last";
    run("kvn.playlist.navigate_string('Encore')");
    EXPECT_EQ(grid().get_cue_pointer(), 3) << "an unknown name moves nothing";

    run("kvn.playlist.go_first()");
    EXPECT_EQ(grid().get_cue_pointer(), 0);
    // Still the two cues from play and skiptonext: neither the navigate calls nor go_first ran an
    // action.
    EXPECT_EQ(journal.entered, (cues{0, 2}));
}

TEST_F(ScriptPlaylist, GoPauseReleasesOnlyThePauseItsHoldMade) {
    // The hold is taken in one context and released in another, so it must be remembered outside
    // the script's own variables.
    run("kvn.playlist.go_pause(true)");
    EXPECT_TRUE(playlist->is_paused());
    run("kvn.playlist.go_pause(false)");
    EXPECT_FALSE(playlist->is_paused());

    // This pause exists before go_pause(true), so the hold did not make it and go_pause(false) has
    // to leave it alone.
    playlist->toggle_pause();
    run("kvn.playlist.go_pause(true); kvn.playlist.go_pause(false)");
    EXPECT_TRUE(playlist->is_paused()) << "a pause from before the hold stays";

    // Arguments are not converted: 1 is refused as a bool and a missing argument counts as
    // undefined. The refused calls leave the pause as it was.
    EXPECT_EQ(run("kvn.playlist.go_pause(1)"), "TypeError: Argument 0: expected bool, got number");
    EXPECT_EQ(run("kvn.playlist.navigate_index('x')"), "TypeError: Argument 0: expected int32_t, got string");
    EXPECT_EQ(run("kvn.playlist.navigate_string()"), "TypeError: Argument 0: expected std::string, got undefined");
    EXPECT_TRUE(playlist->is_paused());
}

TEST_F(ScriptPlaylist, EveryProxyDrivesTheOnePlaylistAndWithoutOneNothingHappens) {
    EXPECT_EQ(run("typeof kvn.playlist"), "object");
    // The variable own is made and used within one source because the next run starts a new
    // context. Its two plays enter cues 0 and 1, leaving the pointer at 2.
    EXPECT_EQ(run("var own = new duk_proxy_playlist(); own.play(); own.play(); own instanceof duk_proxy_playlist"),
              "[true]");
    EXPECT_EQ(journal.entered, (cues{0, 1}));
    // rfind from position 0 tests for the prefix, so the wording after "TypeError: " is left open.
    EXPECT_EQ(run("kvn.playlist()").rfind("TypeError: ", 0), 0u) << "the property hides the method";
    // Taken from the prototype, the hidden method can still be called with kvn as its this.
    // go_next on the resulting proxy moves the same pointer from 2 to 3.
    EXPECT_EQ(run("duk_proxy_kvn.prototype.playlist.call(kvn).go_next(); 1"), "1.000000");
    EXPECT_EQ(grid().get_cue_pointer(), 3);
    EXPECT_EQ(run("duk_proxy_playlist()"), "TypeError: Constructor must be called with new T().");
    // The prototype itself has no native object behind it, so a method called on it directly is an
    // error.
    EXPECT_EQ(run("duk_proxy_playlist.prototype.play()"), "TypeError: Invalid native object for 'this'");

    // From here the services answer with no playlist. The calls raise no error, so the script
    // reaches its final 2, and the journal and pointer keep their values.
    program.list = nullptr;
    EXPECT_EQ(run("kvn.playlist.play(); kvn.playlist.go_first(); kvn.playlist.navigate_string('x'); 2"), "2.000000");
    EXPECT_EQ(journal.entered, (cues{0, 1}));
    EXPECT_EQ(grid().get_cue_pointer(), 3);
}

}  // namespace
