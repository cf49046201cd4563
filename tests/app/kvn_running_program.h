// The whole program started inside the test process (no announcements),
// for tests that drive it through the display: xdotool moves the pointer,
// clicks and types. stop() closes the program and leaves the process as it
// found it. Tests that use it move the display's pointer: they run alone.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <wx/log.h>

#include "app/composition/kvn_composition.h"
#include "app/kvnApp.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/desktop/kvn_js_console_placement.h"
#include "foundation/desktop/kvn_main_frame.h"
#include "foundation/system/kvn_shell_state.h"
#include "kvn_canvas_input_fixture.h"
#include "support/kvn_program_run_traces.h"
#include "widgets/kvn_frame_times.h"

namespace kvn_test {

class running_program {
public:
    // Starts the program with its command-line arguments (a show file); a
    // failure says why.
    ::testing::AssertionResult start(const std::vector<wxString>& arguments = {}) {
        if (!require_gui()) return ::testing::AssertionFailure() << "needs a display (run under xvfb-run)";
        if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
            return ::testing::AssertionFailure() << "xdotool is missing (scripts/setup.sh)";
        previous_log_ = wxLog::GetActiveTarget();
        previous_level_ = wxLog::GetLogLevel();
        was_starting_up_ = is_starting_up();
        restart_startup();
        kvn_shell::set_shutting_down(false);
        forget_pointer();
        // These tests drive the main window; the splash would lie on top of
        // it and take the keys (its own tests show it).
        composition.config().set(kvn_settings::windows_misc_showsplash, false);
        app = std::make_unique<kvnApp>(composition.config(), composition.modal_dialogs(), composition.undo_history());
        app->attach(composition);
        composition.attach(app.get());
        app->set_announcer(std::make_unique<silent_announcer>());
        if (!app->on_init(arguments)) return ::testing::AssertionFailure() << "the program did not start";
        frame = app->main_frame();
        if (!frame) return ::testing::AssertionFailure() << "the program has no main frame";
        canvas = frame->canvas();
        return ::testing::AssertionSuccess();
    }

    // Releases the pointer's button and moves it out of the way of the
    // windows that later tests show, then closes the program.
    void stop() {
        xdo("mouseup 1");
        xdo("mousemove 1 1");
        set_js_console_placement({});
        if (app && app->main_frame() && app->main_frame()->canvas()) app->main_frame()->close_without_asking();
        pump_until([] { return false; }, std::chrono::milliseconds(50));
        if (app) app->on_exit();
        composition.attach(nullptr);
        app.reset();
        forget_program_run(previous_log_, previous_level_);
        forget_pointer();
        kvn_app_context::current().transform_linking().set_linking(1);
        if (was_starting_up_)
            restart_startup();
        else
            end_startup();
    }

    // Runs the program's loop until it has drawn n more frames (at most
    // 20 s); false when it did not.
    static bool frames_pass(int n) {
        const int until = kvn_shell::frame_counter() + n;
        return pump_until([until] { return kvn_shell::frame_counter() >= until; }, std::chrono::seconds(20));
    }

    // Bounded: a wait of xdotool's that never ends fails the test instead.
    static void xdo(const std::string& arguments) {
        const std::string command = "timeout 10 xdotool " + arguments + " >/dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
    }

    // The X server gives the main frame the keyboard.
    void focus_frame(const std::string& title) {
        frame->SetTitle(title);
        frame->Raise();
        pump_until([] { return false; }, std::chrono::milliseconds(50));
        xdo("search --sync --limit 1 --name '^" + title + "$' windowfocus --sync");
    }

    // What the program's frames and its command-line show go through; the
    // subsystems it installs are the test's own.
    kvn_composition composition;
    std::unique_ptr<kvnApp> app;
    kvnFrame* frame = nullptr;
    kvnGLCanvas* canvas = nullptr;

private:
    class silent_announcer : public kvn_startup_announcer {
    public:
        void announce(const wxString&) override {}
    };

    temp_home home_;
    scoped_cwd program_folder_{KVN_TEST_PROGRAM_FOLDER};
    wxLog* previous_log_ = nullptr;
    wxLogLevel previous_level_ = wxLOG_Info;
    bool was_starting_up_ = false;
};

}  // namespace kvn_test
