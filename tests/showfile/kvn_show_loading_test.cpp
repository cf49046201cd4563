// Shows and sets named to the show loader: a name with no readable file
// behind it is refused without a dialog, whoever asked; a show whose set
// part would not load changes neither the set nor the show's name; a
// load's issues reach the operator in the status field, and in the error
// box only when no remote peer asked for the load.
#include <memory>
#include <string>
#include <vector>

#include <wx/log.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include "app/composition/kvn_composition.h"
#include "app/kvnApp.h"
#include "app/kvn_composition_registry.h"
#include "editor/kvn_editor.h"
#include "editor/kvn_linksunten.h"
#include "foundation/files/kvn_fake_modal_dialogs.h"
#include "foundation/report/kvn_report.h"
#include "imgui/docking/kvn_layout_memory.h"
#include "showfile/kvn_show_loading.h"

#include "preload/kvn_patchset_fixture.h"
#include "support/kvn_scoped_install.h"

namespace kvn_patchset_test {
namespace {

// Loads show and set files from disk through kvn_load_showfile and checks what each load leaves in
// the log, the set, the title, the status field and the error boxes. The fixture joins an
// application, an editor and a composition around a set that already holds one patch, so a refused
// load that touched the set shows up in the list of titles. Small helpers write zip shows around a
// chosen set text. A scoped log window gathers box texts in a list, which lets the tests compare
// local and remote loads.
constexpr const char* loading_issues_text = "LS007: Issues during loading, please check log window";

// A show file whose set part holds set_text, with a configuration entry.
void write_show_with_set_part(const fs::path& file, const std::string& set_text) {
    wxFFileOutputStream out(wxString::FromUTF8(file.string()));
    wxZipOutputStream zip(out);
    zip.PutNextEntry("kvn_saved.kvs");
    zip.Write(set_text.data(), set_text.size());
    zip.PutNextEntry("config.xml");
    const std::string config = "<KovantaConfiguration20><Configuration0 /></KovantaConfiguration20>";
    zip.Write(config.data(), config.size());
    // Ends the last entry and writes the zip's central directory while the file stream below is
    // still open.
    zip.Close();
}

// Uses the same root element as the shows that load, so a refusal comes from what is nested inside
// and not from the root's name.
std::string set_of_nested_elements(std::size_t depth) {
    return "<KovantaSet_V2_0>" + kvn_test::nested_xml(depth) + "</KovantaSet_V2_0>";
}

// Runs the patch set fixture on the set and registry of a composition. TearDown takes the objects
// apart explicitly, because app is declared before composition and would otherwise be destroyed
// after it.
class show_loading_test : public patchset_test {
protected:
    void SetUp() override {
        patchset_test::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the rest would go on with a half-built fixture.
        if (HasFatalFailure()) return;
        reset_error_session();     // every error of the test is logged
        set_ref.destroy_target();  // the editor makes the one set
        app = std::make_unique<kvnApp>(composition.config(), composition.modal_dialogs(), composition.undo_history());
        composition.attach(app.get());
        editor = std::make_unique<kvn_editor>(clip_services, composition.editor_shell(), layout_memory);
        editor->attach(composition);  // a load empties the set first
        // Pointed at the composition's set only after the editor is attached, since the fixture's
        // own set was destroyed above.
        set_ref = kvn_wptr<kvn_set>(composition.set());
        app->set_show_name("before.kvn");
        // Marks the old set: as long as titles() gives exactly "Kept", a load has neither emptied
        // nor replaced it.
        add_movie_patch("Kept", "a.mp4", 1);
    }
    // The composition's registry in place of the fixture's own.
    void make_registry() override { program_registry.make(); }
    void drop_registry() override { program_registry.reset(); }
    void TearDown() override {
        // The status field and the editor go first, as both were attached to the composition or
        // its shell. The composition then lets go of the application before that is deleted, so it
        // keeps no dangling pointer.
        status_field.reset();
        editor.reset();
        composition.attach(nullptr);
        app.reset();
        patchset_test::TearDown();
    }
    wxString path_of(const char* name) const { return wxString::FromUTF8((project / name).string()); }

