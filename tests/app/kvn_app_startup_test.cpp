// The program coming up and going down inside the test process: announced
// steps, engine objects made and taken down in their orders, frames drawn
// by the clock, the configuration saved with one more clean run counted.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>
#include <wx/app.h>
#include <wx/log.h>
#include <wx/menu.h>

#include "app/composition/kvn_composition.h"
#include "app/kvnApp.h"
#include "app/kvnFrame.h"
#include "app/kvnGLCanvas.h"
#include "app/kvn_built_engine_objects.h"
#include "app/kvn_engine_objects.h"
#include "app/kvn_frame_clock.h"
#include "app/kvn_shared_gl_context.h"
#include "app/kvn_shell_outputs.h"
#include "app/kvn_shell_services.h"
#include "foundation/config/kvn_config.h"
#include "foundation/system/kvn_shell_state.h"
#include "imgui/docking/kvn_layout_memory.h"
#include "startup/kvn_startup_flag.h"
#include "support/kvn_program_run_traces.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_gl.h"
#include "support/kvn_test_pixels.h"
#include "support/kvn_test_working_folder.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_frame_times.h"

namespace {

using step = kvn_engine_objects::step;
using object = kvn_engine_object;

// Collects the step names in a list the caller owns. The application takes the announcer over by
// unique_ptr, so the list is held by reference and can still be read once the announcer has gone.
class recording_announcer : public kvn_startup_announcer {
public:
    explicit recording_announcer(std::vector<wxString>& names) : names_(names) {}
    void announce(const wxString& name) override { names_.push_back(name); }

private:
    std::vector<wxString>& names_;
};

// Runs the wx event loop by hand, since the tests never enter the application's own main loop. It
// returns silently when the limit runs out, so callers check the result themselves; a condition
// that is always false makes it a plain wait that keeps events flowing.
void pump_startup_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // The condition and the limit are looked at only between rounds, so a slow event handler can
    // carry the wait past the limit.
    while (!done() && std::chrono::steady_clock::now() < end) {
        while (wxTheApp->Pending()) wxTheApp->Dispatch();
        wxTheApp->ProcessPendingEvents();
        // One idle round per pass is enough: a request for more idle time is met by the next pass,
        // about 2 ms later.
        wxTheApp->ProcessIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Builds the creation half of the expected log by walking the object numbers from 1 to the count,
// so the enum's numbering is itself the creation order under test. Some creations are followed at
// once by top_layer steps: layer_manager gives create layer_manager, top_layer layer_manager,
// top_layer track_manager, before the next number is created.
std::vector<std::pair<step, object>> expected_creation() {
    std::vector<std::pair<step, object>> order;
    for (int n = 1; n <= kvn_engine_object_count; ++n) {
        const auto made = static_cast<object>(n);
        order.emplace_back(step::create, made);
        if (made == object::layer_manager) {
            order.emplace_back(step::top_layer, object::layer_manager);
            order.emplace_back(step::top_layer, object::track_manager);
        } else if (made == object::master_output) {
            order.emplace_back(step::top_layer, object::master_output);
        } else if (made == object::status_field) {
            order.emplace_back(step::top_layer, object::status_field);
            order.emplace_back(step::top_layer, object::editor);
        } else if (made == object::file_browser) {
            order.emplace_back(step::top_layer, object::file_browser);
        }
    }
    return order;
}

// The teardown order is written out by hand because it is not the creation order reversed. Objects
// missing from the list, such as layer_manager or editor, are expected to report no destroy step
// of their own, so adding one to the engine means adding it here too.
std::vector<std::pair<step, object>> expected_teardown() {
    std::vector<std::pair<step, object>> order;
    for (object taken : {object::file_browser, object::tcp_text_receiver, object::osc, object::midi_receiver,
                         object::dmx_receiver, object::keyboard_receiver, object::tuio_receiver, object::timer_receiver,
                         object::wii_receiver, object::clip_sync_reference, object::audio_analyzer,
                         object::widget_registry, object::effect_manager, object::skin_atlas, object::media_cache,
                         object::overlay_text, object::audio_manager, object::configuration, object::heap_cache}) {
        order.emplace_back(step::destroy, taken);
    }
    return order;
}

// What the last frame drew: a pixel of the canvas's back buffer (Mesa keeps
// it across the swap; its multisampled front buffer reads back black).
kvn_test::rgba drawn_pixel(kvnGLCanvas& canvas) {
    // Pixels are read from whichever GL context is current, so the canvas's own context has to be
    // made current first.
    kvn_shared_gl_context(canvas).SetCurrent(canvas);
    return kvn_test::read_back_pixel(20, 20);
}

// Records the subsystems' frame steps as the shell asks for them; the kiosk
// overlay also paints the canvas green.
class recording_shell_services : public kvn_shell_services {
public:
    // Both arguments are kept as references and written at every frame; they must outlive this
    // object.
    recording_shell_services(std::vector<std::string>& steps, int& imgui_frames)
        : steps_(steps), imgui_frames_(imgui_frames) {}

    // The program's own engine slots: the start-up tests watch them being made.
    kvn_engine_objects& engine_objects() override { return objects_; }
    void install_engine_objects() override { composition_.install_engine_objects_into(objects_); }
    kvn_widgetregistry* widget_registry() const override { return composition_.widget_registry(); }
    kvn_editor* editor() const override { return composition_.editor(); }
    kvn_set* set() const override { return composition_.set(); }
    // The program's settings store, which the application is made with.
    kvn_config& config() { return composition_.config(); }
    // The program's undo history, which the application is made with.
    kvn_undo_history& undo_history() { return composition_.undo_history(); }
    // With an empty reference here the shell runs without a playlist.
    kvn_wptr<kvn_widget> playlist() const override { return {}; }
    // Loads nothing and says so, which keeps the start-up's file step independent of any show on
    // disk.
    kvn_show_load_outcome load_show(const wxString&, kvn_show_load_origin) override {
        return kvn_show_load_outcome::nothing;
    }
    void add_media_files(const wxArrayString&, const wxPoint&) override {}
    void rescan_effects() override {}
    void run_io_settings(wxWindow*, kvn_modal_dialogs&) override {}
    void show_js_console(bool) override {}
    void run_windows_settings(wxWindow*, kvn_modal_dialogs&, const wxRect&) override {}
    // Drawn once inside the ImGui frame and once after ImGui has rendered it.
    void draw_kiosk_overlay() override {
        // WithinFrameScope is true between ImGui's NewFrame and EndFrame, which tells the two
        // calls of a frame apart. It is a field of ImGui's internal context, hence the include of
        // imgui_internal.h.
        const ImGuiContext* imgui = ImGui::GetCurrentContext();
        steps_.push_back(imgui && imgui->WithinFrameScope ? "kiosk overlay in the imgui frame"
                                                          : "kiosk overlay after imgui render");
        // Copied out at each call because the count goes with the ImGui context, and the test
        // reads it after the close has destroyed that context.
        if (imgui) imgui_frames_ = imgui->FrameCount;
        // glClear respects the scissor rectangle, so a rectangle left set would confine the green
        // to part of the canvas and could miss the pixel that drawn_pixel reads. Afterwards the
        // clear colour is set to transparent black and the scissor test is switched on, whatever
        // they were before.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glEnable(GL_SCISSOR_TEST);
    }
    void process_osc() override { steps_.push_back("osc"); }
    void update_media_cache() override { steps_.push_back("media cache"); }
    void process_io_receivers() override { steps_.push_back("io receivers"); }
    void store_editor_settings() override {}

    kvn_layout_memory& layout_memory() override { return layout_memory_; }

private:
    std::vector<std::string>& steps_;
    int& imgui_frames_;
    // Must stay declared before composition_: members are destroyed in reverse order, so the slots
    // are still there when the composition empties its own.
    kvn_engine_objects objects_;
    kvn_composition composition_;  // its media composition empties its slot of objects_
    kvn_layout_memory layout_memory_;
};

// Records the output windows' frame steps and counts their start-up and
// close; render can be made to throw.
class recording_outputs : public kvn_shell_outputs {
public:
    explicit recording_outputs(std::vector<std::string>& steps) : steps_(steps) {}

    void create() override { ++created; }
    void apply_vsync() override { ++vsync_applied; }
    void focus_first() override {}
    void render() override {
        // The fault comes before the entry, so a render that throws leaves no "render outputs" in
        // the steps. An empty function means no fault.
        if (render_fault) render_fault();
        steps_.push_back("render outputs");
    }
    void swap() override { steps_.push_back("swap outputs"); }
    void destroy() override { ++destroyed; }

    std::function<void()> render_fault;
    int created = 0;
    int vsync_applied = 0;
    int destroyed = 0;

private:
    std::vector<std::string>& steps_;
};

// Holds what outlasts a single run: the home folder, the services, the outputs and the recorded
// steps. Two runs in one test therefore share a configuration file, and the step list and output
// counters go on growing across them.
class KvnAppRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kvn_test::require_gui());
        // Start-up redirects the log to the program's log window, so the target and level found
        // here are kept for TearDown to hand back.
        previous_log_ = wxLog::GetActiveTarget();
        previous_level_ = wxLog::GetLogLevel();
        restart_startup();
        kvn_shell::set_shutting_down(false);
    }
    void TearDown() override {
        // The observer refers to the record of a run that has already returned. It is removed
        // before the services are destroyed, so no late engine step can write to that record.
        services_.engine_objects().observer = nullptr;
        kvn_test::forget_program_run(previous_log_, previous_level_);
        end_startup();
        pump_startup_until([] { return false; }, std::chrono::milliseconds(20));
    }

    // One run of the program: start-up, frames, close; what was recorded.
    struct run_record {
        std::vector<wxString> announced;
        std::vector<std::pair<step, object>> engine_steps;
        int frames = 0;
        double engine_time = 0;
        kvn_test::rgba shown{};
        std::size_t menus = 0;
        // True when the application's capture menu is the very menu at index 5, the sixth, of the
        // main frame's bar.
        bool capture_menu_kept = false;
    };
    // Takes a fresh application through its whole life and returns what was seen. When start-up
    // yields no main frame the record comes back early with zero frames, and neither the close nor
    // on_exit is run.
    run_record run_once() {
        run_record record;
        // As when the program is loaded.
        kvn_shell::set_shutting_down(false);
        restart_startup();
        kvnApp app(services_.config(), kvn_app_context::current().modal_dialogs(), services_.undo_history());
        app.attach(services_);
        app.attach_outputs(&outputs_);
        app.set_announcer(std::make_unique<recording_announcer>(record.announced));
        // Installed before on_init, because the engine objects are created during start-up and the
        // first steps would otherwise be missed.
        services_.engine_objects().observer = [&record](step s, object o) { record.engine_steps.emplace_back(s, o); };
        // The counter is not assumed to begin at zero, so frames are counted as a difference:
        // starting from 7, the wait below ends at 12 and the record holds at least 5. Frames drawn
        // during start-up count as well.
        const int first_frame = kvn_shell::frame_counter();
        EXPECT_TRUE(app.on_init({}));
        if (!app.main_frame()) return record;
        pump_startup_until([&] { return kvn_shell::frame_counter() >= first_frame + 5; }, std::chrono::seconds(20));
        record.frames = kvn_shell::frame_counter() - first_frame;
        // The pixel and the menus belong to the main frame, so they are read while it is still
        // open.
        record.shown = drawn_pixel(*app.main_frame()->canvas());
        record.engine_time = kvn_shell::engine_time();
        if (wxMenuBar* bar = app.main_frame()->GetMenuBar()) {
            record.menus = bar->GetMenuCount();
            record.capture_menu_kept = app.capture_menu() && app.capture_menu() == bar->GetMenu(5);
        }
        app.main_frame()->close_without_asking();
        // wx deletes a closed top-level window later, during idle processing. The wait gives that
        // deletion and the events it causes time to happen before on_exit.
        pump_startup_until([] { return false; }, std::chrono::milliseconds(50));
        app.on_exit();
        return record;
    }

    // The composition reads its settings store when it is made: the home
    // comes first.
    kvn_test::temp_home home_;
    // The steps and the frame count stand above services_ and outputs_, which keep references to
    // them and so have to be destroyed first.
    std::vector<std::string> frame_steps_;
    int imgui_frames_ = 0;
    recording_shell_services services_{frame_steps_, imgui_frames_};
    recording_outputs outputs_{frame_steps_};
    kvn_test::scoped_cwd program_folder_{KVN_TEST_PROGRAM_FOLDER};
    wxLog* previous_log_ = nullptr;
    wxLogLevel previous_level_ = wxLOG_Info;
};

