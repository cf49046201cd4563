// System Command, Shutdown and Load Show cells in a real grid on a fake
// engine clock stepped at 30 frames per second, with a launcher that
// records what the cells asked for (and, where a test says so, starts the
// programs for real: a fixture script notes its arguments, folder and
// standard input).
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/config/kvn_settings.h"
#include "foundation/system/kvn_shell_state.h"
#include "kvn_playlist_fixture.h"
#include "playlist/cells/kvn_command_words.h"
#include "playlist/cells/kvn_playlistitem_load_show.h"
#include "playlist/cells/kvn_playlistitem_shutdown.h"
#include "playlist/cells/kvn_playlistitem_sys_command.h"
#include "widgets/kvn_widget_conditions.h"

namespace kvn_playlist_test {
namespace {

namespace fs = std::filesystem;
// The step is about 33.33 ms, so three frames make 100 ms and any multiple of 100 ms is a whole
// number of frames. The waits in these tests rely on that.
constexpr double frame_ms = 1000.0 / 30.0;

// The texts of the conditions waiting on a widget.
struct waiting : kvn_widget {
    // Taking the member pointer through this derived type gives access to the conditions of a
    // plain kvn_widget; the type is never instantiated. A widget that holds no condition list
    // gives an empty vector, so callers need no null check.
    static std::vector<std::string> texts(kvn_widget& widget) {
        const auto& held = widget.*(&waiting::conditions);
        std::vector<std::string> out;
        if (!held) return out;
        for (const t_widget_condition& condition : held->list()) out.push_back(condition.text);
        return out;
    }
};

// Asks the kernel rather than the program, so a folder change made by whatever code in this
// process shows up. Tests read it before and after a start and compare the two.
std::string working_folder_of_this_process() { return fs::read_symlink("/proc/self/cwd").string(); }

// Children of this process that ended and were not reaped.
int zombie_children() {
    int zombies = 0;
    const std::string me = std::to_string(::getpid());
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        // Entries of /proc that are no processes have no readable stat file, and a process can end
        // while the folder is being walked. Both are skipped here instead of failing the count.
        if (!std::getline(stat, line)) continue;
        // pid (name) state ppid ...: the name may hold blanks, so read after ')'.
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 1));
        std::string state;
        std::string parent;
        rest >> state >> parent;
        // With "1234 (record.sh) Z 1200 ..." the part after the bracket gives state "Z" and parent
        // "1200", which counts when this process is 1200. Children of other processes are left
        // out.
        if (parent == me && state == "Z") ++zombies;
    }
    return zombies;
}

