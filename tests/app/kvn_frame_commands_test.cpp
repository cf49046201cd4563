// The main frame's commands behind the access guard (a refused Media
// Settings reading nothing), New Show's clears, and
// the close sequence with its shut-down question. The user is a fake of the
// modal dialogs: it types into the password dialog and answers the boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <wx/app.h>
#include <wx/filehistory.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include "app/kvnFrame.h"
#include "app/kvn_engine_objects.h"
#include "app/kvn_fake_shell_services.h"
#include "app/kvn_main_menu.h"
#include "app/kvn_shell_services.h"
#include "dialogs/kvn_dialogfilecache.h"
#include "dialogs/kvn_dialogmedia.h"
#include "dialogs/kvn_dialogperfstab.h"
#include "dialogs/kvn_password_protector.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/desktop/kvn_messagebox_dialog.h"
#include "foundation/desktop/kvn_modal_dialogs.h"
#include "foundation/report/kvn_beeper.h"
#include "imgui/docking/kvn_layout_memory.h"
#include "platform/kvn_registry_config.h"
#include "startup/kvn_custom_events.h"
#include "support/kvn_scoped_install.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"
#include "tinyxml.h"
#include "widgets/kvn_app_context.h"
#include "widgets/undo/kvn_undo_history.h"

namespace {

void pump_frame_events() {
    for (int i = 0; i < 10; ++i) {
        while (wxTheApp->Pending()) wxTheApp->Dispatch();
        wxTheApp->ProcessPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The user at the machine: each time the password dialog shows, the next
// entry is typed and OK pressed (nothing left, or an empty optional:
// Cancel); every message box gets `answer`.
class typing_user : public kvn_modal_dialogs {
public:
    kvn_file_dialog_answer show_file_dialog(wxWindow*, const kvn_file_dialog_request& request) override {
        folder_requests.push_back(request);
        kvn_file_dialog_answer answer;
        if (chosen_folder.empty()) return answer;
        answer.confirmed = true;
        answer.path = chosen_folder;
        return answer;
    }
    int show_message_box(wxWindow*, const wxString& message, const wxString& caption, long style,
                         const wxPoint&) override {
        boxes.push_back(caption + "|" + message);
        styles.push_back(style);
        return answer;
    }
    std::optional<wxString> show_text_entry(wxWindow*, const wxString&, const wxString&, const wxString&,
                                            long) override {
        return std::nullopt;
    }
    int show_modal_dialog(wxDialog& dialog) override {
        if (auto* box = dynamic_cast<kvn_messagebox_dialog*>(&dialog))
            return show_message_box(box->GetParent(), box->message(), box->caption(), box->style(), box->GetPosition());
        if (dynamic_cast<kvn_dialogperfstab*>(&dialog) || dynamic_cast<kvn_dialogmedia*>(&dialog) ||
            dynamic_cast<kvn_dialogfilecache*>(&dialog)) {
            ++settings_dialogs;
            return wxID_CANCEL;
        }
        auto* protector = dynamic_cast<kvn_password_protector*>(&dialog);
        if (!protector) return wxID_CANCEL;
        ++password_asks;
        if (typed.empty()) return wxID_CANCEL;
        const std::optional<wxString> entry = typed.front();
        typed.pop_front();
        if (!entry) return wxID_CANCEL;
        protector->entry()->SetValue(*entry);
        return wxID_OK;
    }

    std::deque<std::optional<wxString>> typed;
    // The folder the user chooses in a folder chooser (empty: Cancel).
    wxString chosen_folder;
    std::vector<kvn_file_dialog_request> folder_requests;
    int password_asks = 0;
    int settings_dialogs = 0;  // "Stability and Performance", "Media Settings" or the cache settings shown
    int answer = wxID_NO;
    std::vector<wxString> boxes;
    std::vector<long> styles;
};

class counting_beeper : public kvn_beeper {
public:
    void beep(int, int) override { ++beeps; }
    int beeps = 0;
};

// A program without editor and set: their commands say they are not
// available.
using bare_services = kvn_test::fake_shell_services;

enum class password { none, right, wrong, empty_entry, empty_first_line };

const char* name_of(password state) {
    switch (state) {
        case password::none: return "no password";
        case password::right: return "right password";
        case password::wrong: return "wrong password";
        case password::empty_entry: return "empty entry";
        case password::empty_first_line: return "password file with an empty first line";
    }
    return "";
}

class FrameCommands : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kvn_test::require_gui()) << "needs a display (run under xvfb-run)";
        frame_ = new kvnFrame(*config_, kvn_app_context::current().modal_dialogs(), nullptr, "commands",
                              wxDefaultPosition, wxSize(400, 300));
        frame_->attach(&services_);
        frame_->attach_layout_memory(layout_memory_);
        kvn_main_menu menu(frame_->show_commands().recent_shows());
        frame_->SetMenuBar(menu.take_bar());
        frame_->Show();
        pump_frame_events();
    }
    void TearDown() override {
        if (frame_) frame_->Destroy();
        pump_frame_events();
    }

