// The playlist under remote control: the notifications of its children and
// grids (1004 to 1016), the address grammar below "/kvn/playlist", the
// "info" answer, "select", the "Go to cue" dialog and the published play
// state.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <wx/tokenzr.h>

#include "control/kvn_osc_received_message.h"
#include "control/kvn_osc_reply.h"
#include "foundation/desktop/kvn_messagebox_dialog.h"
#include "foundation/desktop/kvn_modal_dialogs.h"
#include "kvn_playlist_fixture.h"
#include "playlist/cells/kvn_playlistitem_keystone.h"
#include "playlist/cells/kvn_playlistitem_pjlink.h"
#include "playlist/cells/kvn_playlistitem_send_osc.h"
#include "playlist/grid/kvn_playlistcuecomment.h"

namespace kvn_playlist_test {
namespace {

// Answers the "Go to cue" dialog with the next entry (nullopt: Cancel).
class cue_entry_user final : public kvn_modal_dialogs {
public:
    kvn_file_dialog_answer show_file_dialog(wxWindow*, const kvn_file_dialog_request&) override { return {}; }
    int show_message_box(wxWindow*, const wxString&, const wxString&, long, const wxPoint&) override { return wxID_OK; }
    std::optional<wxString> show_text_entry(wxWindow*, const wxString& message, const wxString& caption,
                                            const wxString&, long) override {
        // Caption and message are joined with a bar, so one string checks both, and the length of
        // the list tells how often the dialog came up.
        asked.push_back(caption + "|" + message);
        return entry;
    }
    // Message boxes go on to show_message_box and are answered with OK. A dialog of another class
    // is answered with Cancel, so none of them can block the test run.
    int show_modal_dialog(wxDialog& dialog) override {
        if (auto* box = dynamic_cast<kvn_messagebox_dialog*>(&dialog))
            return show_message_box(box->GetParent(), box->message(), box->caption(), box->style(), box->GetPosition());
        return wxID_CANCEL;
    }

    // Starts out as nullopt, so a test that sets nothing cancels the dialog. The entry is not used
    // up: it answers every later dialog until it is replaced.
    std::optional<wxString> entry;
    std::vector<wxString> asked;
};

// The strings of an OSC reply.
class string_reply final : public kvn_osc_reply {
public:
    // Values other than strings are dropped, here and in the overrides below, so info() counts and
    // compares strings alone.
    void append_float(float) override {}
    void append_string(const std::string& text) override { strings.push_back(text); }
    void append_int32(std::int32_t) override {}
    void append_bool(bool) override {}
    void append_rgba(std::uint32_t) override {}
    void begin_array() override {}
    void end_array() override {}
    std::size_t packet_size() const override { return 0; }
    std::vector<std::string> strings;
};

// A message of string arguments, a number written as "#<value>".
class text_message final : public kvn_osc_received_message {
public:
    explicit text_message(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {}
    std::string address() const override { return "/kvn/playlist"; }
    std::size_t argument_count() const override { return arguments_.size(); }
    // "#0.25" gets the tag 'f' and number_value() cuts off the sign to return 0.25, while "select"
    // gets 's'. An empty argument counts as a string, and at() throws for an index past the end.
    char type_tag(std::size_t index) const override { return arguments_.at(index).starts_with('#') ? 'f' : 's'; }
    // Valid only for arguments tagged 'f': std::stod throws when no number follows the first
    // character.
    double number_value(std::size_t index) const override { return std::stod(arguments_.at(index).substr(1)); }
    std::string string_value(std::size_t index) const override { return arguments_.at(index); }

private:
    std::vector<std::string> arguments_;
};

class PlaylistRemoteTest : public playlist_fixture {
protected:
    void SetUp() override {
        playlist_fixture::SetUp();
        services.answering = &user;
        // Two columns of three rows in grid 0. The cases below depend on this size, as cue 3 is
        // the last one.
        grid().resize(2, 3);
        grid().set_cue_pointer(0);
    }
    // The notification carries id and kind as floats; ids of this size convert without loss.
    void notify(std::int32_t id, float value, std::int32_t kind) {
        playlist->receive_notification(
            t_widget_notification{static_cast<float>(id), value, 0.0f, static_cast<float>(kind)});
    }
    kvn_widget* resolve(const std::string& path) {
        // wxTOKEN_STRTOK skips empty tokens, so the empty path gives no words and resolves to the
        // playlist itself. The two added to the count stand for the leading words "kvn" and
        // "playlist": "container/1" is passed with a count of 4.
        wxStringTokenizer tokens(path, "/", wxTOKEN_STRTOK);
        return playlist->resolve_address(tokens, tokens.CountTokens() + 2).target();
    }
    std::string info() {
        string_reply reply;
        playlist->osc_append_reply(reply);
        // The question mark stands for no string or more than one, so a missing or doubled answer
        // fails the comparison.
        return reply.strings.size() == 1 ? reply.strings[0] : "?";
    }