// Only asks the application for its step names and never calls on_init, so no window is opened and
// the plain TEST without the run fixture is enough.
TEST(KvnStartup, AnnouncesItsTwentySixStepsInOrder) {
    const std::vector<wxString> expected = {"create log window",
                                            "remove error counts",
                                            "ensure single instance",
                                            "set process priority",
                                            "set screen saver",
                                            "set exception handler",
                                            "set locale",
                                            "splash",
                                            "add handlers to wxfs",
                                            "set up keyboard",
                                            "create main frame",
                                            "set menu, accelerators, droptarget",
                                            "load icon",
                                            "create main gl",
                                            "create second frame",
                                            "create second gl canvas",
                                            "set cursor",
                                            "set up opengl and main widgets",
                                            "set up kiosk mode",
                                            "check monitor framerate",
                                            "set up out win size",
                                            "load files",
                                            "do startup io",
                                            "set vsync",
                                            "clear splash",
                                            "return true"};
    kvn_test::scratch_config config;
    kvn_undo_history history;
    kvnApp app(*config, kvn_app_context::current().modal_dialogs(), history);
    EXPECT_EQ(app.startup_step_names(), expected);
}

TEST_F(KvnAppRun, StartsDrawsFramesAndClosesInItsOrders) {
    const run_record first = run_once();
    // The names come from a second application, made just to be asked and never started, so this
    // checks that start-up announces exactly the steps it lists.
    EXPECT_EQ(first.announced,
              kvnApp(services_.config(), kvn_app_context::current().modal_dialogs(), services_.undo_history())
                  .startup_step_names());
    std::vector<std::pair<step, object>> expected = expected_creation();
    const std::vector<std::pair<step, object>> teardown = expected_teardown();
    expected.insert(expected.end(), teardown.begin(), teardown.end());
    // Compares the whole sequence, so an extra, missing or repeated step anywhere between the
    // first creation and the last teardown fails.
    EXPECT_EQ(first.engine_steps, expected);
    EXPECT_GE(first.frames, 5) << "the frame clock drew too few frames";
    EXPECT_GE(imgui_frames_, 5) << "every drawn frame is an ImGui frame";
    EXPECT_EQ(ImGui::GetCurrentContext(), nullptr) << "the close shut ImGui down";
    // ImGui wrote its layout file (named after the UI language the run had)
    // as its context went.
    int layout_files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(get_user_config_folder())) {
        const std::string name = entry.path().filename().string();
        // rfind with position 0 is a starts-with test. A name such as imgui_en_V7.ini passes,
        // whatever stands in the middle, so the test does not depend on the language of the run.
        if (name.rfind("imgui_", 0) == 0 && name.size() > 7 && name.ends_with("_V7.ini")) ++layout_files;
    }
    EXPECT_EQ(layout_files, 1);
    EXPECT_GT(first.engine_time, 0.0);
    EXPECT_EQ(first.shown, (kvn_test::rgba{0, 255, 0, 255})) << "the drawn frames reached the window";
    EXPECT_EQ(first.menus, 7u) << "the main frame's menu bar";
    EXPECT_TRUE(first.capture_menu_kept);
    EXPECT_FALSE(is_starting_up());
    // The home folder is new for each test, so the first clean close must write a count of exactly
    // 1.
    EXPECT_NE(kvn_test::read_file(home_.config_file()).find("runcount=\"1\""), std::string::npos);
    // These counters are never reset, so they are checked before the second run raises them.
    EXPECT_EQ(outputs_.created, 1) << "the output windows are made with the main canvas";
    EXPECT_EQ(outputs_.vsync_applied, 1);
    EXPECT_EQ(outputs_.destroyed, 1) << "and destroyed by the main frame's close";
    const std::vector<std::string> one_frame = {"kiosk overlay in the imgui frame",
                                                "kiosk overlay after imgui render",
                                                "render outputs",
                                                "swap outputs",
                                                "osc",
                                                "media cache",
                                                "io receivers"};
    // At least five frames of seven steps, 35 entries. Without this the loop below would pass on
    // an empty list.
    ASSERT_GE(frame_steps_.size(), one_frame.size() * 5);
    for (std::size_t i = 0; i < frame_steps_.size(); ++i) {
        // Entry 7 must be the first step again, entry 8 the second, and so on; a last frame cut
        // short by the close still passes. ASSERT stops at the first mismatch, since one lost step
        // would shift every later entry.
        ASSERT_EQ(frame_steps_[i], one_frame[i % one_frame.size()]) << "step " << i << " of the frames";
    }

    // Every clean close counts one more run.
    const run_record second = run_once();
    EXPECT_GE(second.frames, 5);
    EXPECT_NE(kvn_test::read_file(home_.config_file()).find("runcount=\"2\""), std::string::npos);
}