    // A password the user has set, in the file the program kept it in (it
    // takes the file over at the first check).
    void store_password(const std::string& text) { kvn_test::write_file(home_.cache_folder() / "password.txt", text); }
    // What the user types for one guarded step in that state.
    void type_for(password state) {
        switch (state) {
            case password::none: break;
            case password::right: user_.typed.push_back(wxString("secret")); break;
            case password::wrong: user_.typed.push_back(wxString("Secret")); break;
            case password::empty_entry: user_.typed.push_back(wxString()); break;
            case password::empty_first_line: user_.typed.push_back(wxString("secret")); break;
        }
    }
    bool logged(const std::string& text) const {
        const std::vector<kvn_test::log_record> records = log_.records();
        return std::any_of(records.begin(), records.end(),
                           [&](const kvn_test::log_record& r) { return r.text.find(text) != std::string::npos; });
    }
    // The lines that say a command has no target yet, in order.
    std::vector<std::string> unavailable_lines() const {
        std::vector<std::string> lines;
        for (const kvn_test::log_record& r : log_.records()) {
            if (r.text.find(": not available yet") != std::string::npos) lines.push_back(r.text);
        }
        return lines;
    }
    bool asked_to_shut_down() const {
        return std::any_of(user_.boxes.begin(), user_.boxes.end(),
                           [](const wxString& box) { return box == "Shutdown|Do you want to shut down ?"; });
    }
    bool close_stored_settings() {
        return config_->get_double("/windows/misc/", "root_divider_position", -1.0) != -1.0;
    }

    kvn_test::temp_home home_;
    kvn_test::scratch_config config_;
    typing_user user_;
    kvn_scoped_install<kvn_modal_dialogs> installed_user_{user_};
    counting_beeper beeper_;
    kvn_undo_history history_{beeper_};
    kvn_scoped_install<kvn_undo_history> installed_history_{history_};
    kvn_test::log_recorder log_;
    bare_services services_;
    kvn_layout_memory layout_memory_;
    kvnFrame* frame_ = nullptr;
};

// Which commands run in which password state: the guarded ones only with
// no password or the right one typed, the others always, without asking.
TEST_F(FrameCommands, GuardedCommandsRunOnlyWithAccess) {
    struct command_case {
        int id;
        bool guarded;
        const char* ran;  // the line the command logs when it runs; null: it beeps (undo, redo)
    };
    const command_case commands[] = {
        {kvn_main_menu::undo, true, nullptr},
        {kvn_main_menu::redo, true, nullptr},
        {kvn_main_menu::save_preload, true, "Save Preload: not available yet"},
        {kvn_main_menu::clear_set, true, "Clear Set: not available yet"},
        {kvn_main_menu::run_time_warp, true, "Run Time Warp: not available yet"},
        // Runs the External IO settings through the shell's services.
        {kvn_main_menu::io_settings, true, "External IO settings"},
        {kvn_main_menu::windows_settings, true, "Windows settings"},
        // Shows the "Stability and Performance" dialog.
        {kvn_main_menu::stability_settings, true, "Stability and Performance"},
        {kvn_main_menu::media_settings, true, "Media Settings"},
        {kvn_main_menu::filecache_settings, true, "Cache and File Settings"},
        {kvn_main_menu::shader_settings, true, "Shader Management"},
        // Shows the script console through the shell's services.
        {kvn_main_menu::javascript_console, true, "Javascript Console"},
        {kvn_main_menu::export_csv, false, "Export Subtitle to .csv: not available yet"},
        {kvn_main_menu::import_csv, false, "Import Subtitle from .csv: not available yet"},
        {kvn_main_menu::about, false, "About: not available yet"},
        {kvn_main_menu::check_for_update, false, "Check for update: not available yet"},
    };
    for (password state :
         {password::none, password::right, password::wrong, password::empty_entry, password::empty_first_line}) {
        // The password is set once, before the first state that needs it; a
        // password file with an empty first line refuses every check.
        if (state == password::right) store_password("secret");
        if (state == password::empty_first_line) store_password("\nsecret");
        for (const command_case& command : commands) {
            SCOPED_TRACE(std::string(name_of(state)) + ", command " + std::to_string(command.id));
            log_.clear();
            user_.typed.clear();
            user_.password_asks = 0;
            beeper_.beeps = 0;
            type_for(state);
            const int io_settings_runs = services_.io_settings_runs;
            const int windows_settings_runs = services_.windows_settings_runs;
            const int shader_settings_runs = services_.shader_settings_runs;
            const std::size_t js_console_shows = services_.js_console_shows.size();
            const int settings_dialogs = user_.settings_dialogs;
            frame_->run_command(command.id);
            const bool ran =
                command.id == kvn_main_menu::io_settings ? services_.io_settings_runs == io_settings_runs + 1
                : command.id == kvn_main_menu::windows_settings
                    ? services_.windows_settings_runs == windows_settings_runs + 1
                : command.id == kvn_main_menu::shader_settings
                    ? services_.shader_settings_runs == shader_settings_runs + 1
                : command.id == kvn_main_menu::javascript_console
                    ? services_.js_console_shows.size() == js_console_shows + 1 && services_.js_console_shows.back()
                : command.id == kvn_main_menu::stability_settings || command.id == kvn_main_menu::media_settings ||
                        command.id == kvn_main_menu::filecache_settings
                    ? user_.settings_dialogs == settings_dialogs + 1
                : command.ran ? logged(command.ran)
                              : beeper_.beeps == 1;
            const bool access = !command.guarded || state == password::none || state == password::right;
            const bool asks = command.guarded && state != password::none;
            EXPECT_EQ(ran, access);
            EXPECT_EQ(user_.password_asks, asks ? 1 : 0);
        }
    }
}

