// The cue grid: a Go, the manual-end wait, the cue pointer and navigation,
// comments (search, go to cue, re-indexing, edits, undo), timecode cues,
// preparing textures, running items, the play state, status texts and
// remote-control values, with recording cells and fake triggers.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "clips/layers/kvn_layer.h"
#include "control/kvn_osc_reply.h"
#include "foundation/math/kvn_timecode_text.h"
#include "kvn_playlist_fixture.h"
#include "playlist/grid/kvn_playlistcuecomment.h"
#include "playlist/trigger/kvn_playlistitem_trigger_calls.h"
#include "support/kvn_fake_track_services.h"

namespace kvn_playlist_test {
namespace {

// These tests drive the cue grid of a playlist and check what a Go does to cells, cue pointer,
// selection, comments and running items. A test shapes the grid, which fills it with recording
// cells, sets pointer, comments or triggers, then calls the grid and compares the shared journal,
// the log and the fake services with expected values. Columns and cues count from 0, and the
// pointer names the cue the next Go plays, so the cue played last is the one before it. Settings
// are read from the configuration under this section.
constexpr const char* cue_grid_section = "/windows/misc/playlistgrid";

// A cell that journals its calls ("enter 1/3", "exit 1/2", "end clip 0/1");
// with code 1 it is a trigger whose layer, preload and mode the test sets.
class cue_cell final : public kvn_playlistitem, public kvn_playlistitem_trigger_calls {
public:
    // The cell keeps a reference to the journal, so the journal must outlive it.
    cue_cell(kvn_playlistcontainer& grid, std::uint64_t at, std::vector<std::string>& journal, std::int32_t code)
        : kvn_playlistitem(grid, at), journal_(journal) {
        Type = code;
    }
    void draw_settings() override {}
    wxString get_description() override { return {}; }
    // The entry is written before the throw, so a failing cell still shows in the journal and a
    // test can check that the Go reached it.
    void action() override {
        note("enter");
        if (throws) throw std::runtime_error("OSC packet overflow");
    }
    void post_action() override { note("exit"); }
    std::int32_t get_remaining_ms() override { return remaining; }
    kvn_wptr<kvn_layer> get_layer() override { return layer; }
    void play_next_at_clip_end() override { note("end clip"); }
    std::int32_t get_preload_index() const override { return preload_index; }
    wxString get_clip_trigger_mode() const override { return mode; }

    bool throws = false;
    std::int32_t remaining = 0;
    kvn_wptr<kvn_layer> layer;
    std::int32_t preload_index = 0;
    wxString mode = "manual, next clip";

private:
    void note(const char* what) {
        // The journal shows column before cue, both counted from 0: the cell in column 1, cue 3
        // writes "enter 1/3". Error messages count from 1 instead.
        journal_.push_back(std::string(what) + " " + std::to_string(kvn_position_column(get_position())) + "/" +
                           std::to_string(kvn_position_cue(get_position())));
    }
    std::vector<std::string>& journal_;
};

// Records the floats of an OSC reply.
class float_reply final : public kvn_osc_reply {
public:
    // Just the floats are kept. The other append calls are accepted and dropped, so a reply that
    // mixed types would still compare by its floats alone.
    void append_float(float value) override { floats.push_back(value); }
    void append_string(const std::string&) override {}
    void append_int32(std::int32_t) override {}
    void append_bool(bool) override {}
    void append_rgba(std::uint32_t) override {}
    void begin_array() override {}
    void end_array() override {}
    std::size_t packet_size() const override { return 0; }
    std::vector<float> floats;
};

// Counts the cue pointer notifications the grid sends its target.
class notification_counter final : public kvn_widget {
public:
    int get_type_id() const override { return 0; }
    // Other kinds of notification are ignored, so the count stays exact if the grid sends its
    // target something else as well.
    void receive_notification(const t_widget_notification& note) override {
        if (note.kind == kvn_playlistcontainer::cue_pointer_moved) ++moves;
    }
    int moves = 0;
};

class CueGridTest : public playlist_fixture {
protected:
    // The grid columns x cues of recording cells (code 99).
    void shape(std::uint32_t columns, std::uint32_t cues) {
        // Resizing comes first, so that every position exists when put replaces its cell. Code 99
        // differs from the trigger code 1, so a test adds its own triggers with put afterwards.
        grid().resize(columns, cues);
        for (std::uint32_t column = 0; column < columns; ++column) {
            for (std::uint32_t cue = 0; cue < cues; ++cue) put(column, cue, 99);
        }
        // A test may shape the grid more than once, and each shape starts from an empty journal.
        journal.clear();
    }
    // The local shared pointer ends with this call, so the returned reference is valid only as
    // long as the grid holds the cell. Putting another cell at the same place or shaping the grid
    // again ends that.
    cue_cell& put(std::uint32_t column, std::uint32_t cue, std::int32_t code) {
        auto cell = std::make_shared<cue_cell>(grid(), kvn_pack_position(column, cue), journal, code);
        grid().place_cell(cell);
        return *cell;
    }
    // The cast to a reference throws std::bad_cast when the cell there is not a recording cell,
    // for example one the grid made itself when resized without shape.
    cue_cell& at(std::uint32_t column, std::uint32_t cue) {
        return dynamic_cast<cue_cell&>(*grid().get_item(kvn_pack_position(column, cue)));
    }
    // Texts go to the cues in order from cue 0, and cues beyond the end of the list keep their
    // comment.
    void set_comments(const std::vector<std::string>& texts) {
        for (std::size_t cue = 0; cue < texts.size(); ++cue) {
            grid().get_cue_comment_widget(static_cast<std::int32_t>(cue))->set_text(wxString::FromUTF8(texts[cue]));
        }
    }
    std::vector<std::string> comments() const {
        std::vector<std::string> texts;
        for (const wxString& text : grid().get_cue_comment_texts()) texts.emplace_back(text.utf8_str());
        return texts;
    }
    std::vector<std::string> debug_lines() const { return log.texts(wxLOG_Debug); }
    // A layer made under the widget registry; the test may destroy it.
    kvn_wptr<kvn_layer> make_layer() { return kvn_wptr<kvn_layer>(new kvn_layer(layer_services)); }

