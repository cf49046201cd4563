// The show loader by name over recording targets: what each kind of name
// loads, the old show lists ("*.kvnshowfile") with their parts in load
// order, show lists that are broken or hostile, rendering blocked only
// while a load runs (also when a loader throws), and which names a remote
// peer may have loaded.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/config/kvn_config.h"
#include "foundation/report/kvn_report.h"
#include "foundation/system/kvn_shell_state.h"
#include "showfile/kvn_show_list_file.h"
#include "showfile/kvn_show_load_targets.h"
#include "showfile/kvn_show_loading.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"
#include "support/kvn_xml_mutations.h"

namespace {

namespace fs = std::filesystem;

// Every call as "set <name>", "show <name>" or "part <n> <name>", each
// with whether rendering was blocked.
class recording_load_targets : public kvn_show_load_targets {
public:
    // Hands the loader the scratch configuration, so the default show name it reads is the one a
    // test has set.
    kvn_config& config() override { return *store; }
    kvn_test::scratch_config store;
    std::vector<std::string> calls;
    // One call without blocked rendering turns this false for good. It is also true when no call
    // came at all, so tests check calls beside it.
    bool blocked_in_every_call = true;
    // The answer load_show_file gives; false plays a show that could not be loaded.
    bool show_loads = true;
    bool set_throws = false;
    // One entry for each report, holding whether a box was asked for; an empty vector means no
    // report was made.
    std::vector<bool> reports_with_box;

    void load_set_file(const wxString& name) override {
        // Recorded before the throw, so the call is seen even when the loader fails.
        record("set " + name.utf8_string());
        if (set_throws) throw std::runtime_error("the set exploded");
    }
    bool load_show_file(const wxString& name) override {
        record("show " + name.utf8_string());
        return show_loads;
    }
    void load_show_part_file(kvn_show_part part, const wxString& name) override {
        // The part is written as the number of its enum value, so the expected texts in the tests
        // depend on the enum's numbering.
        record("part " + std::to_string(static_cast<int>(part)) + " " + name.utf8_string());
    }
    void clear_last_error_text() override {}
    void report_loading_issues(bool with_box) override { reports_with_box.push_back(with_box); }

private:
    void record(const std::string& call) {
        calls.push_back(call);
        blocked_in_every_call = blocked_in_every_call && kvn_shell::rendering_suspended();
    }
};

class ShowListLoading : public ::testing::Test {
protected:
    kvn_test::temp_home home;
    kvn_test::log_recorder log;
    recording_load_targets targets;
    // Refers into targets, so it must be declared after it.
    kvn_test::scratch_config& config = targets.store;
    fs::path folder;

    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // display.
        ASSERT_TRUE(kvn_test::require_gui()) << "no display (run under xvfb-run)";
        folder = home.root() / "shows";
        fs::create_directories(folder);
        // Without a default show an empty name has nothing to fall back on; the test that wants
        // one sets it itself.
        config->set_string("/windows/misc/", "defaultshowfile", "");
        reset_error_session();  // every error of the test is logged
    }