    cue_entry_user user;
};

TEST_F(PlaylistRemoteTest, NotificationsDriveTheGridsAndTheTransport) {
    // Together with the grid already there this makes three, 0 to 2. That is why 1005 from grid 2
    // wraps to 0 and grid index 3 is out of range.
    playlist->add_grid();
    playlist->add_grid();
    struct notification_case {
        const char* name;
        std::int32_t active_before;
        bool paused_before;
        // Either a command from 1004 upwards or, for small numbers, the index of the grid to
        // activate.
        std::int32_t id;
        float value;
        // The same id can act differently by kind: 1009 plays with kind 1 and does nothing with
        // kind 0. The two GoToCue ids take their cue number from the value with kind 4.
        std::int32_t kind;
        std::int32_t active_after;
        std::int32_t pointer_after;  // of grid 0
        bool paused_after;
    };
    // Each case starts with the pointer of grid 0 at 0, before the first cue. Playing moves it on
    // to the cue played, so 1009 ends at 1, while 1012 first skips cue 1 and ends at 2.
    const std::vector<notification_case> cases{
        {"1004 from grid 0 stays", 0, false, 1004, 0, 1, 0, 0, false},
        {"1004 steps back", 2, false, 1004, 0, 1, 1, 0, false},
        {"1005 after the last grid wraps", 2, false, 1005, 0, 1, 0, 0, false},
        {"1005 steps on", 0, false, 1005, 0, 1, 1, 0, false},
        {"1006 first grid", 2, false, 1006, 0, 1, 0, 0, false},
        {"grid index", 0, false, 2, 0, 1, 2, 0, false},
        {"grid index past the grids", 0, false, 3, 0, 1, 0, 0, false},
        {"1007 Go to Start", 1, false, 1007, 0, 1, 0, 0, false},
        {"1009 plays", 0, false, 1009, 0, 1, 0, 1, false},
        {"1009 while paused resumes only", 0, true, 1009, 0, 1, 0, 0, false},
        {"1010 pauses", 0, false, 1010, 0, 1, 0, 0, true},
        {"1011 steps without playing", 0, false, 1011, 0, 1, 0, 1, false},
        {"1012 skips and plays", 0, false, 1012, 0, 1, 0, 2, false},
        {"press (kind 0) does nothing", 0, false, 1009, 0, 0, 0, 0, false},
        {"GoToCue 0", 0, false, 1014, 0, 4, 0, 0, false},
        {"GoToCue 2", 0, false, 1014, 2, 4, 0, 2, false},
        {"GoToCueAndPlay 0 does nothing", 0, false, 1015, 0, 4, 0, 0, false},
        {"GoToCueAndPlay 2 plays the second cue", 0, false, 1015, 2, 4, 0, 2, false},
        {"1016 auto-play plays", 0, false, 1016, 0, 0, 0, 1, false},
    };
    for (const notification_case& c : cases) {
        // Pointer, play state and active grid are set anew for each case, so the order of the
        // table does not matter.
        grid().set_cue_pointer(0);
        playlist->reset_all_from(0);
        playlist->set_active_grid(c.active_before);
        // This is a toggle, so it relies on the reset above having left the playlist unpaused.
        if (c.paused_before) playlist->toggle_pause();
        notify(c.id, c.value, c.kind);
        EXPECT_EQ(playlist->get_active_grid(), c.active_after) << c.name;
        EXPECT_EQ(grid().get_cue_pointer(), c.pointer_after) << c.name;
        EXPECT_EQ(playlist->is_paused(), c.paused_after) << c.name;
    }
    // Counted over the whole table, not for each case. A new case that brings up the playlist tab
    // changes this number.
    EXPECT_EQ(services.playlist_tab_shown, 1);
    // 1008 steps back; kind 1013 refreshes the labels whatever the id.
    grid().set_cue_pointer(2);
    notify(1008, 0, 1);
    EXPECT_EQ(grid().get_cue_pointer(), 1);
    // A text that the refresh has to overwrite, so that the change can be seen.
    playlist->next_cue_label.set_text("stale");
    notify(-1, 0, 1013);
    EXPECT_NE(playlist->next_cue_label.get_text(), "stale");
}

TEST_F(PlaylistRemoteTest, ValuesSetOnTheChildrenReachTheTransport) {
    // As an OSC message or a mapped control sets them.
    playlist->go_to_cue_and_play_button.setValue(2.0f);
    // A value clamped to 1 would have ended on cue 1.
    EXPECT_EQ(grid().get_cue_pointer(), 2) << "forwarded unclamped";
    // These buttons act on a value near 0, the released state, and not on 1.
    playlist->pause_button.setValue(0.0f);
    EXPECT_TRUE(playlist->is_paused());
    playlist->play_button.setValue(0.0f);
    EXPECT_FALSE(playlist->is_paused());
    playlist->step_first_button.setValue(0.0f);
    EXPECT_EQ(grid().get_cue_pointer(), 0);
    // A step would have moved the pointer from 0 to 1.
    playlist->step_next_button.setValue(0.5f);  // above 0.001: nothing
    EXPECT_EQ(grid().get_cue_pointer(), 0);
}

TEST_F(PlaylistRemoteTest, AddressesBelowThePlaylist) {
    playlist->add_grid();
    // Grid 1 is made active so that "active" and "1" must find the same container, and a lookup
    // that always took grid 0 would fail.
    playlist->set_active_grid(1);
    playlist->grid(1).resize(2, 3);
    kvn_playlistcontainer& active = playlist->grid(1);
    struct address_case {
        const char* path;
        kvn_widget* expected;
    };
    // Columns and rows in an address count from 1, packed positions from 0: column 2, row 3 is
    // position (1, 2). Column 0 holds the cue comments, so its row 1 is comment widget 0. Words
    // match whatever their case, as "gotocue" shows.
    const std::vector<address_case> cases{
        {"", playlist.get()},
        {"Play", &playlist->play_button},
        {"gotocue", &playlist->go_to_cue_button},
        {"GoToCueAndPlay", &playlist->go_to_cue_and_play_button},
        {"container/1", &active},
        {"container/active", &active},
        {"container/2", nullptr},
        {"container/active/column", nullptr},
        {"container/active/column/0/row/1", active.get_cue_comment_widget(0)},
        {"container/active/column/1/row/1", active.get_item(kvn_pack_position(0, 0)).target()},
        {"container/active/column/2/row/3", active.get_item(kvn_pack_position(1, 2)).target()},
        {"container/active/column/x/row/1", nullptr},
        {"container/active/column/1/row/y", nullptr},
        {"container/active/column/3/row/1", nullptr},
        {"container/active/column/1/row/4", nullptr},
        {"container/active/column/0/row/0", nullptr},
        {"container/active/column/1/row/1/layer/opacity", nullptr},  // empty cells resolve nothing further
        {"Rewind", nullptr},
    };
    for (const address_case& c : cases) EXPECT_EQ(resolve(c.path), c.expected) << c.path;
}

// A cell's address reaches the cell alone: no further word names its host,
// password, address pattern or file, and what the cell is sent leaves them.
TEST_F(PlaylistRemoteTest, RemoteControlNeverSetsADeviceCellsTargets) {
    // The last argument selects the kind of cell. The cast to a reference throws if another class
    // comes back, which ends the test before it checks the wrong cell.
    auto& osc = dynamic_cast<kvn_playlistitem_send_osc&>(*grid().set_new_item(kvn_pack_position(0, 0), 15));
    auto& pjlink = dynamic_cast<kvn_playlistitem_pjlink&>(*grid().set_new_item(kvn_pack_position(1, 0), 17));
    auto& keystone = dynamic_cast<kvn_playlistitem_keystone&>(*grid().set_new_item(kvn_pack_position(0, 1), 6));
    pjlink.beamer_list = "127.0.0.7";
    keystone.keystone_filename = "maps/act2.kvnkeystone2";
    // Every word is tried on all three cells, not only on the one that has such a field.
    for (const char* word : {"UdpHostname", "udp_hostname", "PJlinkPassword", "BeamerList", "KeystoneFilename"}) {
        for (const char* cell : {"column/1/row/1/", "column/2/row/1/", "column/1/row/2/"}) {
            EXPECT_EQ(resolve(std::string("container/active/") + cell + word), nullptr) << cell << word;
        }
    }
    // The casts give the braced list one element type; three different pointer types could not be
    // deduced.
    for (kvn_playlistitem* cell : {static_cast<kvn_playlistitem*>(&osc), static_cast<kvn_playlistitem*>(&pjlink),
                                   static_cast<kvn_playlistitem*>(&keystone)}) {
        // Each cell gets a field name with a new text, then a bare number. The return values are
        // ignored, as only the fields checked below matter.
        cell->osc_message(text_message({"UdpHostname", "127.0.0.9"}), "");
        cell->osc_message(text_message({"#0.25"}), "");
    }
    EXPECT_EQ(osc.udp_hostname, "127.0.0.1");
    EXPECT_EQ(osc.udp_adresspattern, "/kvn/render");
    EXPECT_EQ(pjlink.beamer_list, "127.0.0.7");
    EXPECT_TRUE(pjlink.pjlink_password.empty());
    EXPECT_EQ(keystone.keystone_filename, "maps/act2.kvnkeystone2");
}

TEST_F(PlaylistRemoteTest, InfoAnswersPausedPlayingOrStopped) {
    EXPECT_EQ(info(), "stopped");
    playlist->toggle_pause();
    EXPECT_EQ(info(), "paused");
    // No cue was started, so leaving the pause leads back to "stopped".
    playlist->toggle_pause();
    EXPECT_EQ(info(), "stopped");
}

TEST_F(PlaylistRemoteTest, SelectGoesToANamedCueIgnoringCase) {
    // Comment widgets count from 0 and the pointer from 1, so naming widget 1 makes "Storm" cue 2.
    grid().get_cue_comment_widget(1)->set_text("Storm");
    EXPECT_TRUE(playlist->osc_message(text_message({"SELECT", "storm"}), ""));
    EXPECT_EQ(grid().get_cue_pointer(), 2);
    // A message id comes both as the first argument and as the second parameter; the command word
    // is then found after it.
    EXPECT_TRUE(playlist->osc_message(text_message({"MSGID7", "select", "Storm"}), "MSGID7"));
    EXPECT_EQ(grid().get_cue_pointer(), 2);
    // Without a name the playlist's own value is set.
    EXPECT_FALSE(playlist->osc_message(text_message({"select"}), ""));
    EXPECT_TRUE(playlist->osc_message(text_message({"#0.25"}), ""));
    EXPECT_FLOAT_EQ(playlist->get_value(), 0.25f);
    EXPECT_EQ(grid().get_cue_pointer(), 2);
}

TEST_F(PlaylistRemoteTest, TheGoToCueDialogGoesToTheNamedCueAndCancelChangesNothing) {
    // Cue 2 now has an empty comment, which an empty entry would match. A Cancel treated as empty
    // text would therefore move the pointer from 3 to 2.
    grid().get_cue_comment_widget(1)->set_text("");
    grid().set_cue_pointer(3);
    user.entry = std::nullopt;
    // With kind 1, a click, 1014 asks the user; with kind 4 it takes the cue from the value.
    notify(1014, 0, 1);
    // Stops the test here if no dialog came up, since asked[0] would then not exist.
    ASSERT_EQ(user.asked.size(), 1u);
    EXPECT_EQ(user.asked[0], "Go to cue|Enter cue number or name");
    EXPECT_EQ(grid().get_cue_pointer(), 3) << "Cancel does not jump to the empty comment";

    // The entry is compared with the comments and not taken as a row number, so "2" finds nothing.
    user.entry = wxString("2");
    notify(1014, 0, 1);
    EXPECT_EQ(grid().get_cue_pointer(), 3) << "comment 2 was emptied: no cue has it";
    user.entry = wxString("3");
    notify(1014, 0, 1);
    EXPECT_EQ(grid().get_cue_pointer(), 3);
    // Rows of a resized grid carry their number as comment, so "1" finds cue 1 and the pointer
    // visibly moves.
    user.entry = wxString("1");
    notify(1014, 0, 1);
    EXPECT_EQ(grid().get_cue_pointer(), 1);
}

TEST_F(PlaylistRemoteTest, ThePlayStateHasFourKeysWithTwoGrids) {
    playlist->add_grid();
    // One column of four rows, so that cue 3 exists and the two grids publish different pointers.
    playlist->grid(1).resize(1, 4);
    playlist->grid(1).set_cue_pointer(3);
    grid().set_cue_pointer(1);
    playlist->toggle_pause();
    std::map<std::string, float> values;
    playlist->publish_play_state("/kvn/", values);
    // Two keys for the playlist and one for each grid. The prefix is put in front unchanged, so
    // its closing slash gives the double slash. Comparing whole maps also catches a key too many.
    const std::map<std::string, float> expected{{"/kvn//playlist/play_state", 0.0f},
                                                {"/kvn//playlist/pause_state", 1.0f},
                                                {"/kvn//playlist/playlistcontainer0/active_cue", 1.0f},
                                                {"/kvn//playlist/playlistcontainer1/active_cue", 3.0f}};
    EXPECT_EQ(values, expected);
}

}  // namespace
}  // namespace kvn_playlist_test