    std::vector<std::string> journal;
    kvn_test::default_track_services layer_services;
};

TEST_F(CueGridTest, AGoOutsideTheGridOnlyWritesTheDebugLine) {
    // The log level is global to wxWidgets. It is raised so that debug lines get through, and put
    // back at the end so that later tests are not affected.
    const wxLogLevel previous = wxLog::GetLogLevel();
    wxLog::SetLogLevel(wxLOG_Max);
    struct outside_case {
        std::uint32_t cues;
        std::int32_t pointer;  // no_cue: after go_to_first_cue
        const char* line;
    };
    // Two ways to stand outside: a one-cue grid, where going to the first cue fails and leaves the
    // pointer at no_cue, and a three-cue grid with the pointer at 3, one past the last cue 2.
    for (const outside_case& c :
         std::vector<outside_case>{{1, kvn_playlistcontainer::no_cue, "warn, jump outside playlist range -33"},
                                   {3, 3, "warn, jump outside playlist range 3"}}) {
        shape(2, c.cues);
        if (c.pointer == kvn_playlistcontainer::no_cue) {
            EXPECT_FALSE(grid().go_to_first_cue());
        } else {
            grid().set_cue_pointer(c.pointer);
        }
        // Setting the pointer up may itself log or publish, so the log is emptied and the update
        // count is taken just before the Go.
        log.clear();
        const int updates = services.state_updates;
        grid().play_func(true);
        EXPECT_EQ(debug_lines(), std::vector<std::string>{c.line});
        EXPECT_TRUE(journal.empty());
        EXPECT_EQ(grid().get_cue_pointer(), c.pointer);
        EXPECT_EQ(services.state_updates, updates);
    }
    wxLog::SetLogLevel(previous);
}

TEST_F(CueGridTest, AGoActsPerColumnThenExitsEarlierCuesNearestFirstAndPublishes) {
    shape(2, 5);
    // A cell with this flag is passed over when earlier cues exit: column 1 exits cues 2 and 0 but
    // not 1.
    at(1, 1).ActionSkipAlways = true;
    grid().set_cue_pointer(3);
    grid().play_func(true);
    // Columns are handled one after the other. In column 0 the Go enters cue 3, then exits 2, 1
    // and 0, and only then does column 1 start.
    EXPECT_EQ(journal, (std::vector<std::string>{"enter 0/3", "exit 0/2", "exit 0/1", "exit 0/0", "enter 1/3",
                                                 "exit 1/2", "exit 1/0"}));
    EXPECT_EQ(grid().get_cue_pointer(), 4);
    // One state update for the whole Go, not one per column or cell.
    EXPECT_EQ(services.state_updates, 1);
    EXPECT_TRUE(grid().is_scroll_requested());
}

TEST_F(CueGridTest, AThrowingCellIsReportedWithItsPositionAndTheGoGoesOn) {
    shape(3, 2);
    grid().set_cue_pointer(1);
    // The throw comes from the middle column, so the test shows both that the exit in column 1
    // still runs and that column 2 is still played.
    at(1, 1).throws = true;
    grid().play_func(true);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"enter 0/1", "exit 0/0", "enter 1/1", "exit 1/0", "enter 2/1", "exit 2/0"}));
    EXPECT_TRUE(logged("PL011")) << "errors: " << ::testing::PrintToString(errors());
    // Column 1, cue 1 is reported as 2/2, as the message counts from 1 while the journal counts
    // from 0.
    EXPECT_TRUE(logged("2/2")) << "the 1-based column and cue";
    EXPECT_TRUE(logged("OSC packet overflow"));
    EXPECT_EQ(grid().get_cue_pointer(), 2);
    EXPECT_EQ(services.state_updates, 1);
}