    // A file in the folder holding text; its full name.
    std::string write(const std::string& name, const std::string& text = "bytes") {
        kvn_test::write_file(folder / name, text);
        return (folder / name).string();
    }
    kvn_show_load_outcome load(const std::string& name, kvn_show_load_origin origin = kvn_show_load_origin::local) {
        return kvn_load_showfile(targets, wxString::FromUTF8(name), origin);
    }
    bool logged(const std::string& text) const {
        // Looks for a part of a line, so callers can give just the beginning of a message and
        // leave out a reason that may vary.
        for (const std::string& line : log.texts(wxLOG_Error))
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
};

TEST_F(ShowListLoading, an_empty_name_without_a_default_show_loads_nothing) {
    EXPECT_EQ(load(""), kvn_show_load_outcome::nothing);
    EXPECT_TRUE(targets.calls.empty());
    EXPECT_TRUE(targets.reports_with_box.empty()) << "not even a report";
    EXPECT_TRUE(log.texts(wxLOG_Error).empty());
    EXPECT_FALSE(kvn_shell::rendering_suspended());

    const std::string set = write("default.kvs");
    config->set_string("/windows/misc/", "defaultshowfile", set);
    // The default show's name is treated like a given one: it ends in .kvs, so the outcome is that
    // of a set.
    EXPECT_EQ(load(""), kvn_show_load_outcome::set);
    EXPECT_EQ(targets.calls, std::vector<std::string>{"set " + set}) << "the default show";
}

TEST_F(ShowListLoading, each_kind_of_name_goes_to_its_loader_with_rendering_blocked) {
    // "setkvs" has no dot and still goes to the set loader, so the ending is compared as bare
    // letters.
    const std::string set = write("a.kvs"), show = write("b.kvn"), bare = write("setkvs");
    EXPECT_EQ(load(set), kvn_show_load_outcome::set);
    EXPECT_EQ(load(show), kvn_show_load_outcome::show);
    EXPECT_EQ(load(bare), kvn_show_load_outcome::set) << "no dot needed";
    targets.show_loads = false;
    // The loader was called, yet the outcome is nothing: for a show the outcome follows the
    // loader's answer, not just the kind of name.
    EXPECT_EQ(load(show), kvn_show_load_outcome::nothing) << "a show that did not load";
    EXPECT_EQ(targets.calls, (std::vector<std::string>{"set " + set, "show " + show, "set " + bare, "show " + show}));
    EXPECT_TRUE(targets.blocked_in_every_call);
    EXPECT_FALSE(kvn_shell::rendering_suspended());
    // Four loads, four reports; the show that failed to load is reported too.
    EXPECT_EQ(targets.reports_with_box, (std::vector<bool>{true, true, true, true}));
    load(set, kvn_show_load_origin::remote);
    EXPECT_FALSE(targets.reports_with_box.back()) << "a remote load opens no box";
}

TEST_F(ShowListLoading, an_upper_case_kvn_ending_is_read_as_a_show_list_and_loads_nothing) {
    const std::string name = write("show.KVN", std::string("PK\x03\x04", 4) + " a zip archive");
    // The ending is compared with its case, so this name is not taken for a show and falls through
    // to the show list reader, which cannot read it. The outcome tells which way the name went,
    // not that something was loaded.
    EXPECT_EQ(load(name), kvn_show_load_outcome::show_list);
    EXPECT_TRUE(targets.calls.empty());
    EXPECT_TRUE(logged("LS012: Cannot load the show list " + name));
}

TEST_F(ShowListLoading, a_show_list_loads_every_named_part_in_order) {
    const char* kinds[] = {"kvs", "kvnpreload", "kvnkeystone2", "kvnplaylist", "midi", "dmx", "keys"};
    std::vector<std::string> files;
    for (const char* kind : kinds) files.push_back(write(std::string("part.") + kind));
    // The attributes in another order than the parts load.
    const std::string list = write("old.kvnshowfile",
                                   "<?xml version=\"1.0\" ?>\n<kvn_showfile>\n"
                                   "<other setfile=\"" +
                                       files[6] +
                                       "\" />\n"
                                       "<showfilemembers keyboardfile=\"" +
                                       files[6] + "\" dmxfile=\"" + files[5] + "\" midifile=\"" + files[4] +
                                       "\" playlistfile=\"" + files[3] + "\" keystonefile=\"" + files[2] +
                                       "\" preloadfile=\"" + files[1] + "\" setfile=\"" + files[0] +
                                       "\" version=\"7\" />\n"
                                       "<showfilemembers setfile=\"second\" />\n"
                                       "</kvn_showfile>\n");
    EXPECT_EQ(load(list), kvn_show_load_outcome::show_list);
    // The order is fixed by the loader and follows neither the attributes nor the part numbers:
    // the keystone (3) comes before the playlist (2), and midi (6) before dmx (5). The set has a
    // loader of its own and therefore no number.
    const std::vector<std::string> expected = {
        "set " + files[0],    "part 1 " + files[1], "part 3 " + files[2], "part 2 " + files[3],
        "part 6 " + files[4], "part 5 " + files[5], "part 7 " + files[6],
    };
    EXPECT_EQ(targets.calls, expected);
    EXPECT_TRUE(targets.blocked_in_every_call);
    EXPECT_TRUE(log.texts(wxLOG_Error).empty());
}

TEST_F(ShowListLoading, a_show_list_loads_only_the_parts_it_names_and_skips_missing_files) {
    const std::string keystone = write("wall.kvnkeystone2");
    // An empty attribute counts as not named: the set loader is not called for it.
    EXPECT_EQ(load(write("k.kvnshowfile", "<kvn_showfile><showfilemembers keystonefile=\"" + keystone +
                                              "\" setfile=\"\" /></kvn_showfile>")),
              kvn_show_load_outcome::show_list);
    EXPECT_EQ(targets.calls, std::vector<std::string>{"part 3 " + keystone}) << "only the keystone";

    targets.calls.clear();
    const std::string missing = (folder / "gone.kvs").string();
    // The missing set comes first in load order, so the keystone after it shows that the load went
    // on.
    load(write("m.kvnshowfile", "<kvn_showfile><showfilemembers setfile=\"" + missing + "\" keystonefile=\"" +
                                    keystone + "\" /></kvn_showfile>"));
    EXPECT_TRUE(logged("LS012: Cannot load the show " + missing)) << "a missing part is never asked for";
    EXPECT_EQ(targets.calls, std::vector<std::string>{"part 3 " + keystone}) << "the other parts still load";
}

TEST_F(ShowListLoading, a_broken_or_hostile_show_list_loads_nothing) {
    // An empty why accepts whatever reason the reader gives; the others pin the beginning of the
    // reason. "nested" goes 50000 deep against a limit of 256, and "huge" passes the size limit by
    // ten spaces even before its tags are counted.
    const struct {
        const char* name;
        std::string text;
        const char* why;
    } cases[] = {
        {"broken", "<kvn_showfile><showfilemembers setfile=\"a.kvs\"", ""},
        {"empty", "", ""},
        {"wrong_root", "<kvn_show><showfilemembers setfile=\"a.kvs\" /></kvn_show>", "it has no kvn_showfile element"},
        {"no_members", "<kvn_showfile><members setfile=\"a.kvs\" /></kvn_showfile>",
         "it has no showfilemembers element"},
        {"nested", "<kvn_showfile>" + kvn_test::nested_xml(50000) + "</kvn_showfile>",
         "its elements nest deeper than 256"},
        {"huge", "<kvn_showfile>" + std::string(kvn_show_list_file::max_file_bytes + 10, ' ') + "</kvn_showfile>",
         "it is larger than"},
    };
    write("a.kvs");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the errors of the case before, so the message found below belongs to this one.
        log.clear();
        const std::string list = write(std::string(c.name) + ".kvnshowfile", c.text);
        // A refused list still gives show_list, so a caller cannot tell from the outcome whether
        // parts were loaded; the empty calls and the log show it here.
        EXPECT_EQ(load(list), kvn_show_load_outcome::show_list);
        EXPECT_TRUE(targets.calls.empty());
        EXPECT_TRUE(logged("LS012: Cannot load the show list " + list + ": " + c.why));
    }
    EXPECT_FALSE(kvn_shell::rendering_suspended());
}

