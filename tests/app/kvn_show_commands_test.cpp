// The main frame's show commands over a real editor (the show object) and
// recording shell services: the recent-show list read from and written to
// the settings, Load and Save as.. putting the current show on top, a recent
// entry loading without reordering, New Show, the old show list's file
// dialog and message, loads by name with the comparison after a show only,
// remote requests refused unless they name an existing show file, and the
// show a playlist cell asks for, started after its delay.
#include <memory>
#include <string>
#include <vector>

#include <tinyxml.h>

#include <wx/filedlg.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include "app/composition/kvn_composition.h"
#include "app/kvnApp.h"
#include "app/kvnFrame.h"
#include "app/kvn_composition_registry.h"
#include "app/kvn_engine_objects.h"
#include "app/kvn_main_menu.h"
#include "app/kvn_shell_services.h"
#include "app/kvn_show_commands.h"
#include "editor/kvn_editor.h"
#include "foundation/files/kvn_fake_modal_dialogs.h"
#include "foundation/report/kvn_report.h"
#include "foundation/system/kvn_shell_state.h"
#include "imgui/docking/kvn_layout_memory.h"
#include "keystone/kvn_keystone2.h"
#include "playlist/kvn_playlist_file.h"
#include "preload/kvn_preloadbank.h"
#include "showfile/kvn_show_parts.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_widget.h"
#include "widgets/kvn_widget_kind.h"
#include "widgets/undo/kvn_undo_history.h"

#include "app/kvn_fake_shell_services.h"
#include "preload/kvn_patchset_fixture.h"
#include "support/kvn_scoped_install.h"
#include "support/kvn_test_working_folder.h"

namespace kvn_patchset_test {
namespace {

// A playlist that records the conditions it is handed.
class recording_playlist : public kvn_widget {
public:
    int get_type_id() const override { return kvn_widget_kind::panel; }
    void parse_condition(const wxString& text, const kvn_wptr<kvn_widget>& target, std::int32_t number,
                         bool once) override {
        conditions.push_back({text.utf8_string(), target.target(), number, once});
    }
    struct condition {
        std::string text;
        kvn_widget* target;
        std::int32_t number;
        bool once;
    };
    std::vector<condition> conditions;
};

// The shell services of the show commands: the test's editor and playlist,
// and loads by name recorded and answered with a chosen outcome.
using show_command_services = kvn_test::fake_shell_services;

class show_commands_test : public patchset_test {
protected:
    void SetUp() override {
        patchset_test::SetUp();
        if (HasFatalFailure()) return;
        reset_error_session();
        set_ref.destroy_target();  // the editor makes the one set
        app = std::make_unique<kvnApp>(composition.config(), composition.modal_dialogs(), composition.undo_history());
        composition.attach(app.get());
        editor = std::make_unique<kvn_editor>(clip_services, composition.editor_shell(), layout_memory);
        services.show_object = editor.get();
        for (unsigned n = 0; n < 10; ++n) composition.config().set_string("/filesaving/lastfile/", recent_key(n), "");
    }
    // The composition's registry in place of the fixture's own.
    void make_registry() override { program_registry.make(); }
    void drop_registry() override { program_registry.reset(); }
    void TearDown() override {
        if (frame) frame->Destroy();
        frame = nullptr;
        editor.reset();
        composition.attach(nullptr);
        app.reset();
        patchset_test::TearDown();
    }

    static std::string recent_key(unsigned n) { return "mru_showfile" + std::to_string(n); }
    // The frame, made once the test has written the settings it reads.
    kvn_show_commands& commands() {
        if (!frame) {
            frame = new kvnFrame(composition.config(), composition.modal_dialogs(), nullptr, "show commands",
                                 wxDefaultPosition, wxSize(400, 300));
            frame->show_commands().attach(&services);
        }
        return frame->show_commands();
    }
    std::vector<std::string> recent() {
        std::vector<std::string> paths;
        wxFileHistory& list = commands().recent_shows();
        for (std::size_t i = 0; i < list.GetCount(); ++i) paths.push_back(list.GetHistoryFile(i).utf8_string());
        return paths;
    }
    std::vector<std::string> stored_recent() {
        std::vector<std::string> paths;
        for (unsigned n = 0; n < 10; ++n)
            paths.push_back(composition.config().get_string("/filesaving/lastfile/", recent_key(n), "none"));
        return paths;
    }
    std::string path_of(const std::string& name) const { return (project / name).string(); }