TEST_F(CueGridTest, AManualEndTriggerHoldingItsLayerIsOnlyAskedToEndItsClip) {
    // With the pointer at 2, the cue played last is 1, so the three triggers below are put there.
    // Only the one in column 2 has both a layer and the manual-end mode, and either one alone does
    // not make the Go wait.
    shape(3, 3);
    const kvn_wptr<kvn_layer> layer = make_layer();
    cue_cell& idle = put(0, 1, 1);  // manual end, but its clip has gone
    idle.mode = "manual, end clip";
    cue_cell& other_mode = put(1, 1, 1);  // holds a layer in another mode
    other_mode.layer = layer;
    cue_cell& first = put(2, 1, 1);
    first.mode = "manual, end clip";
    first.layer = layer;
    grid().set_cue_pointer(2);
    journal.clear();
    grid().play_func(true);
    // The Go ends here: no cell is entered or exited, the pointer stays at 2 and nothing is
    // published. The operator's press is spent on ending the clip.
    EXPECT_EQ(journal, std::vector<std::string>{"end clip 2/1"});
    EXPECT_EQ(grid().get_cue_pointer(), 2);
    EXPECT_EQ(services.state_updates, 0);

    journal.clear();
    // With false the manual-end wait is skipped although the trigger still holds its layer, so cue
    // 2 is played now and the pointer moves to 3.
    grid().play_func(false);  // the trigger's clip neared its end
    EXPECT_EQ(journal.front(), "enter 0/2");
    EXPECT_EQ(grid().get_cue_pointer(), 3);
    // The layer was made by the test, so the test destroys it. The copy is there because the
    // pointer itself is const.
    kvn_wptr<kvn_layer>(layer).destroy_target();
}

TEST_F(CueGridTest, TheCuePointerIsClampedAndTheSelectionFollowsWithAutofollow) {
    shape(3, 200);
    kvn_wptr<notification_counter> counter(new notification_counter);
    notification_counter& target = *counter;
    grid().set_target(kvn_wptr<kvn_widget>(counter), 0);
    struct clamp_case {
        std::int32_t wanted, got;
    };
    // The upper limit is the number of cues, not the last index: in 200 cues 500 becomes 200, the
    // place after the last cue 199. That is where a Go on the last cue leaves the pointer.
    for (const clamp_case& c : std::vector<clamp_case>{{500, 200}, {-5, 0}, {7, 7}}) {
        EXPECT_TRUE(grid().set_cue_pointer(c.wanted));
        EXPECT_EQ(grid().get_cue_pointer(), c.got) << c.wanted;
    }
    EXPECT_EQ(target.moves, 3);
    // Moving the pointer does not ask for a scroll by itself; the Go below does, when autoscroll
    // is on.
    EXPECT_FALSE(grid().is_scroll_requested());

    struct follow_case {
        bool autofollow, autoscroll;
    };
    for (const follow_case& c : std::vector<follow_case>{{true, true}, {false, false}}) {
        cfg->set_bool(cue_grid_section, "checkbox_playlist_autofollow", c.autofollow);
        cfg->set_bool(cue_grid_section, "checkbox_playlist_autoscroll", c.autoscroll);
        // The request stays set until cleared, so one left by an earlier round would hide a
        // missing one here.
        grid().clear_scroll_request();
        grid().set_cue_pointer(4);
        // Selected after the pointer is set, so that setting the pointer cannot move the selection
        // already. With autofollow the Go on cue 4 takes it from cue 3 to cue 4 in the same column
        // 2; without, it stays on 3.
        grid().select_position(kvn_pack_position(2, 3));  // the cue before the one to play
        grid().play_func(true);
        const std::uint32_t expected_cue = c.autofollow ? 4 : 3;
        EXPECT_EQ(grid().get_last_selected(), grid().get_item(kvn_pack_position(2, expected_cue))) << c.autofollow;
        EXPECT_EQ(grid().is_scroll_requested(), c.autoscroll);
    }
    // A selection elsewhere stays put.
    cfg->set_bool(cue_grid_section, "checkbox_playlist_autofollow", true);
    // The pointer is at 5 after the last round, so the cue played last is 4. Cue 50 is not that
    // cue, and the selection does not follow the pointer to 10.
    grid().select_position(kvn_pack_position(1, 50));
    grid().set_cue_pointer(10);
    EXPECT_EQ(grid().get_last_selected(), grid().get_item(kvn_pack_position(1, 50)));
    // The target is taken away before the counter is destroyed, so that the grid is not left with
    // a destroyed widget as its target.
    grid().set_target({}, 0);
    counter.destroy_target();
}