TEST_F(ShowListLoading, mutated_show_lists_load_their_parts_or_are_refused_with_a_code_loading_nothing) {
    const char* kinds[] = {"kvs", "kvnpreload", "kvnkeystone2", "kvnplaylist", "midi", "dmx", "keys"};
    std::vector<std::string> files;
    for (const char* kind : kinds) files.push_back(write(std::string("part.") + kind));
    // The parts it names exist on disk, so a mutation that leaves the list readable can really
    // lead to loaded parts.
    const std::string valid = "<?xml version=\"1.0\" ?>\n<kvn_showfile>\n<showfilemembers keyboardfile=\"" + files[6] +
                              "\" dmxfile=\"" + files[5] + "\" midifile=\"" + files[4] + "\" playlistfile=\"" +
                              files[3] + "\" keystonefile=\"" + files[2] + "\" preloadfile=\"" + files[1] +
                              "\" setfile=\"" + files[0] + "\" version=\"7\" />\n</kvn_showfile>\n";
    const kvn_test::kvn_xml_mutations mutations(10, valid);
    for (int n = 0; n < kvn_test::kvn_xml_mutations::case_count; ++n) {
        // Errors, log and calls start afresh in each round; otherwise an error of an earlier round
        // could be mistaken for one of this round.
        reset_error_session();
        log.clear();
        targets.calls.clear();
        const std::string list = write("case_" + std::to_string(n) + ".kvnshowfile", mutations.text(n));
        // The outcome is not looked at, as a mutated list may rightly load or be refused. What
        // must hold either way is checked below.
        load(list);
        std::filesystem::remove(list);
        for (const std::string& error : log.texts(wxLOG_Error))
            ASSERT_TRUE(kvn_test::kvn_xml_mutations::coded(error)) << "case " << n << ": " << error;
        // Refusing a list is all or nothing: once this error is logged no part may have been
        // loaded. Other errors, such as a part's file that is missing, may stand beside loaded
        // parts.
        if (logged("LS012: Cannot load the show list " + list)) {
            ASSERT_TRUE(targets.calls.empty()) << "case " << n << ": refused, yet parts loaded";
        }
        ASSERT_FALSE(kvn_shell::rendering_suspended()) << "case " << n;
    }
}