    std::unique_ptr<kvnApp> app;
    kvn_composition composition;
    // Initialised with composition, so it has to stay declared below it.
    kvn_test::composition_registry program_registry{composition};
    kvn_layout_memory layout_memory;
    std::unique_ptr<kvn_editor> editor;
    std::unique_ptr<kvn_linksunten> status_field;
};

TEST_F(show_loading_test, a_load_of_a_missing_file_is_refused_without_a_dialog) {
    const wxString title_before = app->get_title();
    // Folders with show and set suffixes do exist on disk, so a check for mere existence would let
    // them through.
    fs::create_directories(project / "folder.kvn");
    fs::create_directories(project / "folder.kvs");
    const char* names[] = {"missing.kvs", "missing.kvn", "folder.kvn", "folder.kvs"};
    for (const kvn_show_load_origin origin : {kvn_show_load_origin::local, kvn_show_load_origin::remote}) {
        for (const char* name : names) {
            SCOPED_TRACE(name);
            // A fresh fake for each load keeps requests and boxes from adding up. It is declared
            // before the scoped install, which therefore ends first.
            kvn_test::fake_modal_dialogs dialogs;
            kvn_scoped_install<kvn_modal_dialogs> dialogs_installed{dialogs};
            // Each name is loaded once per origin, so without this the message of the local load
            // would also satisfy the remote one.
            log.clear();
            kvn_load_showfile(composition, path_of(name), origin);
            EXPECT_TRUE(dialogs.requests().empty()) << "no file dialog";
            EXPECT_TRUE(dialogs.boxes().empty()) << "no message box";
            EXPECT_TRUE(logged("LS012: Cannot load the show " + path_of(name).utf8_string()));
            EXPECT_EQ(titles(), std::vector<std::string>{"Kept"});
            EXPECT_EQ(app->get_title(), title_before);
        }
    }
}

TEST_F(show_loading_test, a_show_whose_set_part_does_not_load_leaves_the_set_and_the_title) {
    const std::string title_before = app->get_title().utf8_string();
    const struct {
        const char* name;
        std::string set_text;
    } cases[] = {
        {"truncated.kvn", "<KovantaSet_V2_0><KovantaPatch_V2_0 title="},
        {"nested.kvn", set_of_nested_elements(50000)},
        {"wrong_root.kvn", "<KovantaSet_V1_0><KovantaPatch_V2_0 title=\"x\" /></KovantaSet_V1_0>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_show_with_set_part(project / c.name, c.set_text);
        log.clear();
        kvn_load_showfile(composition, path_of(c.name));
        EXPECT_TRUE(logged("LS009: Cannot load the show file " + path_of(c.name).utf8_string()));
        EXPECT_EQ(titles(), std::vector<std::string>{"Kept"});
        EXPECT_EQ(app->get_title().utf8_string(), title_before);
    }

    // The counter-check: an archive from the same writer loads after three refusals, so those came
    // from the set text and not from the way the zip is built.
    write_show_with_set_part(project / "sound.kvn",
                             "<KovantaSet_V2_0><KovantaPatch_V2_0 title=\"New\" /></KovantaSet_V2_0>");
    kvn_load_showfile(composition, path_of("sound.kvn"));
    // Exactly one title, so the load replaced "Kept" and did not add to it.
    EXPECT_EQ(titles(), std::vector<std::string>{"New"}) << "a sound show still loads";
    EXPECT_NE(app->get_title().Find("sound.kvn"), wxNOT_FOUND);
}

// The program's log window in use for one test, showing its error boxes
// into a list; the previous log target comes back afterwards.
class show_loading_log_window {
public:
    // The log target, level and time stamp are global to wxLog, so they are saved before
    // create_log_window can change them.
    explicit show_loading_log_window(kvnApp& app)
        : previous_(wxLog::GetActiveTarget()), level_(wxLog::GetLogLevel()), stamp_(wxLog::GetTimestamp()) {
        app.create_log_window(
            [this](const wxString& text, const wxString&, long) { boxes.push_back(text.utf8_string()); });
    }
    ~show_loading_log_window() {
        // SetActiveTarget hands back the target that was active and leaves its ownership to the
        // caller. If no new one was installed, that is previous_ itself, which must not be
        // deleted.
        wxLog* made = wxLog::SetActiveTarget(previous_);
        if (made != previous_) delete made;
        wxLog::SetLogLevel(level_);
        wxLog::SetTimestamp(stamp_);
    }
    // The callback given to the application captures this, so a copy would not receive the boxes,
    // and its destructor would restore the log a second time.
    show_loading_log_window(const show_loading_log_window&) = delete;
    show_loading_log_window& operator=(const show_loading_log_window&) = delete;

    std::vector<std::string> boxes;

private:
    wxLog* previous_;
    wxLogLevel level_;
    wxString stamp_;
};

TEST_F(show_loading_test, a_load_s_issues_reach_the_operator_and_a_remote_load_opens_no_box) {
    write_show_with_set_part(project / "broken.kvn", "<KovantaSet_V2_0><KovantaPatch_V2_0 title=");
    write_show_with_set_part(project / "sound.kvn",
                             "<KovantaSet_V2_0><KovantaPatch_V2_0 title=\"New\" /></KovantaSet_V2_0>");
    status_field = std::make_unique<kvn_linksunten>();
    status_field->attach(composition.editor_shell());
    // A local object, so the old log target is back before TearDown deletes the application.
    show_loading_log_window window(*app);
    const std::string issues = std::string("[ ") + loading_issues_text + " ]";
    const struct {
        kvn_show_load_origin origin;
        const char* name;
        bool issues;
    } rows[] = {
        {kvn_show_load_origin::local, "sound.kvn", false},   {kvn_show_load_origin::remote, "broken.kvn", true},
        {kvn_show_load_origin::remote, "missing.kvn", true}, {kvn_show_load_origin::local, "broken.kvn", true},
        {kvn_show_load_origin::local, "missing.kvs", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const bool remote = row.origin == kvn_show_load_origin::remote;
        SCOPED_TRACE(remote ? "remote" : "local");
        // Raised before every load, also before the sound one, whose row expects no issues: an
        // older error must not count as an issue of this load.
        KVN_ERROR("T003: An error from before the load");
        // Cleared after the error above, so a box it may have opened is not counted for the load.
        window.boxes.clear();
        // A load without issues has to leave this text standing, as "[ Play ]"; a load with issues
        // replaces it.
        status_field->set_status_text("Play");
        kvn_load_showfile(composition, path_of(row.name), row.origin);
        EXPECT_EQ(status_field->get_status_text().utf8_string(), row.issues ? issues : "[ Play ]");
        // Of the five rows, only the local loads of broken.kvn and missing.kvs expect a box, and
        // exactly one each.
        const std::vector<std::string> expected_boxes =
            row.issues && !remote ? std::vector<std::string>{loading_issues_text} : std::vector<std::string>{};
        EXPECT_EQ(window.boxes, expected_boxes);
        EXPECT_TRUE(app->last_error_text().empty()) << "reported once";
    }
}

}  // namespace
}  // namespace kvn_patchset_test