TEST_F(CueGridTest, GoToFirstCueNeedsTwoCuesThenNextAndPrevious) {
    // A single cue is too few for going to the first cue, so the pointer stays at no_cue. Next is
    // still possible and leads to cue 0.
    shape(1, 1);
    EXPECT_FALSE(grid().go_to_first_cue());
    EXPECT_EQ(grid().get_cue_pointer(), kvn_playlistcontainer::no_cue);
    EXPECT_TRUE(grid().can_go_next());
    EXPECT_FALSE(grid().can_go_previous());
    grid().go_to_next_cue();
    EXPECT_EQ(grid().get_cue_pointer(), 0);
    grid().play_func(true);
    EXPECT_EQ(journal, std::vector<std::string>{"enter 0/0"});
    // One past the last cue is a valid resting place: there is no next from here, but previous
    // works.
    EXPECT_EQ(grid().get_cue_pointer(), 1);
    EXPECT_FALSE(grid().can_go_next());
    EXPECT_TRUE(grid().can_go_previous());

    shape(1, 2);
    EXPECT_TRUE(grid().go_to_first_cue());
    EXPECT_EQ(grid().get_cue_pointer(), 0);
    grid().go_to_next_cue();
    grid().go_to_previous_cue();
    EXPECT_EQ(grid().get_cue_pointer(), 0);
}

TEST_F(CueGridTest, NewAndResizedGridsAreNumberedAndReset) {
    // Stored sizes below 1 count as 1.
    playlist.reset();
    // The playlist is destroyed before the settings are changed, as its destructor writes the grid
    // size to the same keys and would overwrite them.
    cfg->set_int(cue_grid_section, "cols", 0);
    cfg->set_int(cue_grid_section, "cues", -4);
    playlist = std::make_unique<kvn_playlist>(services);
    EXPECT_EQ(grid().get_size(), kvn_pack_position(1, 1));
    EXPECT_EQ(comments(), std::vector<std::string>{"1"});

    playlist.reset();
    cfg->set_int(cue_grid_section, "cols", 20);
    cfg->set_int(cue_grid_section, "cues", 200);
    playlist = std::make_unique<kvn_playlist>(services);
    EXPECT_EQ(grid().get_size(), kvn_pack_position(20, 200));
    const std::vector<std::string> numbers = comments();
    // An assertion, because front and back below are undefined on an empty vector.
    ASSERT_EQ(numbers.size(), 200u);
    EXPECT_EQ(numbers.front(), "1");
    EXPECT_EQ(numbers.back(), "200");
    EXPECT_EQ(grid().get_cue_pointer(), 0);
    EXPECT_EQ(grid().get_last_selected(), grid().get_item(kvn_pack_position(0, 0)));

    grid().set_grid_size(kvn_pack_position(3, 4));  // the destructor writes the size back
    playlist.reset();
    // The default of 0 differs from both expected sizes, so a key that was never written makes the
    // test fail.
    EXPECT_EQ(cfg->get_int(cue_grid_section, "cols", 0), 3);
    EXPECT_EQ(cfg->get_int(cue_grid_section, "cues", 0), 4);
}

