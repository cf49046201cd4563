// The PJLink cell: the dry-run lines (the password masked), the PL003
// cases, the six commands with the authentication digest at a scripted
// projector on 127.0.0.1, an absent projector that never holds up the
// action, one worker per cell and host, and workers still running when
// their owner goes.
#include <chrono>
#include <string>
#include <vector>

#include "kvn_playlist_fixture.h"
#include "net/kvn_scripted_tcp_peer.h"
#include "playlist/cells/kvn_pjlink_workers.h"
#include "playlist/cells/kvn_playlistitem_pjlink.h"

namespace kvn_playlist_test {
namespace {

// Tests put one cell in the grid, set its fields directly and call action(), then read the outcome
// from the captured log, from the worker count or from what a scripted projector received.
// use_workers() has to run before the action that needs its port or pause. settle() has to run
// before lines written by workers are read.
class PlaylistPjlinkCellTest : public playlist_fixture {
protected:
    // The reference cast throws if item type 17 is not this class, so a wrong type fails the test.
    // A second call for the same column puts a new item there, so go on with the newest reference.
    kvn_playlistitem_pjlink& pjlink_cell(std::uint32_t column = 0) {
        grid().set_new_item(kvn_pack_position(column, 0), 17);
        return dynamic_cast<kvn_playlistitem_pjlink&>(*grid().get_item(kvn_pack_position(column, 0)));
    }
    // The workers send to port (a scripted projector's) after the pause.
    void use_workers(int port, std::chrono::milliseconds pause = std::chrono::milliseconds(0)) {
        // The new object is constructed before the assignment destroys the previous one, whose
        // destructor joins workers that still run.
        services.workers = std::make_unique<kvn_pjlink_workers>(port, pause);
    }
    // Waits for the workers, then takes in what they logged (the log keeps
    // the lines of other threads until the main thread flushes it).
    bool settle(int seconds) {
        // Waiting comes before flushing: a flush made first would miss whatever a worker logs
        // during the wait.
        const bool idle = services.workers->wait_idle(std::chrono::seconds(seconds));
        wxLog::FlushActive();
        return idle;
    }
    // Matches a substring in message-level lines only and keeps their order, which the use of
    // back() below relies on.
    std::vector<std::string> lines_with(const std::string& part) const {
        std::vector<std::string> found;
        for (const std::string& text : log.texts(wxLOG_Message))
            if (text.find(part) != std::string::npos) found.push_back(text);
        return found;
    }
};

TEST_F(PlaylistPjlinkCellTest, ANewCellIsADryRunThatLogsEachProjectorWithoutItsPassword) {
    auto& cell = pjlink_cell();
    EXPECT_TRUE(cell.dry_run);
    EXPECT_TRUE(cell.pjlink_password.empty());
    EXPECT_EQ(cell.pjlink_action, "Power off");
    EXPECT_EQ(kvn_playlistitem_pjlink::split_beamer_list(cell.beamer_list).size(), 4u);
    cell.action();
    std::vector<std::string> lines = lines_with("PJlink connect ");
    // An assertion that ends the test, because the loop below would pass without checking anything
    // if no line was found.
    ASSERT_EQ(lines.size(), 4u);
    // The two spaces after "password:" enclose the empty password: "password: " + "" + " command:
    // ".
    for (const std::string& line : lines) EXPECT_TRUE(line.ends_with(" password:  command: POWER_OFF")) << line;

    // Drops the four lines of the first action so that the next comparison can expect exactly one.
    log.clear();
    cell.beamer_list = "127.0.0.5";
    cell.pjlink_password = "lanterns";
    cell.pjlink_action = "Video Mute on";
    cell.action();
    EXPECT_EQ(lines_with("PJlink connect "),
              std::vector<std::string>{"PJlink connect 127.0.0.5 password: ******** command: VIDEO_MUTE_ON"});
    // An unknown action name still logs its line, but with nothing after "command: ". The log was
    // not cleared, hence back().
    cell.pjlink_action = "Warp drive";
    cell.action();
    EXPECT_EQ(lines_with("PJlink connect ").back(), "PJlink connect 127.0.0.5 password: ******** command: ");
    // Looks through records of every level, not just the messages that lines_with() sees.
    for (const auto& record : log.records()) EXPECT_EQ(record.text.find("lanterns"), std::string::npos);
    EXPECT_EQ(services.workers->in_flight(), 0u) << "a dry run of addresses starts no worker";
}

TEST_F(PlaylistPjlinkCellTest, EntriesThatAreNoProjectorGetPl003WithTheirPosition) {
    use_workers(kvn_pjlink_workers::projector_port);
    auto& cell = pjlink_cell();
    // Splits into four entries. Positions count from 1 and include the empty entry, so "" is entry
    // 2 and the text is entry 4. Entries 1 and 3 are the two that get a connect line.
    cell.beamer_list = "127.0.0.5,,127.0.0.6,Enter the beamer IP";
    cell.action();
    // Stops here if the workers are not idle, since the log could then still lack lines.
    ASSERT_TRUE(settle(5));
    EXPECT_EQ(lines_with("PL003"),
              (std::vector<std::string>{
                  "PL003: Invalid PJLINK host name / IP address at entry 2 :\"\"",
                  "PL003: Invalid PJLINK host name / IP address at entry 4 :\"Enter the beamer IP\"",
              }));
    EXPECT_EQ(lines_with("PJlink connect ").size(), 2u);
}

TEST_F(PlaylistPjlinkCellTest, EachActionSendsItsCommandWithTheDigestOfThePassword) {
    struct action_row {
        const char* action;
        const char* command;
    };
    // Each command ends in a carriage return. In the AVMT rows the first digit is 1 for Video and
    // 3 for AV, and the last is 1 for on and 0 for off: "AV Mute off" gives 30.
    const action_row rows[] = {
        {"Power on", "%1POWR 1\r"},        {"Power off", "%1POWR 0\r"},   {"Video Mute on", "%1AVMT 11\r"},
        {"Video Mute off", "%1AVMT 10\r"}, {"AV Mute on", "%1AVMT 31\r"}, {"AV Mute off", "%1AVMT 30\r"},
    };
    for (const action_row& row : rows) {
        SCOPED_TRACE(row.action);
        // The protocol's published example of the digest.
        kvn_test::scripted_tcp_peer projector("PJLINK 1 498e4a67\r", "%1POWR=OK\r");
        // Each projector has its own port, so the workers are made anew for each row, once the
        // projector exists to supply it.
        use_workers(projector.port());
        auto& cell = pjlink_cell();
        cell.dry_run = false;
        cell.pjlink_password = "JBMIAProjectorLink";
        cell.beamer_list = "127.0.0.1";
        cell.pjlink_action = row.action;
        cell.action();
        // The 32 hex digits are the MD5 of the greeting's random number followed by the password,
        // 498e4a67JBMIAProjectorLink. Neither changes between rows, so only the command after the
        // digest differs.
        EXPECT_EQ(projector.finish(),
                  std::vector<std::string>{std::string("5d8409bc1c3fa39749434aa3a5c38682") + row.command});
        // Lets the worker end before the projector goes out of scope and the next row replaces the
        // workers.
        ASSERT_TRUE(settle(5));
    }
    for (const auto& record : log.records()) EXPECT_EQ(record.text.find("JBMIAProjectorLink"), std::string::npos);
}

TEST_F(PlaylistPjlinkCellTest, AnAbsentProjectorNeverHoldsUpTheActionAndASecondPlaySkipsItsHost) {
    // Opening and closing a listener yields a local port where nobody listens. The number has to
    // be read before the close.
    kvn_test::loopback_listener closed;
    const int port = closed.port();
    closed.close();
    // The pause keeps the first worker in flight while the three actions and their counts run; the
    // counts below hold only if they finish within it.
    use_workers(port, std::chrono::milliseconds(300));
    auto& cell = pjlink_cell();
    cell.dry_run = false;
    cell.beamer_list = "127.0.0.1";
    cell.action();
    EXPECT_EQ(services.workers->in_flight(), 1u) << "the action returned while its worker waits";
    cell.action();
    EXPECT_EQ(services.workers->in_flight(), 1u);
    // Read without a flush, so this line has to come from the thread that called action(), not
    // from a worker.
    EXPECT_EQ(lines_with("PL014").size(), 1u);
    auto& other = pjlink_cell(0);  // a new cell is another owner
    other.dry_run = false;
    other.beamer_list = "127.0.0.1";
    other.action();
    EXPECT_EQ(services.workers->in_flight(), 2u);
    ASSERT_TRUE(settle(10));
    // Two attempts for three plays: the skipped one never tried to connect.
    EXPECT_EQ(lines_with("kvn_pjlink: could not connect").size(), 2u);
}

TEST_F(PlaylistPjlinkCellTest, WorkersStillPausingEndWhenTheirOwnerGoes) {
    // The pause far exceeds the five seconds allowed below, so a join that sat it out would fail
    // the test.
    use_workers(kvn_pjlink_workers::projector_port, std::chrono::seconds(30));
    auto& cell = pjlink_cell();
    cell.dry_run = false;
    cell.beamer_list = "127.0.0.1,127.0.0.2";
    cell.action();
    EXPECT_EQ(services.workers->in_flight(), 2u);
    const auto before = std::chrono::steady_clock::now();
    services.workers.reset();
    // Brings in lines the workers may have logged; without it the check for an empty result could
    // pass too early.
    wxLog::FlushActive();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5)) << "joined without the pause";
    EXPECT_TRUE(lines_with("kvn_pjlink").empty()) << "a stopped worker sends nothing";
    // Puts an object back so that services.workers is not null when the fixture is torn down.
    services.workers = std::make_unique<kvn_pjlink_workers>();
}