TEST_F(ShowListLoading, rendering_comes_back_when_a_loader_throws) {
    targets.set_throws = true;
    // The exception reaches the caller unchanged, so the blocking has to be undone while it
    // passes.
    EXPECT_THROW(load(write("a.kvs")), std::runtime_error);
    EXPECT_FALSE(kvn_shell::rendering_suspended());
    // The same through a show list, where the set is loaded from within the list's load. c.kvs is
    // written first, since a missing file would be skipped and nothing would throw.
    EXPECT_THROW(load(write("b.kvnshowfile",
                            "<kvn_showfile><showfilemembers setfile=\"" + write("c.kvs") + "\" /></kvn_showfile>")),
                 std::runtime_error);
    EXPECT_FALSE(kvn_shell::rendering_suspended());
}

TEST_F(ShowListLoading, a_remote_peer_may_have_only_existing_show_set_and_list_files_loaded) {
    // A folder with a good ending: the name alone would pass, so the refusal must come from the
    // check for a regular file.
    fs::create_directories(folder / "folder.kvn");
    const struct {
        std::string name;
        std::string why;  // empty: taken
    } cases[] = {
        {write("a.kvn"), ""},
        {write("b.kvs"), ""},
        {write("c.kvnshowfile"), ""},
        {"", "the name is empty"},
        {write("notes.txt"), "not a .kvn, .kvs or .kvnshowfile file: "},
        {write("upper.KVN"), "not a .kvn, .kvs or .kvnshowfile file: "},
        {write("setkvs"), "not a .kvn, .kvs or .kvnshowfile file: "},
        {(folder / "missing.kvn").string(), "not an existing regular file: "},
        {(folder / "folder.kvn").string(), "not an existing regular file: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty text means the name is accepted. The refusals end with the name itself, apart
        // from the one for an empty name, which has nothing to show; the comparison below adds the
        // name accordingly.
        const std::string refusal = kvn_remote_show_refusal(wxString::FromUTF8(c.name)).utf8_string();
        if (c.why.empty())
            EXPECT_EQ(refusal, "");
        else
            EXPECT_EQ(refusal, c.why == "the name is empty" ? c.why : c.why + c.name);
    }
}

}  // namespace