TEST_F(KvnAppRun, AThrowingFrameStepIsLoggedOnceASecondAndTheNextFrameStillDraws) {
    // A frame step that dereferences a widget that has gone throws at
    // every frame, as a stale reference does.
    int thrown = 0;
    std::chrono::steady_clock::time_point first_throw;
    outputs_.render_fault = [&thrown, &first_throw] {
        if (thrown++ == 0) first_throw = std::chrono::steady_clock::now();
        throw std::runtime_error("Null pointer");
    };
    // The start-up and close are spelled out here instead of using run_once, because the log
    // recorder has to be put in place between them.
    kvn_shell::set_shutting_down(false);
    restart_startup();
    std::vector<wxString> announced;
    kvnApp app(services_.config(), kvn_app_context::current().modal_dialogs(), services_.undo_history());
    app.attach(services_);
    app.attach_outputs(&outputs_);
    app.set_announcer(std::make_unique<recording_announcer>(announced));
    ASSERT_TRUE(app.on_init({}));
    ASSERT_NE(app.main_frame(), nullptr);
    std::vector<std::string> lines;
    {
        kvn_test::log_recorder log;  // after start-up gave the log to the log window
        pump_startup_until(
            [&] {
                // first_throw has no meaningful value until something was thrown, so the count is
                // tested first. The 30-second limit ends the wait if no frame ever reaches the
                // fault.
                return thrown > 0 && std::chrono::steady_clock::now() - first_throw > std::chrono::milliseconds(2300);
            },
            std::chrono::seconds(30));
        for (const std::string& text : log.texts(wxLOG_Message))
            if (text.rfind("S043: ", 0) == 0) lines.push_back(text);
    }
    const kvn_test::rgba shown = drawn_pixel(*app.main_frame()->canvas());
    app.main_frame()->close_without_asking();
    pump_startup_until([] { return false; }, std::chrono::milliseconds(50));
    // The application is closed before the checks on the collected results, because a failing
    // ASSERT leaves the test at once and would skip the close.
    app.on_exit();

    ASSERT_GE(thrown, 10) << "frames went on after the first one failed";
    const auto drawn = std::count(frame_steps_.begin(), frame_steps_.end(), "kiosk overlay in the imgui frame");
    // The overlay is drawn before the outputs are rendered, so each throw needs an entry of its
    // own in the steps; a failed frame that spoiled the next one's ImGui frame would leave too
    // few.
    EXPECT_GE(drawn, thrown) << "every frame after a failed one was drawn again";
    EXPECT_EQ(std::count(frame_steps_.begin(), frame_steps_.end(), "swap outputs"), 0)
        << "a failed frame ends at the step that threw";
    EXPECT_EQ(shown, (kvn_test::rgba{0, 255, 0, 255})) << "the frames reached the window";
    // 2.3 s of failing frames: the first failure, then one line in each
    // later second.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_LE(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("S043: Fault caught in kvnGLCanvas: a frame: std::runtime_error: Null pointer", 0), 0u)
        << lines[0];
    // The second line must also tell how many failures were held back since the first, so that
    // limiting the log does not hide how often frames fail.
    EXPECT_NE(lines[1].find("more since the last line)"), std::string::npos) << lines[1];
}

}  // namespace