    kvn_test::fake_modal_dialogs dialogs;
    kvn_scoped_install<kvn_modal_dialogs> dialogs_installed{dialogs};
    std::unique_ptr<kvnApp> app;
    kvn_composition composition;
    kvn_test::composition_registry program_registry{composition};
    kvn_layout_memory layout_memory;
    std::unique_ptr<kvn_editor> editor;
    show_command_services services;
    kvnFrame* frame = nullptr;
};

TEST_F(show_commands_test, ten_stored_recent_shows_give_nine_newest_first) {
    for (unsigned n = 0; n < 10; ++n)
        composition.config().set_string("/filesaving/lastfile/", recent_key(n), path_of(std::to_string(n) + ".kvn"));
    composition.config().set_string("/filesaving/lastfile/", recent_key(4), "");
    std::vector<std::string> expected;
    for (const int n : {0, 1, 2, 3, 5, 6, 7, 8, 9}) expected.push_back(path_of(std::to_string(n) + ".kvn"));
    EXPECT_EQ(recent(), expected) << "an empty key is skipped, so key 9 stays";

    frame->Destroy();
    frame = nullptr;
    composition.config().set_string("/filesaving/lastfile/", recent_key(4), path_of("4.kvn"));
    expected.clear();
    for (int n = 0; n < 9; ++n) expected.push_back(path_of(std::to_string(n) + ".kvn"));
    EXPECT_EQ(recent(), expected) << "with all ten keys set, key 9 falls off";
}

TEST_F(show_commands_test, a_recent_show_moves_to_the_top_and_the_list_is_stored) {
    commands();
    for (unsigned n = 3; n < 10; ++n) composition.config().set_string("/filesaving/lastfile/", recent_key(n), "kept");
    for (const char* name : {"c.kvn", "b.kvs", "a.kvn"}) commands().add_recent_show(path_of(name));
    commands().add_recent_show(path_of("b.kvs"));  // a set loaded with Load Set
    const std::vector<std::string> expected = {path_of("b.kvs"), path_of("a.kvn"), path_of("c.kvn")};
    EXPECT_EQ(recent(), expected);
    std::vector<std::string> stored = expected;
    stored.resize(10, "kept");  // beyond the count, untouched
    EXPECT_EQ(stored_recent(), stored);

    // A recent entry loads without reordering the list.
    commands().load_recent_show(2);
    commands().load_recent_show(3);  // past the list
    EXPECT_EQ(services.loads, std::vector<std::string>{"local " + path_of("c.kvn")});
    EXPECT_EQ(recent(), expected);
}

TEST_F(show_commands_test, load_and_save_as_put_the_current_show_on_top) {
    commands().add_recent_show(path_of("old.kvn"));
    // Without a file yet, a cancelled dialog adds nothing.
    dialogs.cancel();
    commands().load_show();
    dialogs.cancel();
    commands().save_show_as();
    EXPECT_EQ(recent(), std::vector<std::string>{path_of("old.kvn")});

    dialogs.choose(wxString::FromUTF8(path_of("saved.kvn")));
    commands().save_show_as();
    ASSERT_TRUE(fs::exists(project / "saved.kvn"));
    EXPECT_EQ(recent(), (std::vector<std::string>{path_of("saved.kvn"), path_of("old.kvn")}));

    commands().add_recent_show(path_of("old.kvn"));
    dialogs.choose(wxString::FromUTF8(path_of("saved.kvn")));
    commands().load_show();
    EXPECT_EQ(recent(), (std::vector<std::string>{path_of("saved.kvn"), path_of("old.kvn")}));
    EXPECT_EQ(dialogs.requests().back().style & wxFD_OPEN, wxFD_OPEN);

    // A cancelled Load still puts the current show on top.
    commands().add_recent_show(path_of("old.kvn"));
    dialogs.cancel();
    commands().load_show();
    EXPECT_EQ(recent().front(), path_of("saved.kvn"));
    EXPECT_TRUE(services.loads.empty()) << "the show object loads by itself";
}

TEST_F(show_commands_test, new_show_asks_to_save_and_empties_the_show_name) {
    app->set_show_name(wxString::FromUTF8(path_of("running.kvn")));
    for (const int answer : {wxID_NO, wxID_YES, wxID_CANCEL}) {
        SCOPED_TRACE(answer);
        dialogs.answer_box(answer);
        dialogs.cancel();  // the save's file dialog, when asked
        const std::size_t file_dialogs = dialogs.requests().size();
        EXPECT_EQ(commands().new_show(), answer != wxID_CANCEL);
        ASSERT_FALSE(dialogs.boxes().empty());
        EXPECT_EQ(dialogs.boxes().back().caption, "Save current show");
        EXPECT_EQ(dialogs.boxes().back().message, "Do you want to save the current show?");
        EXPECT_EQ(dialogs.boxes().back().style, wxYES_NO | wxCANCEL | wxCENTRE | wxICON_QUESTION | wxSTAY_ON_TOP);
        EXPECT_EQ(dialogs.requests().size(), file_dialogs + (answer == wxID_YES ? 1 : 0)) << "saved on Yes only";
        EXPECT_EQ(app->get_title().Find("running.kvn") == wxNOT_FOUND, answer != wxID_CANCEL)
            << "Cancel keeps the show's name";
        app->set_show_name(wxString::FromUTF8(path_of("running.kvn")));
    }
}

// The playlist's cells as its file holds them.
std::string playlist_text(kvn_editor& editor) {
    auto* file = dynamic_cast<kvn_playlist_file*>(editor.show_parts().get(kvn_show_part::playlist));
    if (!file) return "no playlist";
    TiXmlDocument document;
    file->save_xml(document);
    TiXmlPrinter printer;
    document.Accept(&printer);
    return printer.CStr();
}

// File, New Show through the frame: Cancel in its question leaves the
// playlist and the keystone as they are; No clears the playlist and puts
// the keystone back to one element, which Undo brings back.
TEST_F(show_commands_test, new_show_clears_the_playlist_and_resets_the_keystone_unless_cancelled) {
    commands();
    frame->attach(&services);
    services.list = composition.playlist();
    services.the_set = composition.set();
    auto* keystone = dynamic_cast<kvn_keystone2*>(editor->show_parts().get(kvn_show_part::keystone));
    ASSERT_NE(keystone, nullptr);
    ASSERT_NE(services.list.target(), nullptr);
    kvn_test::write_file(project / "cues.kvnplaylist",
                         "<kovanta_playlist_file KovantaPlaylistVersion2=\"5014\"><KovantaPlaylistContainerVersion2>"
                         "<PlaylistContainerCol><PlaylistItemIo Type=\"5\" IOCommand=\"keyboard (a)\" />"
                         "</PlaylistContainerCol></KovantaPlaylistContainerVersion2></kovanta_playlist_file>");
    ASSERT_TRUE(
        editor->show_parts().get(kvn_show_part::playlist)->load_from(wxString::FromUTF8(path_of("cues.kvnplaylist"))));
    ASSERT_NE(playlist_text(*editor).find("keyboard (a)"), std::string::npos);
    keystone->create_grid_with_undo(2, 2, false, false);
    const std::size_t grid_elements = keystone->elements().size();
    app->set_show_name(wxString::FromUTF8(path_of("running.kvn")));
    log.clear();

    dialogs.answer_box(wxID_CANCEL);
    frame->run_command(kvn_main_menu::new_show);
    EXPECT_NE(playlist_text(*editor).find("keyboard (a)"), std::string::npos) << "Cancel keeps the playlist";
    EXPECT_EQ(keystone->elements().size(), grid_elements) << "Cancel keeps the keystone";
    EXPECT_NE(app->get_title().Find("running.kvn"), wxNOT_FOUND);

    dialogs.answer_box(wxID_NO);
    frame->run_command(kvn_main_menu::new_show);
    EXPECT_EQ(playlist_text(*editor).find("keyboard (a)"), std::string::npos) << "the playlist was cleared";
    EXPECT_EQ(keystone->elements().size(), grid_elements - 3) << "four grid elements became one";
    EXPECT_FALSE(logged("not available yet"));
    kvn_app_context::current().undo_history().undo_last();
    EXPECT_EQ(keystone->elements().size(), grid_elements) << "Undo brings the keystone back";
}

// Preload, Import Multiple Clips opens the bank's media dialog for several
// files; the chosen files wait for the import from the first place on.
TEST_F(show_commands_test, import_multiple_clips_opens_the_preload_banks_media_dialog) {
    commands();
    frame->attach(&services);
    auto* bank = dynamic_cast<kvn_preloadbank*>(editor->show_parts().get(kvn_show_part::preload_bank));
    ASSERT_NE(bank, nullptr);
    dialogs.choose(wxString::FromUTF8((project / "media" / "a.mp4").string()));
    frame->run_command(kvn_main_menu::import_clips);
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(dialogs.requests()[0].message, "Open Media");
    EXPECT_EQ(dialogs.requests()[0].style, wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE);
    EXPECT_TRUE(bank->is_import_pending());
    EXPECT_EQ(bank->get_import_start(), 0);
    bank->finish_import(false, 0);
}

// A show file holding only the given set.
void write_show_with_set(const fs::path& file, const std::string& set_text) {
    wxFFileOutputStream out(wxString::FromUTF8(file.string()));
    wxZipOutputStream zip(out);
    zip.PutNextEntry("kvn_saved.kvs");
    zip.Write(set_text.data(), set_text.size());
    zip.Close();
}

// The "movie" names of the set in a show file, in order.
std::vector<std::string> stored_movies(const fs::path& file) {
    wxFFileInputStream in(wxString::FromUTF8(file.string()));
    wxZipInputStream zip(in);
    std::string text;
    while (std::unique_ptr<wxZipEntry> entry{zip.GetNextEntry()}) {
        if (entry->GetName() != "kvn_saved.kvs") continue;
        char buffer[4096];
        while (zip.Read(buffer, sizeof buffer).LastRead() > 0) text.append(buffer, zip.LastRead());
    }
    TiXmlDocument document;
    document.Parse(text.c_str());
    std::vector<std::string> movies;
    const TiXmlElement* set = document.FirstChildElement("KovantaSet_V2_0");
    for (const TiXmlElement* patch = set ? set->FirstChildElement("KovantaPatch_V2_0") : nullptr; patch;
         patch = patch->NextSiblingElement("KovantaPatch_V2_0")) {
        for (const TiXmlElement* track = patch->FirstChildElement("Track"); track;
             track = track->NextSiblingElement("Track")) {
            for (const TiXmlElement* clip = track->FirstChildElement("Clip"); clip;
                 clip = clip->NextSiblingElement("Clip"))
                movies.emplace_back(clip->Attribute("movie") ? clip->Attribute("movie") : "");
        }
    }
    return movies;
}

// Save as.. into another folder: the set's media names stay those of the
// same files, relative to the new show's folder where they lie below it
// and in full where they do not; a name that names no file stays as it
// was. Loaded again from there, the show names the same files.
TEST_F(show_commands_test, a_show_saved_into_another_folder_names_the_same_media) {
    const fs::path first = project / "shows" / "first";
    touch(first / "media" / "a.mp4");
    fs::create_directories(project / "elsewhere");
    editor->attach(static_cast<kvn_show_model&>(composition));  // a load empties the set first
    write_show_with_set(first / "show.kvn", "<KovantaSet_V2_0><KovantaPatch_V2_0 title=\"A\"><Track>" +
                                                stored_clip_on_slot(40, "media/a.mp4", 0) +
                                                stored_clip_on_slot(41, "media/gone.mp4", 1) +
                                                "</Track></KovantaPatch_V2_0></KovantaSet_V2_0>");
    ASSERT_TRUE(editor->load_from(wxString::FromUTF8((first / "show.kvn").string())));
    const std::string full = (first / "media" / "a.mp4").string();
    const struct {
        fs::path target;
        std::string movie;
    } rows[] = {
        {first / "again.kvn", "media/a.mp4"},
        {project / "shows" / "above.kvn", "first/media/a.mp4"},
        {project / "elsewhere" / "saved1.kvn", full},
        {first / "back.kvn", "media/a.mp4"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.target.string());
        dialogs.choose(wxString::FromUTF8(row.target.string()));
        commands().save_show_as();
        ASSERT_TRUE(fs::exists(row.target));
        EXPECT_EQ(stored_movies(row.target), (std::vector<std::string>{row.movie, "media/gone.mp4"}));
        // The next save starts from the show as loaded from there.
        ASSERT_TRUE(editor->load_from(wxString::FromUTF8(row.target.string())));
    }
}

TEST_F(show_commands_test, the_old_show_list_commands) {
    dialogs.cancel();
    commands().load_old_show_list();
    ASSERT_EQ(dialogs.requests().size(), 1u);
    const kvn_file_dialog_request& request = dialogs.requests().front();
    EXPECT_EQ(request.message, "Load Showfile");
    EXPECT_EQ(request.wildcard, "*.kvnshowfile");
    EXPECT_EQ(request.style, wxFD_OPEN);
    EXPECT_EQ(request.window_name, "filedlg");
    EXPECT_EQ(dialogs.parents().front(), frame);
    EXPECT_TRUE(services.loads.empty());
    dialogs.choose(wxString::FromUTF8(path_of("old.kvnshowfile")));
    commands().load_old_show_list();
    EXPECT_EQ(services.loads, std::vector<std::string>{"local " + path_of("old.kvnshowfile")});

    commands().show_old_show_list_message();
    ASSERT_EQ(dialogs.boxes().size(), 1u);
    EXPECT_EQ(dialogs.boxes()[0].caption, "Please update your show");
    EXPECT_EQ(dialogs.boxes()[0].message, "Please use the new *.kvn showfiles. Simply save under a new name.");
    EXPECT_EQ(dialogs.boxes()[0].style, wxOK);
}

TEST_F(show_commands_test, a_remote_request_names_an_existing_show_set_or_show_list_file) {
    kvn_test::write_file(project / "a.kvn", "show");
    kvn_test::write_file(project / "notes.txt", "text");
    fs::create_directories(project / "folder.kvs");
    const struct {
        std::string name;
        std::string refusal;  // empty: loaded
    } rows[] = {
        {path_of("a.kvn"), ""},
        {path_of("missing.kvn"), "not an existing regular file: " + path_of("missing.kvn")},
        {path_of("folder.kvs"), "not an existing regular file: " + path_of("folder.kvs")},
        {path_of("notes.txt"), "not a .kvn, .kvs or .kvnshowfile file: " + path_of("notes.txt")},
        {"", "the name is empty"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        services.loads.clear();
        log.clear();
        commands().load_showfile(wxString::FromUTF8(row.name), kvn_show_request::remote, "127.0.0.1:9000");
        if (row.refusal.empty()) {
            EXPECT_EQ(services.loads, std::vector<std::string>{"remote " + row.name});
        } else {
            EXPECT_TRUE(services.loads.empty());
            EXPECT_TRUE(logged("LS012: Refused to load show file by remote request, " + row.refusal +
                               " (from 127.0.0.1:9000)"));
        }
    }
    EXPECT_TRUE(dialogs.boxes().empty());
    EXPECT_TRUE(dialogs.requests().empty());
    services.loads.clear();
    commands().load_showfile(wxString::FromUTF8(path_of("missing.kvn")));
    EXPECT_EQ(services.loads, std::vector<std::string>{"local " + path_of("missing.kvn")})
        << "local: the loader decides";
}

TEST_F(show_commands_test, a_pending_show_loads_at_the_next_frame_and_starts_the_playlist_after_its_delay) {
    recording_playlist playlist;
    services.list = kvn_wptr<kvn_widget>(&playlist);
    kvn_shell::set_engine_time(20000.0);
    for (const std::int32_t delay : {-33, 0, 1500}) {
        SCOPED_TRACE(delay);
        services.loads.clear();
        playlist.conditions.clear();
        commands().set_pending_show(wxString::FromUTF8(path_of("next.kvn")), delay);
        EXPECT_TRUE(services.loads.empty()) << "not before the frame";
        commands().per_frame_update();
        commands().per_frame_update();
        EXPECT_EQ(services.loads, std::vector<std::string>{"local " + path_of("next.kvn")}) << "once";
        if (delay > 0) {
            ASSERT_EQ(playlist.conditions.size(), 1u);
            EXPECT_EQ(playlist.conditions[0].text, "millis>21500");
            EXPECT_EQ(playlist.conditions[0].target, &playlist);
            EXPECT_EQ(playlist.conditions[0].number, 1016);
        } else {
            EXPECT_TRUE(playlist.conditions.empty());
        }
    }
    services.list = {};
    commands().set_pending_show(wxString::FromUTF8(path_of("next.kvn")), 1500);
    commands().per_frame_update();  // no playlist yet: the show loads all the same
    EXPECT_EQ(services.loads.size(), 2u);
}

// A show file holding only the configuration of the machine it was saved on.
void write_show_with_configuration(const fs::path& file, const std::string& children) {
    wxFFileOutputStream out(wxString::FromUTF8(file.string()));
    wxZipOutputStream zip(out);
    zip.PutNextEntry("config.xml");
    const std::string config =
        "<KovantaConfiguration20><Configuration0>" + children + "</Configuration0></KovantaConfiguration20>";
    zip.Write(config.data(), config.size());
    zip.Close();
}

TEST_F(show_commands_test, only_a_loaded_show_is_compared_with_the_running_configuration) {
    // The show was saved with three tracks; the database lists the track
    // count, which needs no restart here.
    fs::create_directories(project / "config");
    kvn_test::write_file(project / "config" / "config_vs_system_compare.txt", "/windows/misc/ track_count 2 long -\n");
    kvn_test::scoped_cwd in_program_folder(project);
    write_show_with_configuration(project / "three.kvn", "<windows><misc track_count=\"3\" /></windows>");
    composition.config().set_int("/windows/misc/", "track_count", 2);
    ASSERT_TRUE(composition.config().load_show_configuration(project / "three.kvn"));
    const struct {
        kvn_show_load_outcome outcome;
        int dialogs;
    } rows[] = {
        {kvn_show_load_outcome::set, 0},
        {kvn_show_load_outcome::show_list, 0},
        {kvn_show_load_outcome::nothing, 0},
        {kvn_show_load_outcome::show, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.outcome));
        services.outcome = row.outcome;
        dialogs.dialogs_shown = 0;
        commands().load_showfile(wxString::FromUTF8(path_of("three.kvn")));
        EXPECT_EQ(dialogs.dialogs_shown, row.dialogs);
    }
    EXPECT_EQ(composition.config().get_int("/windows/misc/", "track_count", 0), 2)
        << "the dialog's close keeps the system's value";
    EXPECT_TRUE(dialogs.boxes().empty()) << "no restart for a setting without the mark";
}

TEST_F(show_commands_test, the_restart_question_defaults_to_no_and_yes_asks_to_shut_down) {
    commands().ask_restart();
    ASSERT_EQ(dialogs.boxes().size(), 1u);
    EXPECT_EQ(dialogs.boxes()[0].caption, "Please restart");
    EXPECT_EQ(dialogs.boxes()[0].message, "Please restart");
    EXPECT_EQ(dialogs.boxes()[0].style, wxOK | wxCENTRE | wxNO_DEFAULT);
    EXPECT_EQ(dialogs.boxes()[0].parent, frame);

    // Message boxes switched off: the unattended answer is No, and a show
    // load never closes the program; the log says what is needed.
    composition.config().set(kvn_settings::stability_open_error_message_boxes, false);
    log.clear();
    commands().ask_restart();
    composition.config().set(kvn_settings::stability_open_error_message_boxes, true);
    EXPECT_EQ(dialogs.boxes().size(), 1u);
    EXPECT_FALSE(frame->IsBeingDeleted());
    bool said = false;
    for (const kvn_test::log_record& record : log.records())
        said = said || record.text.find("takes effect when KVN is restarted") != std::string::npos;
    EXPECT_TRUE(said);

    // Yes leads to the frame's close, which asks whether to shut down.
    dialogs.answer_box(wxID_YES);
    dialogs.answer_box(wxID_NO);
    commands().ask_restart();
    ASSERT_EQ(dialogs.boxes().size(), 3u);
    EXPECT_EQ(dialogs.boxes()[2].message, "Do you want to shut down ?");
    EXPECT_FALSE(frame->IsBeingDeleted()) << "No to the shut-down leaves the program running";
}

}  // namespace
}  // namespace kvn_patchset_test