TEST_F(PlaylistPjlinkCellTest, BeamerListAndTheActionNamesAsTheEditorUsesThem) {
    // An empty entry in the middle is kept, which preserves the positions of later ones, while a
    // trailing comma adds none.
    EXPECT_EQ(kvn_playlistitem_pjlink::split_beamer_list("a,,b").size(), 3u);
    EXPECT_EQ(kvn_playlistitem_pjlink::split_beamer_list("a,").size(), 1u);
    wxArrayString entries = kvn_playlistitem_pjlink::split_beamer_list("a,b,c");
    // Emptying an entry removes it on joining: "a", "", "c" becomes "a,c".
    entries[1].clear();
    EXPECT_EQ(kvn_playlistitem_pjlink::join_beamer_list(entries), "a,c");
    const wxArrayString names = kvn_playlistitem_pjlink::pjlink_action_names();
    ASSERT_EQ(names.size(), 6u);
    EXPECT_EQ(names[2], "Video Mute off");
    for (const wxString& name : names) EXPECT_NE(kvn_playlistitem_pjlink::find_action(name), nullptr);

    grid().resize(2, 1);
    auto& first = pjlink_cell(0);
    auto& second = pjlink_cell(1);
    grid().select_position(kvn_pack_position(0, 0));
    // Adds the second cell to the selection, so that edits applied through the first reach both.
    grid().toggle_selection(grid().get_item(kvn_pack_position(1, 0)));
    first.apply_action("AV Mute on");
    first.apply_password("pw");
    EXPECT_EQ(second.pjlink_action, "AV Mute on");
    EXPECT_EQ(second.pjlink_password, "pw");
}

}  // namespace
}  // namespace kvn_playlist_test