// "Make Screenshot": the folder question only at the first command of the
// run, starting in the stored folder; Cancel takes nothing and stores
// nothing; the chosen folder is kept with its separator; virtual capture
// off reports C002 and keeps the folder.
TEST_F(FrameCommands, MakeScreenshotAsksForTheFolderOncePerRun) {
    config_->set(kvn_settings::render_screenshot_directory, "/stored/shots/");
    frame_->run_command(kvn_main_menu::make_screenshot);
    ASSERT_EQ(user_.folder_requests.size(), 1u);
    EXPECT_TRUE(user_.folder_requests[0].folder);
    EXPECT_EQ(user_.folder_requests[0].message, "Select directory for screenshot");
    EXPECT_EQ(user_.folder_requests[0].default_dir, "/stored/shots/");
    EXPECT_EQ(services_.screenshots, 0);
    EXPECT_EQ(config_->get(kvn_settings::render_screenshot_directory), "/stored/shots/");

    user_.chosen_folder = "/tmp/shots";
    frame_->run_command(kvn_main_menu::make_screenshot);
    EXPECT_EQ(user_.folder_requests.size(), 2u);
    EXPECT_EQ(services_.shot_directory, "/tmp/shots/");
    EXPECT_EQ(config_->get(kvn_settings::render_screenshot_directory), "/tmp/shots/");
    EXPECT_EQ(services_.screenshots, 1);

    frame_->run_command(kvn_main_menu::make_screenshot);
    EXPECT_EQ(user_.folder_requests.size(), 2u);
    EXPECT_EQ(services_.screenshots, 2);

    config_->set(kvn_settings::media_virtual_open, false);
    log_.clear();
    frame_->run_command(kvn_main_menu::make_screenshot);
    EXPECT_EQ(services_.screenshots, 2);
    EXPECT_TRUE(logged("C002: Virtual camera disabled (Settings->Media->Virtual), cannot create screenshots."));
    EXPECT_EQ(services_.shot_directory, "/tmp/shots/");
    EXPECT_EQ(user_.folder_requests.size(), 2u);
}