template <class Predicate>
bool wait_until(Predicate done, std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Column 0 takes the cells under test and column 1 holds recorders that write to the journal. Time
// stands still unless a test calls set_time(), frame() or run_ms(), so due times can be checked to
// the frame.
class SystemCellsTest : public playlist_fixture {
protected:
    void SetUp() override {
        // The base set-up has to come first, since the lines below already use cfg and the grid.
        playlist_fixture::SetUp();
        bind_report_settings(*cfg);
        // Message boxes start switched on, so dry runs show up in boxes(). Tests of the log route
        // switch this setting off themselves.
        cfg->set(kvn_settings::stability_open_error_message_boxes, true);
        // A round start value makes due times easy to read: a delay of 5000 ms falls due after
        // 105000.
        set_time(100000.0);
        grid().set_grid_size(kvn_pack_position(2, 3));
        grid().clear();
        for (std::uint32_t cue = 0; cue < 3; ++cue) {
            // One recorder per cue notes when that cue is entered and left. They share the
            // fixture's journal, so the order across cues is kept as well.
            grid().place_cell(std::make_shared<recording_cell>(grid(), kvn_pack_position(1, cue), journal));
        }
        grid().set_cue_pointer(0);
    }
    void TearDown() override {
        // The settings are unbound while cfg still exists, before the base class tears down, in
        // the reverse order of SetUp().
        unbind_report_settings(*cfg);
        playlist_fixture::TearDown();
    }

    // Sets the three clocks together: the fixture's exact time, the whole milliseconds of the
    // services and the shell's engine time. Setting just one would let cells and conditions
    // disagree about the present. For example 100033.33 becomes 100033 for the services.
    void set_time(double ms) {
        engine_ms = ms;
        services.now = static_cast<std::int64_t>(std::floor(ms));
        kvn_shell::set_engine_time(ms);
    }
    // One rendered frame: the playlist's update, then the cells'.
    void frame() {
        ++services.frame;
        // Time moves before the updates, so a condition that falls due in this frame is seen in
        // this frame.
        set_time(engine_ms + frame_ms);
        // The playlist is updated before the cells, the order in which a rendered frame runs them.
        playlist->update();
        for (std::uint32_t cue = 0; cue < grid().cue_count(); ++cue) {
            for (std::uint32_t column = 0; column < 2; ++column) {
                // Positions without a cell are skipped; in column 0 that is each cue a test did
                // not fill.
                if (auto cell = grid().get_item(kvn_pack_position(column, cue))) cell->update();
            }
        }
    }
    // Runs whole frames until the given time has passed. The small tolerance in the loop absorbs
    // the rounding of the added thirds: 2000 ms is 60 frames, and without it a sum just below the
    // target would add a 61st.
    void run_ms(double ms) {
        const double until = engine_ms + ms;
        while (engine_ms < until - 1e-6) frame();
    }
    // Puts a new cell of type T into column 0 at the given cue and returns it. The grid holds the
    // cell, so the reference is good while the cell stays in its place. A type code that builds
    // another class makes the reference cast throw, which fails the test.
    template <typename T>
    T& make(std::uint32_t cue) {
        grid().set_new_item(kvn_pack_position(0, cue), T::type_code);
        return dynamic_cast<T&>(*grid().get_item(kvn_pack_position(0, cue)));
    }
    // Looks for a part of a message among the records of level wxLOG_Message. Records add up until
    // log.clear(), so a test that repeats an action must clear the log first or it finds the
    // earlier text.
    bool noted(const std::string& part) const {
        for (const std::string& text : log.texts(wxLOG_Message)) {
            if (text.find(part) != std::string::npos) return true;
        }
        return false;
    }
    // The requests add up over a test, so a size that has not grown proves that the last action
    // opened no box.
    const std::vector<kvn_test::fake_modal_dialogs::box_request>& boxes() const {
        return services.modal_dialogs.boxes();
    }
    // A script that notes its arguments, working folder and standard input
    // into record, then writes done.
    fs::path recording_script() {
        const fs::path script = home.root() / "record.sh";
        // The notes go to a temporary name and are renamed at the end, so a test that sees
        // record.txt can read it whole. The stdout line looks at $$, the script's own process,
        // because inside $(...) standard output is a pipe. The chatter line gives the script some
        // output of its own to discard.
        kvn_test::write_file(script,
                             "#!/bin/sh\n"
                             "out=\"" +
                                 (home.root() / "record.txt").string() +
                                 "\"\n"
                                 "for a in \"$@\"; do echo \"arg:$a\"; done > \"$out.tmp\"\n"
                                 "echo \"pwd:$(pwd)\" >> \"$out.tmp\"\n"
                                 "echo \"stdin:$(readlink /proc/self/fd/0)\" >> \"$out.tmp\"\n"
                                 "echo \"stdout:$(readlink /proc/$$/fd/1)\" >> \"$out.tmp\"\n"
                                 "echo chatter\n"
                                 "mv \"$out.tmp\" \"$out\"\n");
        // The cells start the file directly as a program, so it needs the execute permission.
        fs::permissions(script, fs::perms::owner_all);
        return script;
    }

    // Kept as a double so that the fractions of a frame add up; whole milliseconds would lose a
    // third of a millisecond or more per frame.
    double engine_ms = 0.0;
    // Filled by the recorders in column 1 with entries such as "enter 1/1", column before cue. A
    // test clears it to look at later plays alone.
    std::vector<std::string> journal;
};

// ---- command words ----------------------------------------------------------------

TEST(CommandWordsTest, BlanksSeparateAndQuotesGroup) {
    struct row {
        const char* line;
        std::vector<std::string> words;
    };
    // The rows fix that this is no shell: $HOME, *.kvn and >out stay plain words. Quotes of one
    // kind protect the other kind, a backslash keeps a blank inside a word, and "" gives one empty
    // word where a blank line gives none.
    const row rows[] = {
        {"", {}},
        {"   ", {}},
        {"/bin/true", {"/bin/true"}},
        {"  /usr/bin/app   -a  b ", {"/usr/bin/app", "-a", "b"}},
        {"/opt/rec \"my show\" 'take 2'", {"/opt/rec", "my show", "take 2"}},
        {"/bin/echo \"it's\" 'say \"hi\"'", {"/bin/echo", "it's", "say \"hi\""}},
        {"/bin/echo $HOME *.kvn >out", {"/bin/echo", "$HOME", "*.kvn", ">out"}},
        {"/bin/echo a\\ b", {"/bin/echo", "a b"}},
        {"/bin/echo \"\"", {"/bin/echo", ""}},
    };
    for (const row& each : rows) {
        SCOPED_TRACE(each.line);
        EXPECT_EQ(kvn_command_words::split(wxString::FromUTF8(each.line)), each.words);
    }
    // The description quotes each word, so a blank inside a word can be told from one between
    // words.
    EXPECT_EQ(kvn_command_words::describe({"/bin/echo", "a b"}), "\"/bin/echo\" \"a b\"");
}

// ---- System Command -----------------------------------------------------------------

TEST_F(SystemCellsTest, ADryRunShowsTheCommandLineAndStartsNothing) {
    auto& cell = make<kvn_playlistitem_sys_command>(0);
    // A new cell starts in dry run, so a command cannot run until someone switches that off.
    EXPECT_TRUE(cell.OnlyDoDryRun);
    cell.SystemCommandExecutable = "/usr/local/bin/lights.sh --cue 3";
    cell.SystemCommandWorkingDirectory = "/tmp";
    cell.action();
    ASSERT_EQ(boxes().size(), 1u);
    // The box shows the command line as it was typed, not the quoted words that the log gives
    // after a real start.
    EXPECT_EQ(boxes()[0].message, "/usr/local/bin/lights.sh --cue 3");
    EXPECT_EQ(boxes()[0].caption, "System Command");
    EXPECT_EQ(boxes()[0].style, wxOK);
    EXPECT_TRUE(services.launcher.starts.empty());
    // With message boxes off the text goes to the log.
    cfg->set(kvn_settings::stability_open_error_message_boxes, false);
    cell.action();
    // The count is still one from the first play, so the second play opened no box.
    EXPECT_EQ(boxes().size(), 1u);
    EXPECT_TRUE(noted("/usr/local/bin/lights.sh --cue 3"));
    EXPECT_TRUE(services.launcher.starts.empty());
}

TEST_F(SystemCellsTest, AnEmptyCommandLineDoesNothingWithOrWithoutTheDryRun) {
    auto& cell = make<kvn_playlistitem_sys_command>(0);
    // A usable folder is set, so the empty command line is the one reason left for doing nothing.
    cell.SystemCommandWorkingDirectory = "/tmp";
    for (bool dry_run : {true, false}) {
        cell.OnlyDoDryRun = dry_run;
        cell.action();
    }
    EXPECT_TRUE(boxes().empty());
    EXPECT_TRUE(services.launcher.starts.empty());
    // An empty command line is no error: not even a log line is written.
    EXPECT_TRUE(log.records().empty());
}

TEST_F(SystemCellsTest, AFolderThatCannotBeEnteredGivesPl006AndAFailedStartPl005) {
    // Without a prepared answer the launcher really starts programs, so the failures below come
    // from the operating system.
    services.launcher.answer.reset();  // real starts
    const std::string before = working_folder_of_this_process();
    auto& cell = make<kvn_playlistitem_sys_command>(0);
    cell.OnlyDoDryRun = false;
    // This program exists, so the folder is the only thing that can go wrong in the first part.
    cell.SystemCommandExecutable = "/bin/true";
    const std::string pl006 = "PL006: Could not change directory in kvn_playlistitem_sys_command::action";
    const std::string pl005 = "PL005: Could not start process in kvn_playlistitem_sys_command::action";
    // Empty: nothing is even asked for.
    cell.action();
    EXPECT_TRUE(noted(pl006));
    EXPECT_TRUE(services.launcher.starts.empty());
    // One folder does not exist and the other path is a regular file. Both must count as a folder
    // that cannot be entered.
    for (const char* folder : {"/no/such/folder", "/etc/hostname"}) {
        SCOPED_TRACE(folder);
        log.clear();
        cell.SystemCommandWorkingDirectory = folder;
        cell.action();
        EXPECT_TRUE(noted(pl006));
        // A bad folder and a bad program have separate codes, and each case must report its own
        // and not the other.
        EXPECT_FALSE(noted(pl005));
    }
    log.clear();
    // Now the folder is good and the program is missing, which turns the failure from PL006 into
    // PL005.
    cell.SystemCommandWorkingDirectory = wxString::FromUTF8(home.root().string());
    cell.SystemCommandExecutable = "/no/such/program --flag";
    cell.action();
    EXPECT_TRUE(noted(pl005));
    EXPECT_FALSE(noted(pl006));
    // The folder belongs to the started program. A change in this process would silently alter
    // what its relative paths mean.
    EXPECT_EQ(working_folder_of_this_process(), before);
}

TEST_F(SystemCellsTest, TheProgramRunsInItsFolderWithTheNullDeviceAndLeavesNoZombie) {
    services.launcher.answer.reset();  // real starts
    const std::string before = working_folder_of_this_process();
    const fs::path script = recording_script();
    // The blank in the folder name checks that the folder is passed whole and not split like the
    // command line.
    const fs::path folder = home.root() / "show folder";
    fs::create_directory(folder);
    auto& cell = make<kvn_playlistitem_sys_command>(0);
    cell.OnlyDoDryRun = false;
    // The script path is quoted because the test's root folder may hold blanks. The rest must
    // arrive as three arguments: "cue 1", "b c" and "d".
    cell.SystemCommandExecutable = wxString::FromUTF8("\"" + script.string() + "\" \"cue 1\" 'b c' d");
    cell.SystemCommandWorkingDirectory = wxString::FromUTF8(folder.string());
    playlist->play();
    // Checked right after the start and again at the end, so a change that is undone later would
    // show here.
    EXPECT_EQ(working_folder_of_this_process(), before);
    const fs::path record = home.root() / "record.txt";
    // The script runs beside the test, so its record is awaited in real time. The assertion stops
    // the test before it reads a file that never came.
    ASSERT_TRUE(wait_until([&] { return fs::exists(record); }));
    EXPECT_EQ(kvn_test::read_file(record),
              "arg:cue 1\narg:b c\narg:d\npwd:" + folder.string() + "\nstdin:/dev/null\nstdout:/dev/null\n");
    ASSERT_EQ(services.launcher.starts.size(), 1u);
    // The log describes the words after splitting, so 'b c' comes back in double quotes.
    EXPECT_TRUE(noted("System Command started in \"" + folder.string() + "\": \"" + script.string() +
                      "\" \"cue 1\" \"b c\" \"d\""));
    // A child can be seen for a moment between its end and its reaping, so the count is polled
    // rather than read once.
    EXPECT_TRUE(wait_until([] { return zombie_children() == 0; }));
    EXPECT_EQ(working_folder_of_this_process(), before);
}

TEST_F(SystemCellsTest, AChosenFileFillsOnlyTheShownCellsEmptyFolderAndClearingAsksFirst) {
    auto& shown = make<kvn_playlistitem_sys_command>(0);
    auto& other = make<kvn_playlistitem_sys_command>(1);
    // Both cells are selected and the settings are edited through the first one, which separates
    // edits for the selection from edits for the shown cell.
    grid().select_item(grid().get_item(kvn_pack_position(0, 0)));
    grid().toggle_selection(grid().get_item(kvn_pack_position(0, 1)));
    // The answer is prepared before the call, because choose_command() opens the selector and uses
    // its result at once.
    services.modal_dialogs.choose("/opt/tools/run.sh");
    shown.choose_command();
    EXPECT_EQ(shown.SystemCommandExecutable, "/opt/tools/run.sh");
    EXPECT_EQ(other.SystemCommandExecutable, "/opt/tools/run.sh");
    // The folder is taken from the chosen file, "/opt/tools/run.sh" giving "/opt/tools", and goes
    // to the shown cell alone because its folder was empty.
    EXPECT_EQ(shown.SystemCommandWorkingDirectory, "/opt/tools");
    EXPECT_TRUE(other.SystemCommandWorkingDirectory.empty());
    // A folder that is set stays; a cancelled selector changes nothing.
    services.modal_dialogs.choose("/usr/bin/other");
    shown.choose_command();
    EXPECT_EQ(shown.SystemCommandWorkingDirectory, "/opt/tools");
    services.modal_dialogs.cancel();
    shown.choose_folder();
    EXPECT_EQ(shown.SystemCommandWorkingDirectory, "/opt/tools");
    ASSERT_EQ(services.modal_dialogs.requests().size(), 3u);
    // The first two requests came from choose_command(), the third from choose_folder(), which
    // must ask for a folder and not for a file.
    EXPECT_TRUE(services.modal_dialogs.requests()[2].folder);

    // "X" asks "Clear entry?"; No keeps, Yes clears every selected cell.
    services.modal_dialogs.answer_box(wxID_NO);
    shown.clear_command();
    EXPECT_EQ(shown.SystemCommandExecutable, "/usr/bin/other");
    services.modal_dialogs.answer_box(wxID_YES);
    shown.clear_command();
    EXPECT_TRUE(shown.SystemCommandExecutable.empty());
    EXPECT_TRUE(other.SystemCommandExecutable.empty());
    ASSERT_EQ(boxes().size(), 2u);
    EXPECT_EQ(boxes()[1].message, "Clear entry?");
    // With an empty command line it asks nothing.
    shown.clear_command();
    EXPECT_EQ(boxes().size(), 2u);
}

// ---- Shutdown --------------------------------------------------------------------------

TEST_F(SystemCellsTest, ShutdownIsDueAfterTheSoftwareDelayOrAtOnceForTheSystemAlone) {
    auto& cell = make<kvn_playlistitem_shutdown>(0);
    cell.OnlyDryRun = false;
    cell.action();
    // The software delay of a new cell is 5000 ms, so a play at 100000 waits for 105000.
    EXPECT_EQ(waiting::texts(cell), std::vector<std::string>{"millis > 105000"});
    // The reset drops the waiting condition, so the next play starts from an empty list. The set
    // is a named argument in the call's signature that must be changeable, hence the heap object,
    // which lives until the call ends.
    cell.reset_runtime(0, *std::make_unique<std::set<wxString>>());
    cell.DoSoftware = false;
    cell.DoSystem = true;
    cell.action();
    // The system part alone waits for the present time. Since the test is "greater than", it fires
    // in the next frame and not during the play itself.
    EXPECT_EQ(waiting::texts(cell), std::vector<std::string>{"millis > 100000"});
    cell.stop_running();
    cell.DoSystem = false;
    cell.action();
    // The empty list shows two things: stop_running() dropped the earlier condition, and a play
    // with both parts off adds none.
    EXPECT_TRUE(waiting::texts(cell).empty());
    EXPECT_FALSE(cell.needs_frame_update());
}

TEST_F(SystemCellsTest, TheSoftwareShutdownPostsTheCloseAfterItsDelayAndASecondPlayFiresTwice) {
    auto& cell = make<kvn_playlistitem_shutdown>(0);
    cell.OnlyDryRun = false;
    cell.action();
    run_ms(2000);
    // The second play comes at 102000 and adds a due time of 107000 without replacing the first
    // one, 105000. The time is then 104900, just before the first, after the next wait.
    cell.action();
    run_ms(2900);
    EXPECT_EQ(services.launcher.closes, 0);
    run_ms(200);
    EXPECT_EQ(services.launcher.closes, 1);
    // Changing the delay after the play does not move the due time.
    cell.SoftwareShutdown = 60000;
    run_ms(2000);
    EXPECT_EQ(services.launcher.closes, 2);
    EXPECT_TRUE(services.launcher.starts.empty());
    EXPECT_TRUE(boxes().empty());
}

TEST_F(SystemCellsTest, TheSystemCommandGetsTheDelayInWholeSeconds) {
    struct row {
        std::int32_t delay_ms;
        const char* argument;
    };
    // Milliseconds are cut to whole seconds, not rounded: 1500 gives 1 and 999 gives 0. A negative
    // delay gives 0 rather than a negative argument.
    const row rows[] = {
        {15000, "--on-active=15"}, {1500, "--on-active=1"}, {999, "--on-active=0"}, {-2500, "--on-active=0"}};
    auto& cell = make<kvn_playlistitem_shutdown>(0);
    cell.OnlyDryRun = false;
    cell.DoSoftware = false;
    cell.DoSystem = true;
    for (const row& each : rows) {
        SCOPED_TRACE(each.delay_ms);
        services.launcher.starts.clear();
        cell.SystemShutdown = each.delay_ms;
        cell.action();
        // One frame is enough, because the system part alone falls due at once; the delay is
        // handed to the tool instead.
        frame();
        ASSERT_EQ(services.launcher.starts.size(), 1u);
        const kvn_detached_process::request& asked = services.launcher.starts[0];
        EXPECT_EQ(asked.arguments,
                  (std::vector<std::string>{"/usr/bin/systemd-run", each.argument, "/usr/bin/systemctl", "poweroff"}));
        // The program is named by its full path, so no search along PATH is asked for, and no
        // working folder either.
        EXPECT_FALSE(asked.search_path);
        EXPECT_TRUE(asked.folder.empty());
    }
    EXPECT_TRUE(noted("a system shutdown delay of -2500 ms counts as 0"));
    EXPECT_EQ(services.launcher.closes, 0);
}

TEST_F(SystemCellsTest, TheShutdownToolIsTheSettingAndMustBeAnAbsolutePath) {
    auto& cell = make<kvn_playlistitem_shutdown>(0);
    cell.OnlyDryRun = false;
    cell.DoSoftware = false;
    cell.DoSystem = true;
    cell.SystemShutdown = 42000;
    // The placeholder is filled in wherever it stands, also within a word: 42000 ms turns
    // "{seconds}s" into "42s" and "--in={seconds}" into "--in=42".
    cfg->set_string(kvn_settings::playlist_shutdown_system_command.section,
                    kvn_settings::playlist_shutdown_system_command.key,
                    "/opt/stub/record 'power off' {seconds}s --in={seconds}");
    cell.action();
    frame();
    ASSERT_EQ(services.launcher.starts.size(), 1u);
    EXPECT_EQ(services.launcher.starts[0].arguments,
              (std::vector<std::string>{"/opt/stub/record", "power off", "42s", "--in=42"}));
    EXPECT_TRUE(noted("Shutdown Command started: \"/opt/stub/record\" \"power off\" \"42s\" \"--in=42\""));

    // Refused are a bare name, a relative path and an empty first word. In the last case the
    // absolute path in second place does not help, since the first word is the program.
    for (const char* refused : {"systemctl poweroff", "./poweroff", "'' /bin/true"}) {
        SCOPED_TRACE(refused);
        log.clear();
        services.launcher.starts.clear();
        cfg->set_string(kvn_settings::playlist_shutdown_system_command.section,
                        kvn_settings::playlist_shutdown_system_command.key, refused);
        cell.action();
        frame();
        EXPECT_TRUE(services.launcher.starts.empty());
        EXPECT_TRUE(logged("PL016: The system shutdown command must start with an absolute program path"));
    }
}

TEST_F(SystemCellsTest, ADryRunShowsTheSystemBoxFirstAndDoesNothing) {
    auto& cell = make<kvn_playlistitem_shutdown>(0);
    // The software part is on by default, so both parts now wait for the same 5000 ms.
    cell.DoSystem = true;
    cell.action();
    run_ms(5100);
    ASSERT_EQ(boxes().size(), 2u);
    // Both boxes come in the same play, the system's first. Its text holds the command with the
    // seconds filled in, 15000 ms giving 15, and without the quotes used in the log.
    EXPECT_EQ(boxes()[0].message, "System Shutdown\n/usr/bin/systemd-run --on-active=15 /usr/bin/systemctl poweroff");
    EXPECT_EQ(boxes()[0].caption, "Would shutdown system");
    EXPECT_EQ(boxes()[1].message, "Software Shutdown");
    EXPECT_EQ(boxes()[1].caption, "Would shutdown system");
    EXPECT_TRUE(services.launcher.starts.empty());
    EXPECT_EQ(services.launcher.closes, 0);
    // With message boxes off the texts go to the log.
    cfg->set(kvn_settings::stability_open_error_message_boxes, false);
    cell.action();
    run_ms(5100);
    EXPECT_EQ(boxes().size(), 2u);
    EXPECT_TRUE(noted("System Shutdown\n/usr/bin/systemd-run"));
    EXPECT_TRUE(noted("Software Shutdown"));
}

TEST_F(SystemCellsTest, ResettingTheGridCancelsAPendingShutdown) {
    auto& cell = make<kvn_playlistitem_shutdown>(0);
    cell.OnlyDryRun = false;
    cell.DoSystem = true;
    cell.action();
    run_ms(1000);
    // The reset comes at 101000, before the due time of 105000. The run after it ends at 107000,
    // well past that time, so a condition left behind would have fired.
    grid().reset_all_from(0);
    run_ms(6000);
    EXPECT_EQ(services.launcher.closes, 0);
    EXPECT_TRUE(services.launcher.starts.empty());
    // Leaving the cue keeps it.
    cell.action();
    // post_action() must not cancel as a reset does: the playlist may move on to the next cue
    // while the delay is still running.
    cell.post_action();
    run_ms(5100);
    EXPECT_EQ(services.launcher.closes, 1);
    EXPECT_EQ(services.launcher.starts.size(), 1u);
}

// ---- Load Show ----------------------------------------------------------------------------

TEST_F(SystemCellsTest, PlayingTheCueAsksForTheLoadAndTheShowPlaysAfterTheDelay) {
    auto& cell = make<kvn_playlistitem_load_show>(0);
    cell.show_file = "shows/evening.kvn";
    // Played through the playlist rather than by action(), so the cue pointer moves on and the
    // later automatic Play has a next cue to enter.
    playlist->play();
    ASSERT_EQ(services.launcher.show_loads.size(), 1u);
    // The cell passes on the path as it was entered, with the default delay; it does not load the
    // show itself.
    EXPECT_EQ(services.launcher.show_loads[0], (std::pair<std::string, std::int32_t>{"shows/evening.kvn", 5000}));
    EXPECT_EQ(cell.start_time_ms, 100000);
    EXPECT_TRUE(noted("Load Show: \"shows/evening.kvn\", playing 5000 ms after the load"));
    // The main frame's end of the frame: the load, then the Play condition
    // on the playlist.
    journal.clear();
    // The test takes the part of the main frame here. The condition reads "millis>105000", and its
    // id marks it as the automatic Play.
    playlist->parse_condition(wxString::Format("millis>%lld", static_cast<long long>(services.now) + 5000),
                              kvn_wptr<kvn_widget>(playlist.get()), kvn_playlist::auto_play_id, true);
    run_ms(4900);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(services.playlist_tab_shown, 0);
    run_ms(200);
    EXPECT_EQ(services.playlist_tab_shown, 1);
    // The automatic Play enters cue 1 before cue 0 is left. The journal was cleared after the
    // first play, so these two entries belong to this one.
    EXPECT_EQ(journal, (std::vector<std::string>{"enter 1/1", "exit 1/0"}));
}

TEST_F(SystemCellsTest, AutoPlayOffKeepsMinus33AndDelayZeroAndAnEmptyFileLoadNothingToPlay) {
    auto& cell = make<kvn_playlistitem_load_show>(0);
    cell.show_file = "/srv/b.kvn";
    cell.auto_play = false;
    cell.action();
    // A play with automatic Play off writes the marker -33 into the cell's own delay, so the
    // earlier delay is gone afterwards.
    EXPECT_EQ(cell.auto_play_delay, kvn_playlistitem_load_show::no_auto_play);
    EXPECT_TRUE(noted("Load Show: \"/srv/b.kvn\", no automatic Play"));
    cell.auto_play = true;  // switched on again: -33 stays until edited
    cell.action();
    // Zero is a real delay, an immediate Play after the load, and must stay distinct from the -33
    // that means no Play.
    cell.auto_play_delay = 0;
    cell.action();
    EXPECT_EQ(services.launcher.show_loads, (std::vector<std::pair<std::string, std::int32_t>>{
                                                {"/srv/b.kvn", -33}, {"/srv/b.kvn", -33}, {"/srv/b.kvn", 0}}));
    // An empty file loads nothing and keeps its delay, but the bar runs.
    cell.show_file.clear();
    cell.auto_play = false;
    cell.auto_play_delay = 2000;
    cell.action();
    EXPECT_EQ(services.launcher.show_loads.size(), 3u);
    // Automatic Play is off here too, yet the delay is not replaced by -33, because no load is
    // asked for.
    EXPECT_EQ(cell.auto_play_delay, 2000);
    set_time(engine_ms + 1000);
    // One second of a delay of 2000 ms is half the bar. Leaving the cue sets it back to zero.
    EXPECT_DOUBLE_EQ(cell.get_progress(), 0.5);
    cell.post_action();
    EXPECT_EQ(cell.get_progress(), 0.0);
}

TEST_F(SystemCellsTest, TheProgressBarFollowsTheWarpSpeedAndAFailedRequestGivesPl004) {
    auto& cell = make<kvn_playlistitem_load_show>(0);
    cell.show_file = "c.kvn";
    // At double speed 1000 ms count as 2000 of the 5000 ms delay, which gives 0.4. After 3000 ms
    // in all it is 6000 / 5000 = 1.2: the value is not held at 1.
    services.warp = 2.0;
    cell.action();
    EXPECT_EQ(cell.get_progress(), 0.0);
    set_time(engine_ms + 1000);
    EXPECT_NEAR(cell.get_progress(), 0.4, 1e-6);
    set_time(engine_ms + 2000);
    EXPECT_NEAR(cell.get_progress(), 1.2, 1e-6);
    // The elapsed time is divided by the delay as it stands, so zero gives infinity and -33 a
    // negative value. Code that draws the bar has to cope with both.
    cell.auto_play_delay = 0;
    EXPECT_TRUE(std::isinf(cell.get_progress()));
    cell.auto_play_delay = -33;
    EXPECT_LT(cell.get_progress(), 0.0);

    services.launcher.refuse_show_load = true;
    log.clear();
    // A refused load must end inside action() as a logged message; an exception would otherwise
    // reach the playlist in the middle of a play.
    EXPECT_NO_THROW(cell.action());
    EXPECT_TRUE(noted("PL004: Stability issue during reload show. Please restart."));
}

TEST_F(SystemCellsTest, ACancelledShowFileSelectorAsksBeforeClearingThePath) {
    auto& cell = make<kvn_playlistitem_load_show>(0);
    services.modal_dialogs.choose("/srv/shows/b.kvn");
    cell.choose_show_file();
    EXPECT_EQ(cell.show_file, "/srv/shows/b.kvn");
    // The selector offers show files alone.
    EXPECT_EQ(services.modal_dialogs.requests()[0].wildcard, "Show file (*.kvn)|*.kvn");
    services.modal_dialogs.cancel();
    // Cancelling the selector leads to a question, so two answers are prepared: the cancel for the
    // selector and the button for the box.
    services.modal_dialogs.answer_box(wxID_NO);
    cell.choose_show_file();
    EXPECT_EQ(cell.show_file, "/srv/shows/b.kvn");
    services.modal_dialogs.cancel();
    services.modal_dialogs.answer_box(wxID_YES);
    cell.choose_show_file();
    EXPECT_TRUE(cell.show_file.empty());
    ASSERT_EQ(boxes().size(), 2u);
    // Cancelling the selector and pressing "X" ask with different words, so the texts tell which
    // path opened the box.
    EXPECT_EQ(boxes()[0].message, "Clear filename?");
    // "X" with an empty path asks nothing; with a path "Clear entry?".
    cell.clear_show_file();
    EXPECT_EQ(boxes().size(), 2u);
    cell.show_file = "a.kvn";
    services.modal_dialogs.answer_box(wxID_YES);
    cell.clear_show_file();
    EXPECT_TRUE(cell.show_file.empty());
    EXPECT_EQ(boxes().back().message, "Clear entry?");
}

// ---- remote control --------------------------------------------------------------------------

TEST_F(SystemCellsTest, RemoteControlReachesNoneOfTheSystemSettings) {
    make<kvn_playlistitem_sys_command>(0);
    make<kvn_playlistitem_shutdown>(1);
    make<kvn_playlistitem_load_show>(2);
    for (std::uint32_t cue = 0; cue < 3; ++cue) {
        // Columns and rows count from 1 in an address and from 0 in the grid, so cue 0 in column 0
        // is "column/1/row/1".
        const wxString cell_path = wxString::Format("container/active/column/1/row/%u", cue + 1);
        wxStringTokenizer whole(cell_path, "/", wxTOKEN_STRTOK);
        // First the address of the cell itself must resolve. Otherwise a mistake in the path would
        // make the refusals below pass for the wrong reason.
        ASSERT_EQ(playlist->resolve_address(whole, whole.CountTokens() + 2).target(),
                  grid().get_item(kvn_pack_position(0, cue)).target());
        // The names cover members, file attributes and plausible short forms, each tried on all
        // three kinds of cell. None may resolve, so that a remote message using them cannot change
        // what a cell runs or loads.
        for (const char* setting : {"SystemCommandExecutable", "SystemCommandWorkingDirectory", "ShowFile", "file",
                                    "command", "system_command", "OnlyDoDryRun", "value"}) {
            const wxString address = cell_path + "/" + setting;
            SCOPED_TRACE(address.utf8_string());
            wxStringTokenizer tokens(address, "/", wxTOKEN_STRTOK);
            EXPECT_FALSE(playlist->resolve_address(tokens, tokens.CountTokens() + 2));
        }
    }
}

}  // namespace
}  // namespace kvn_playlist_test