TEST_F(CueGridTest, CommentsFollowClearsAndStructuralEdits) {
    shape(2, 3);
    set_comments({"Intro", "4", "Finale"});
    // The first flag inserts when true and removes when false. The new cue comes in at 1, before
    // the old cue 1, and takes its comment from the cue above it: "Intro" gives "Intro.1". The
    // later comments move down unchanged.
    grid().edit_grid_structure(kvn_pack_position(0, 1), true, true, false);
    EXPECT_EQ(comments(), (std::vector<std::string>{"Intro", "Intro.1", "4", "Finale"}));
    grid().edit_grid_structure(kvn_pack_position(0, 0), false, true, false);
    EXPECT_EQ(comments(), (std::vector<std::string>{"Intro.1", "4", "Finale"}));
    // Clearing keeps the three cues but replaces their comments by the numbers from 1.
    grid().clear();
    EXPECT_EQ(comments(), (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(CueGridTest, CommentSearchIsAPrefixAndGoToCueIgnoresCase) {
    shape(1, 5);
    set_comments({"Intro", "Act 2", "Act", "act", "00:00:10:00"});
    struct find_case {
        const char* text;
        std::int32_t cue;
    };
    // The search respects case and takes the first cue whose comment starts with the text: "Act"
    // finds "Act 2" on cue 1, ahead of the exact "Act" on cue 2.
    for (const find_case& c : std::vector<find_case>{
             {"Act", 1}, {"act", 3}, {"", 0}, {"ACT", kvn_playlistcontainer::no_cue}, {"00:00", 4}}) {
        EXPECT_EQ(grid().find_cue_by_comment(wxString::FromUTF8(c.text)), c.cue) << c.text;
    }
    // Unlike the search above, this needs the whole comment: "Act 2" is passed over and "Act" on
    // cue 2 matches. The pointer goes to the cue after it, 2 + 1 = 3.
    EXPECT_TRUE(grid().go_to_cue_by_comment("ACT", false));
    EXPECT_EQ(grid().get_cue_pointer(), 3) << "Act on cue 2 becomes the cue played last";
    // Without a match the call returns false and the pointer stays where it was.
    EXPECT_FALSE(grid().go_to_cue_by_comment("Act 3", false));
    EXPECT_EQ(grid().get_cue_pointer(), 3);
}

TEST_F(CueGridTest, ReIndexRenumbersNumericCommentsWithOneUndoState) {
    shape(1, 8);
    set_comments({"1", "1.1", "2", "Scene A", "", "-7", "00:01:10:00", "3b"});
    const std::size_t before = playlist->stored_undo_states();
    // Called on one cue's comment, it renumbers the whole grid. A numeric comment becomes its cue
    // index plus 1, whatever it was: "1.1" on cue 1 becomes 2 and "-7" on cue 5 becomes 6. Names,
    // timecodes and mixed texts such as "3b" keep their place and still use up a number.
    grid().get_cue_comment_widget(2)->reindex_grid();
    EXPECT_EQ(comments(), (std::vector<std::string>{"1", "2", "3", "Scene A", "5", "6", "00:01:10:00", "3b"}));
    EXPECT_EQ(playlist->stored_undo_states(), before + 1);
}

TEST_F(CueGridTest, AnEditToEmptyTextLeavesOneBlankAndColoursAreUndone) {
    shape(1, 3);
    kvn_playlistcuecomment& comment = *grid().get_cue_comment_widget(1);
    const std::size_t before = playlist->stored_undo_states();
    comment.commit_edit("");
    EXPECT_EQ(comments()[1], " ");
    EXPECT_EQ(playlist->stored_undo_states(), before + 1);
    // The colour is set on the widget first; commit_edit then stores an undo state even though the
    // text is the same as before.
    comment.row_color = kvn_color{1.0f, 0.0f, 0.0f, 1.0f};
    comment.commit_edit(" ");  // only the colour changed
    EXPECT_EQ(playlist->stored_undo_states(), before + 2);
    playlist->undo();
    // The widget is fetched again, so the check does not rely on the old reference after the undo.
    // One undo takes back the colour alone, so green is 0.5 again and the blank stays.
    EXPECT_FLOAT_EQ(grid().get_cue_comment_widget(1)->row_color.g, 0.5f);
    EXPECT_EQ(comments()[1], " ");
}

TEST_F(CueGridTest, TheBandOfTheCuePlayedLastIsGreen) {
    shape(1, 6);
    grid().set_cue_pointer(5);
    for (std::int32_t cue = 0; cue < 6; ++cue) {
        const kvn_color band = grid().get_cue_comment_widget(cue)->band_color(cue);
        // With the pointer at 5 the cue played last is 4, and its green is 0.6 where the others
        // have 0.5.
        EXPECT_FLOAT_EQ(band.g, cue == 4 ? 0.6f : 0.5f) << cue;
    }
}

TEST_F(CueGridTest, TimecodeTextsAndTheirOrder) {
    struct text_case {
        const char* text;
        bool timecode;
    };
    // Each field has exactly two digits and its own limit: minutes and seconds end at 59, the last
    // field at 39. A missing digit, a trailing blank or letters make it no timecode.
    for (const text_case& c : std::vector<text_case>{{"00:00:10:00", true},
                                                     {"99:59:59:39", true},
                                                     {"00:60:00:00", false},
                                                     {"00:00:00:40", false},
                                                     {"0:00:10:00", false},
                                                     {"00:00:10:00 ", false},
                                                     {"XX:XX:XX:XX", false}}) {
        EXPECT_EQ(is_timecode_text(c.text), c.timecode) << c.text;
    }
    // A text that is not a timecode sorts before every real one, even before 00:00:00:00.
    EXPECT_EQ(compare_timecode_text("XX:XX:XX:XX", "00:00:00:00"), -1);
    EXPECT_EQ(compare_timecode_text("00:00:00:00", "intro"), 1);
    EXPECT_EQ(compare_timecode_text("00:00:20:00", "00:00:10:00"), 1);
    EXPECT_EQ(compare_timecode_text("00:00:10:00", "00:00:10:00"), 0);
}

TEST_F(CueGridTest, TimecodeCuesPlayTheLatestPassedOnceUntilGoToFirstCue) {
    shape(1, 12);
    set_comments({"1", "2", "3", "4", "00:00:10:00", "6", "7", "8", "9", "00:00:20:00", "11", "12"});
    // As this text sorts before any timecode, it works as a reference that leaves no cue out.
    const wxString none = "XX:XX:XX:XX";
    EXPECT_FALSE(grid().play_timecode_cues("00:00:05:00", none));
    EXPECT_FALSE(playlist->is_play_requested());

    // At 25 seconds both cue 4 (10 s) and cue 9 (20 s) have passed, and the later one wins. The
    // call sets the pointer and asks for a play; the Go itself is a separate step, done here by
    // play_func.
    EXPECT_TRUE(grid().play_timecode_cues("00:00:25:00", none));  // jumped over cue 4
    EXPECT_EQ(grid().get_cue_pointer(), 9);
    EXPECT_TRUE(playlist->is_play_requested());
    playlist->clear_play_request();
    grid().play_func(true);

    // The result says that a passed cue was found, not that it fires. Cue 9 is still the latest
    // one at 26 seconds but has been played, so there is no new request and the pointer stays at
    // 10.
    EXPECT_TRUE(grid().play_timecode_cues("00:00:26:00", none));
    EXPECT_FALSE(playlist->is_play_requested()) << "fires once";
    EXPECT_EQ(grid().get_cue_pointer(), 10);

    // A reference past the cue leaves it out.
    EXPECT_FALSE(grid().play_timecode_cues("00:00:26:00", "00:00:21:00"));

    // Going to the first cue also forgets which timecode cue has fired, so cue 9 can fire again at
    // the same time.
    grid().go_to_first_cue();
    EXPECT_TRUE(grid().play_timecode_cues("00:00:26:00", none));
    EXPECT_TRUE(playlist->is_play_requested());
    EXPECT_EQ(grid().get_cue_pointer(), 9);
}

TEST_F(CueGridTest, OfTwoEqualTimecodesTheLaterFiresAndTheCuePlayedLastIsNotPlayedAgain) {
    shape(1, 6);
    set_comments({"00:00:10:00", "2", "00:00:10:00", "4", "5", "6"});
    grid().set_cue_pointer(3);  // cue 2 was played last
    // Cues 0 and 2 have the same timecode and the later one is chosen. It is also the cue before
    // the pointer, so it counts as found but is not requested again.
    EXPECT_TRUE(grid().play_timecode_cues("00:00:11:00", "XX:XX:XX:XX"));
    EXPECT_FALSE(playlist->is_play_requested());
    EXPECT_EQ(grid().get_cue_pointer(), 3);

    grid().go_to_first_cue();
    EXPECT_TRUE(grid().play_timecode_cues("00:00:11:00", "XX:XX:XX:XX"));
    // With the pointer back at the first cue, cue 2 is no longer the one played last, so it is
    // chosen and played.
    EXPECT_EQ(grid().get_cue_pointer(), 2);
    EXPECT_TRUE(playlist->is_play_requested());
}

TEST_F(CueGridTest, PreparingTakesTexturesForTheSmallestHeightOfAWidthAndNeverReleasesCueZero) {
    const wxLogLevel previous = wxLog::GetLogLevel();
    wxLog::SetLogLevel(wxLOG_Max);
    shape(2, 4);
    // The preload index of a trigger counts from 1 while this list counts from 0: index 2 below
    // means entry 1, 640x360, and index 3 means entry 2, 1920x1080.
    services.preload_sizes[0] = {640, 480};
    services.preload_sizes[1] = {640, 360};
    services.preload_sizes[2] = {1920, 1080};
    // Column 0: 640x360 on cues 0, 1 and 2: at cue 1 two are in use, as
    // cue 0 is never released (it would give one); at cue 2 cue 1 is
    // released. Column 1: 640x480 on cue 1 (a larger height of the same
    // width: dropped), 1920x1080 on cue 3.
    for (std::uint32_t cue : {0u, 1u, 2u}) put(0, cue, 1).preload_index = 2;
    put(1, 1, 1).preload_index = 1;
    put(1, 3, 1).preload_index = 3;
    put(1, 2, 1).preload_index = 9;  // a place without media
    log.clear();
    grid().prepare_play_func();
    wxLog::SetLogLevel(previous);

    EXPECT_EQ(debug_lines(), (std::vector<std::string>{"will create 2 textures of size 640/360",
                                                       "will create 1 textures of size 1920/1080"}));
    ASSERT_EQ(services.texture_requests.size(), 2u);
    const std::vector<kvn_texture_request> small = {{640, 138, 0x80E1, 2}, {640, 360, 0x8058, 2}};
    std::vector<kvn_texture_request> expected;
    // Two textures are needed at 640x360, so its pair of requests appears twice in one batch. The
    // larger size needs one texture and gives a single pair in a batch of its own.
    for (int n = 0; n < 2; ++n) expected.insert(expected.end(), small.begin(), small.end());
    EXPECT_EQ(services.texture_requests[0], expected);
    EXPECT_EQ(services.texture_requests[1],
              (std::vector<kvn_texture_request>{{1920, 408, 0x80E1, 2}, {1920, 1080, 0x8058, 2}}));
}

TEST_F(CueGridTest, RunningItemsStopColumnClipsAndThePlayState) {
    shape(2, 3);
    cue_cell& gone = put(0, 0, 1);
    cue_cell& held = put(0, 1, 1);
    kvn_wptr<kvn_layer> gone_layer = make_layer();
    const kvn_wptr<kvn_layer> held_layer = make_layer();
    gone.layer = gone_layer;
    held.layer = held_layer;
    held.remaining = 1234;
    // The fake finds just the layers listed here when asked to remove one, so the held layer can
    // be stopped and the other cannot.
    services.held_layers = {held_layer.target()};
    grid().set_running(kvn_wptr<kvn_playlistitem>(&gone), gone_layer);
    grid().set_running(kvn_wptr<kvn_playlistitem>(&held), held_layer);
    EXPECT_EQ(grid().get_running_items(0).size(), 2u);
    EXPECT_TRUE(grid().get_running_items(1).empty());

    // Before a Go the play state is the first running item's.
    grid().go_to_first_cue();
    // Registered again after going to the first cue, so that this cell is the first running item.
    // Its 1234 ms is then the play state; the other cell would give 0.
    grid().set_running(kvn_wptr<kvn_playlistitem>(&held), held_layer);
    EXPECT_EQ(grid().get_remaining_time(), 1234);

    // A layer no track holds stays registered.
    grid().set_running(kvn_wptr<kvn_playlistitem>(&gone), gone_layer);
    gone_layer.destroy_target();
    EXPECT_TRUE(grid().stop_column_clips(0));
    EXPECT_EQ(grid().get_running_items(0).size(), 1u) << "the trigger whose layer went stays";
    // The first call removed the held layer and dropped its item. What is left has no layer to
    // remove, so the second call reports that nothing was stopped.
    EXPECT_FALSE(grid().stop_column_clips(0));
    EXPECT_EQ(services.removed_layers, std::vector<const kvn_layer*>{held_layer.target()});

    // After a Go it is the remaining time of column 0's cell played last.
    grid().play_func(true);
    // The first Go plays cue 0, whose cell has 0 ms left; the second plays cue 1, whose cell has
    // 1234. The running items no longer decide.
    EXPECT_EQ(grid().get_remaining_time(), 0);
    grid().play_func(true);
    EXPECT_EQ(grid().get_remaining_time(), 1234);
    kvn_wptr<kvn_layer>(held_layer).destroy_target();
}

TEST_F(CueGridTest, ADeadFirstRunningCellEmptiesTheRunningItems) {
    shape(2, 3);
    const kvn_wptr<kvn_layer> layer = make_layer();
    // Before a Go the play state comes from the first running item, so this makes the call below
    // look at the dead cell.
    grid().go_to_first_cue();
    {
        // Declared before the cell, so it is destroyed after it. The cell is never placed in the
        // grid, so the block's end destroys it while it is still registered as running.
        std::vector<std::string> scratch;
        auto passing = std::make_shared<cue_cell>(grid(), kvn_pack_position(1, 0), scratch, 1);
        grid().set_running(kvn_wptr<kvn_playlistitem>(passing.get()), layer);
    }
    EXPECT_EQ(grid().get_remaining_time(), 0);
    EXPECT_TRUE(grid().get_running_items(1).empty());
    kvn_wptr<kvn_layer>(layer).destroy_target();
}

TEST_F(CueGridTest, StatusTextsOscFloatsAndTheActiveCue) {
    shape(2, 3);
    set_comments({"1", "Intro", "3"});
    put(1, 2, 1).set_text("Song");
    grid().set_cue_pointer(0);
    // The pointer is on cue 0, so no cue lies before it and a dash is given.
    EXPECT_EQ(grid().describe_last_played_cue(), "-");
    EXPECT_EQ(grid().describe_cue_at_pointer(), "1") << "no trigger in cue 0";
    EXPECT_EQ(grid().describe_cue(1), "Intro");
    // A trigger's text takes precedence over the comment: cue 2 has the comment "3" but is
    // described by the "Song" in column 1. Without a trigger the comment is used.
    EXPECT_EQ(grid().describe_cue(2), "Song");
    EXPECT_EQ(grid().describe_cue_after_pointer(), "1");
    grid().set_cue_pointer(2);
    EXPECT_EQ(grid().describe_cue_after_pointer(), "");

    grid().resize(20, 200);
    grid().set_cue_pointer(5);
    float_reply reply;
    grid().osc_append_reply(reply);
    // The reply gives the pointer first, then the columns, then the cues.
    EXPECT_EQ(reply.floats, (std::vector<float>{5.0f, 20.0f, 200.0f}));
    std::map<std::string, std::int32_t> values;
    grid().resolve_cue_address("/playlist/", values);
    // The name is appended to the prefix as it is passed, trailing slash included. A missing key
    // makes at throw, so the test fails instead of reading a default.
    EXPECT_EQ(values.at("/playlist/active_cue"), 5);
}

TEST_F(CueGridTest, AGridsDestructorReleasesOnlyItsOwnCells) {
    shape(2, 2);
    const kvn_wptr<kvn_playlistitem> kept = grid().get_item(kvn_pack_position(1, 1));
    // Counted before the second grid exists. Both grids belong to one playlist and share its cell
    // registry, so the count must return to this value once the second grid is gone.
    const std::size_t live = playlist->cell_registry().live_count();
    kvn_wptr<kvn_playlistitem> other_cell;
    {
        kvn_playlistcontainer other(*playlist);
        other_cell = other.get_item(kvn_pack_position(0, 0));
        EXPECT_TRUE(other_cell);
    }
    // The weak pointer to the other grid's cell has become empty, while the cell of the first grid
    // is still alive.
    EXPECT_FALSE(other_cell);
    EXPECT_TRUE(kept);
    EXPECT_EQ(playlist->cell_registry().live_count(), live);
}

}  // namespace
}  // namespace kvn_playlist_test