// Media Settings refused by the guard reads and writes nothing: no
// default is recorded in the settings or in the KVNBase store.
TEST_F(FrameCommands, RefusedMediaSettingsReadAndWriteNothing) {
    store_password("secret");
    type_for(password::wrong);
    frame_->run_command(kvn_main_menu::media_settings);
    EXPECT_EQ(user_.password_asks, 1);
    EXPECT_EQ(user_.settings_dialogs, 0);
    const std::unique_ptr<TiXmlElement> media = config_->get_section_copy("/media/");
    EXPECT_EQ(media->FirstAttribute(), nullptr);
    EXPECT_EQ(media->FirstChildElement(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(kvn_registry_config::user_file()));
}

// Reload Shaders has the effects scanned again, with or without a password.
TEST_F(FrameCommands, ReloadShadersRescansTheEffects) {
    frame_->run_command(kvn_main_menu::reload_shaders);
    store_password("secret");
    frame_->run_command(kvn_main_menu::reload_shaders);
    EXPECT_EQ(services_.rescans, 2);
    EXPECT_EQ(user_.password_asks, 0);
}

// With a password each clear of New Show asks on its own; the clears run
// in their order, the one refused is left out.
TEST_F(FrameCommands, NewShowAsksOncePerStepAndClearsInOrder) {
    store_password("secret");
    user_.answer = wxID_NO;  // do not save the current show
    for (int i = 0; i < 5; ++i) type_for(password::right);
    frame_->run_command(kvn_main_menu::new_show);
    EXPECT_EQ(user_.password_asks, 5);
    // Without an editor there is no show to save: New Show says so and the
    // clears follow.
    EXPECT_EQ(unavailable_lines(),
              (std::vector<std::string>{"New Show: not available yet", "Clear Preload: not available yet",
                                        "Clear Playlist: not available yet", "Clear Set: not available yet",
                                        "Reset Keystone: not available yet"}));

    log_.clear();
    user_.password_asks = 0;
    user_.typed = {wxString("secret"), wxString("secret"), std::nullopt, wxString("secret"), wxString("secret")};
    frame_->run_command(kvn_main_menu::new_show);
    EXPECT_EQ(user_.password_asks, 5);
    EXPECT_EQ(unavailable_lines(),
              (std::vector<std::string>{"New Show: not available yet", "Clear Preload: not available yet",
                                        "Clear Set: not available yet", "Reset Keystone: not available yet"}))
        << "Clear Playlist was refused";

    log_.clear();
    user_.password_asks = 0;
    user_.typed = {std::nullopt};
    frame_->run_command(kvn_main_menu::new_show);
    EXPECT_EQ(user_.password_asks, 1);
    EXPECT_TRUE(unavailable_lines().empty()) << "a refused New Show clears nothing";
}

// The close box and Exit: the question unless kiosk mode or the frame's own
// close command; anything but Yes stores nothing. Without a main canvas the
// frame stays open, so every case runs on the same frame.
TEST_F(FrameCommands, TheCloseAsksUnlessKioskModeAndStoresOnlyOnYes) {
    struct close_case {
        bool kiosk;
        bool ask;
        int answer;
        bool asked;
        bool stored;
    };
    const close_case cases[] = {
        {false, true, wxID_YES, true, true},     {false, true, wxID_NO, true, false},
        {false, true, wxID_CANCEL, true, false}, {false, false, wxID_NO, false, true},
        {true, true, wxID_NO, false, true},      {true, false, wxID_NO, false, true},
    };
    for (const close_case& c : cases) {
        SCOPED_TRACE(std::string("kiosk ") + (c.kiosk ? "on" : "off") + ", ask " + (c.ask ? "on" : "off") +
                     ", answer " + std::to_string(c.answer));
        config_->remove_section("/windows/misc/");
        config_->remove_section("/windows/mainV7/");
        config_->remove_section("/io/dialog_timewarp");
        config_->set_bool("/windows/misc/", "kiosk_mode", c.kiosk);
        user_.boxes.clear();
        user_.styles.clear();
        user_.answer = c.answer;
        layout_memory_.root_divider_position = 0.25f;
        frame_->OnClose(c.ask);
        EXPECT_EQ(asked_to_shut_down(), c.asked);
        if (c.asked) {
            ASSERT_EQ(user_.styles.size(), 1u);
            EXPECT_EQ(user_.styles[0], wxYES_NO | wxCENTRE | wxICON_QUESTION | wxSTAY_ON_TOP);
        }
        EXPECT_EQ(close_stored_settings(), c.stored);
        EXPECT_EQ(config_->get_int("/windows/mainV7/", "lastsizeX", -1) != -1, c.stored);
        EXPECT_EQ(config_->get_bool("/io/dialog_timewarp", "do_only_warps", true), !c.stored);
        EXPECT_TRUE(frame_->IsShown());
    }
}

// Exit and the close box take the same way: the guard once, then the
// question; a wrong password ends it before the question.
TEST_F(FrameCommands, ExitAndTheCloseBoxPassTheGuardOnceThenAsk) {
    store_password("secret");
    user_.answer = wxID_YES;
    type_for(password::right);
    frame_->run_command(kvn_main_menu::exit);
    EXPECT_EQ(user_.password_asks, 1);
    EXPECT_TRUE(asked_to_shut_down());
    EXPECT_TRUE(close_stored_settings());

    config_->remove_section("/windows/misc/");
    user_.boxes.clear();
    user_.password_asks = 0;
    user_.typed = {wxString("wrong"), std::nullopt};
    frame_->Close();
    pump_frame_events();
    EXPECT_EQ(user_.password_asks, 1);
    EXPECT_FALSE(asked_to_shut_down());
    EXPECT_FALSE(close_stored_settings());
    EXPECT_TRUE(frame_->IsShown());
}

// The frame's own close command (the shut-down playlist cell) never asks.
TEST_F(FrameCommands, TheFrameCommandClosesWithoutAsking) {
    user_.answer = wxID_NO;
    wxPostEvent(frame_, wxCommandEvent(EVT_KVN_MAIN_FRAME_COMMAND));
    pump_frame_events();
    EXPECT_FALSE(asked_to_shut_down());
    EXPECT_TRUE(close_stored_settings());
}

// The check state of "Do only warps" is stored by the close.
TEST_F(FrameCommands, TheCloseStoresDoOnlyWarps) {
    frame_->GetMenuBar()->Check(kvn_main_menu::do_only_warps, true);
    user_.answer = wxID_YES;
    frame_->OnClose(true);
    EXPECT_TRUE(config_->get_bool("/io/dialog_timewarp", "do_only_warps", false));
}

// A menu's key reaches the frame before the window with the focus: the
// frame runs the command (guard included) and the key goes no further;
// other keys go on.
TEST_F(FrameCommands, MenuKeysRunTheirCommandsFirst) {
    struct key_case {
        int modifiers;
        int key;
        const char* ran;  // null: the key goes on to the focused window
    };
    for (const key_case& k : {
             key_case{wxMOD_CONTROL, 'T', "Run Time Warp: not available yet"},
             key_case{wxMOD_CONTROL | wxMOD_SHIFT, 'T', "Stop Time Warp: not available yet"},
             key_case{wxMOD_NONE, 'T', nullptr},
             key_case{wxMOD_CONTROL, 'C', nullptr},
         }) {
        SCOPED_TRACE("modifiers " + std::to_string(k.modifiers) + ", key " + std::to_string(k.key));
        log_.clear();
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = k.key;
        key.m_controlDown = (k.modifiers & wxMOD_CONTROL) != 0;
        key.m_shiftDown = (k.modifiers & wxMOD_SHIFT) != 0;
        key.SetEventObject(frame_);
        frame_->ProcessWindowEvent(key);
        EXPECT_EQ(key.GetSkipped(), k.ran == nullptr);
        if (k.ran) {
            EXPECT_TRUE(logged(k.ran));
        } else {
            EXPECT_TRUE(unavailable_lines().empty());
        }
    }

    // Ctrl+2 shows the "Media Settings" dialog.
    wxKeyEvent media(wxEVT_CHAR_HOOK);
    media.m_keyCode = '2';
    media.m_controlDown = true;
    frame_->ProcessWindowEvent(media);
    EXPECT_EQ(user_.settings_dialogs, 1);
    // Ctrl+3 runs the shader management.
    wxKeyEvent shaders(wxEVT_CHAR_HOOK);
    shaders.m_keyCode = '3';
    shaders.m_controlDown = true;
    frame_->ProcessWindowEvent(shaders);
    EXPECT_EQ(services_.shader_settings_runs, 1);

    // With a password the key asks for it like the menu item.
    store_password("secret");
    log_.clear();
    type_for(password::wrong);
    wxKeyEvent warp(wxEVT_CHAR_HOOK);
    warp.m_keyCode = 'T';
    warp.m_controlDown = true;
    frame_->ProcessWindowEvent(warp);
    EXPECT_EQ(user_.password_asks, 1);
    EXPECT_TRUE(unavailable_lines().empty());
}

// Commands the frame does not handle (the check items) go on to the
// toolkit; run_command of an id without a command does nothing.
TEST_F(FrameCommands, CheckItemsAndUnknownIdsPassThrough) {
    store_password("secret");
    frame_->run_command(kvn_main_menu::do_only_warps);
    frame_->run_command(kvn_main_menu::record_before_keystone);
    frame_->run_command(4242);
    EXPECT_EQ(user_.password_asks, 0);
    EXPECT_TRUE(unavailable_lines().empty());
}

}  // namespace
