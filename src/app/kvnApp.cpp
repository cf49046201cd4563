/*
 * Runs the program's start-up as a table of named steps, and holds what they make: log window,
 * frame, canvas, cursor and splash. The start-up announces a step's names, runs its action and
 * stops at the first one that returns false. Order matters, because later steps use what earlier
 * ones made: the menu needs the frame, OpenGL needs the canvas, and the show load comes after
 * both. After start-up the object answers questions about titles, sizes, the Capture menu and the
 * log window, and closes the program on a signal.
 */
#include "app/kvnApp.h"

#include <algorithm>
#include <exception>
#include <string>
#include <thread>

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_inet.h>
#include <wx/fs_zip.h>
#include <wx/glcanvas.h>
#include <wx/imagbmp.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/splash.h>
#include <wx/stdpaths.h>
#include <wx/timer.h>

#include "app/kvnFrame.h"
#include "app/kvnGLCanvas.h"
#include "app/kvnSplashScreen.h"
#include "app/kvn_app_title.h"
#include "app/kvn_engine_objects.h"
#include "app/kvn_gl_extension_check.h"
#include "app/kvn_gl_setup_error.h"
#include "app/kvn_main_menu.h"
#include "app/kvn_shared_gl_context.h"
#include "app/kvn_shell_outputs.h"
#include "app/kvn_shell_services.h"
#include "app/kvn_show_splash.h"
#include "app/kvn_single_instance.h"
#include "editor/kvn_droptarget.h"
#include "editor/kvn_logwindow.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_desktop_settings.h"
#include "foundation/desktop/kvn_main_frame.h"
#include "foundation/desktop/kvn_modal_state.h"
#include "foundation/files/kvn_app_folders.h"
#include "foundation/report/kvn_crash_dumps.h"
#include "foundation/report/kvn_exception_text.h"
#include "foundation/report/kvn_framerate_warnings.h"
#include "foundation/report/kvn_report.h"
#include "foundation/report/kvn_translation.h"
#include "foundation/system/kvn_shell_state.h"
#include "io/kvn_iotimer.h"
#include "kvn_mt_utils.h"
#include "outwin/kvn_output_cursor.h"
#include "outwin/kvn_output_size.h"
#include "outwin/kvn_output_windows.h"
#include "outwin/kvn_window_setup.h"
#include "platform/kvn_process_priority.h"
#include "startup/kvn_startup_flag.h"

namespace {

// How often a close waits for a modal dialog's loop to unwind.
constexpr int close_retry_interval_ms = 20;

}  // namespace

kvnApp::kvnApp(kvn_config& config, kvn_modal_dialogs& dialogs, kvn_undo_history& undo_history)
    : config_(config), dialogs_(dialogs), announcer_(nullptr), undo_history_(undo_history) {}

kvnApp::~kvnApp() = default;

void kvnApp::set_announcer(std::unique_ptr<kvn_startup_announcer> announcer) { announcer_ = std::move(announcer); }

std::vector<wxString> kvnApp::startup_step_names() {
    std::vector<wxString> names;
    // The table is built just to read its names, with no arguments and without running an action.
    // A step with three names adds three entries.
    for (const step& s : startup_steps({})) names.insert(names.end(), s.names.begin(), s.names.end());
    return names;
}

// The actions capture this object and run later, so the table must not outlive it. The arguments
// are copied into the one step that reads them.
std::vector<kvnApp::step> kvnApp::startup_steps(const std::vector<wxString>& arguments) {
    return {
        {{"create log window"},
         [this] {
             create_log_window();
             return true;
         }},
        {{"remove error counts"},
         [this] {
             // The error counts are kept in the settings and so outlast a run; here they start
             // again from zero.
             config_.set(kvn_settings::stability_lasterrcount, 0);
             config_.set(kvn_settings::stability_allerrcount, 0);
             config_.set(kvn_settings::stability_lasterror, "noerror");
             return true;
         }},
        {{"ensure single instance"}, [this] { return set_single_instance(); }},
        {{"set process priority"},
         [this, arguments] {
             set_process_priority(arguments);
             return true;
         }},
        {{"set screen saver"},
         [this] {
             // The counterpart with true is called in on_exit.
             set_power_management(config_, false);
             return true;
         }},
        {{"set exception handler"},
         [this] {
             read_crash_dump_settings(config_);
             install_se_translator();
             return true;
         }},
        {{"set locale"},
         [this] {
             setup_translation(config_);
             const unsigned int processors = std::max(1u, std::thread::hardware_concurrency());
             // The pool gets half the processors but at least four threads: 16 processors give 8,
             // and 6 give 4. An unknown count is reported as 0, is raised to 1 above and also ends
             // at 4.
             mt_set_threadpool_size(static_cast<int>(std::max(4u, processors / 2)));
             return true;
         }},
        {{"splash"},
         [this] {
             // The splash is given the current folder, so set_working_directory has to run before
             // this step if that is to be the program's own folder.
             splash_ = kvn_show_splash(config_, wxGetCwd());
             return true;
         }},
        {{"add handlers to wxfs"},
         [this] {
             add_file_system_handlers();
             return true;
         }},
        {{"set up keyboard"},
         [this] {
             if (wxTheApp) wxTheApp->SetAppDisplayName(get_title());
             return true;
         }},
        {{"create main frame"},
         [this] {
             create_main_frame();
             return true;
         }},
        {{"set menu, accelerators, droptarget"},
         [this] {
             create_main_menu();
             return true;
         }},
        {{"load icon"},
         [this] {
             load_icon();
             return true;
         }},
        {{"create main gl", "create second frame", "create second gl canvas"},
         [this] {
             create_main_canvas();
             return true;
         }},
        {{"set cursor"}, [this] { return setup_output_cursor(); }},
        {{"set up opengl and main widgets"},
         [this] {
             // A failure here ends the start-up, so the steps below can count on working OpenGL.
             if (!setup_gl()) return false;
             main_frame_->restore_geometry();
             main_frame_->SetFocus();
             // The splash picture takes the focus back from the main frame for as long as it is
             // shown.
             if (splash_ && splash_->picture_window()) splash_->picture_window()->SetFocus();
             return true;
         }},
        {{"set up kiosk mode"},
         [this] {
             setup_kiosk_mode();
             return true;
         }},
        {{"check monitor framerate"},
         [this] {
             warn_monitor_framerate_mismatch(config_);
             // Comes before the show is loaded; mark_show_modified ignores calls while
             // is_starting_up() is true.
             end_startup();
             return true;
         }},
        {{"set up out win size", "load files"},
         [this] {
             // The name was stored by the process priority step. It is empty when the program was
             // started without arguments, and the load is requested all the same.
             if (main_frame_) main_frame_->show_commands().load_showfile(command_line_show_);
             return true;
         }},
        {{"do startup io"},
         [this] {
             // Posted after the show load. Without services or a timer receiver the event is left
             // out.
             if (kvn_iotimer* timer = services_ ? services_->timer_receiver() : nullptr) timer->post_system_start();
             return true;
         }},
        {{"set vsync"},
         [this] {
             apply_vsync_to_outputs();
             return true;
         }},
        {{"clear splash"},
         [this] {
             splash_ = nullptr;
             install_se_translator();
             return true;
         }},
        {{"return true"}, [] { return true; }},
    };
}

bool kvnApp::on_init(const std::vector<wxString>& arguments) {
    // Done before the steps, so that code they run can already rely on the recorded thread.
    kvn_shell::record_gui_thread();
    // The slots have to be filled before the canvas starts OpenGL, because the track and layer
    // managers are made at that point.
    if (services_) services_->install_engine_objects();
    // The message box announcer is a fallback; another one has to be set before this call.
    if (!announcer_) announcer_ = std::make_unique<kvn_message_box_announcer>(config_);
    for (const step& s : startup_steps(arguments)) {
        // The names go out before the action runs, so a step that hangs or fails is the last one
        // announced. A step with several names announces them together, ahead of its single
        // action.
        for (const wxString& name : s.names) announcer_->announce(name);
        // What earlier steps made stays as it is; nothing is rolled back here.
        if (!s.action()) return false;
    }
    // A termination signal that arrived while a start-up box was open.
    if (close_requested_ && wxTheApp) wxTheApp->CallAfter([this] { close_on_signal(); });
    // The stored set-up's monitors are asked about over the shown main
    // frame, once the main loop runs.
    if (wxTheApp)
        wxTheApp->CallAfter([this] {
            // The call runs later from the main loop, when a shutdown may already have begun, so
            // the state is checked at that time.
            if (!kvn_shell::is_shutting_down() && output_windows_) output_windows_->setup().apply_startup_monitors();
        });
    return true;
}

int kvnApp::on_exit() {
    // The timer's handler captures this object, so the timer goes first and cannot fire during the
    // rest of the exit.
    close_retry_.reset();
    set_power_management(config_, true);
    reset_locale();
    // Given up last, so another start can get the hold only after the power management and the
    // locale have been put back.
    single_instance_.reset();
    return 0;
}

void kvnApp::set_working_directory() {
    // The program's resources (skin, shaders, icon) lie beside the
    // executable, in the build tree as in an installed program: it works
    // in its own folder.
    const wxFileName executable(wxStandardPaths::Get().GetExecutablePath());
    const wxString folder = executable.GetPath();
    // If the folder cannot be determined or does not exist, the current folder stays as it was.
    if (!folder.empty() && wxFileName::DirExists(folder)) wxFileName::SetCwd(folder);
}

void kvnApp::create_log_window(error_box_shower box_shower) {
    // The callback stores the latest error text in this object, so the log window must not be used
    // after the object has gone.
    log_window_ =
        kvn_create_log_window([this](const wxString& text) { last_error_text_ = text; }, std::move(box_shower));
}

bool kvnApp::set_single_instance() {
    // Kept as a member because the hold has to last for the whole run; a failed acquire returns
    // false and so ends the start-up.
    single_instance_ = std::make_unique<kvn_single_instance>();
    return single_instance_->acquire();
}

void kvnApp::set_process_priority(const std::vector<wxString>& arguments) {
    // The first argument is taken as the show to open; the load step reads it much later, once
    // frame and canvas exist. Further arguments are not looked at here.
    if (!arguments.empty()) command_line_show_ = arguments.front();
    if (!kvn_process_priority::raise_above_normal().raised) {
        // Refusal is normal for an unprivileged user: the log says so, no box.
        KVN_INFO("P002 Cannot set process priority");
    }
}

void kvnApp::add_file_system_handlers() {
    static bool added = false;  // once per process: the handler list is the toolkit's
    if (added) return;
    added = true;
    // wxFileSystem takes the handlers over and deletes them itself, so no pointer is kept.
    wxFileSystem::AddHandler(new wxZipFSHandler);
    wxFileSystem::AddHandler(new wxInternetFSHandler);
}

void kvnApp::create_main_frame() {
    const wxRect rect = kvn_get_remembered_frame_rect(config_);
    // The frame is made one pixel narrower than the remembered rectangle: 1280 x 800 gives 1279 x
    // 800. restore_geometry follows in the OpenGL step.
    main_frame_ =
        new kvnFrame(config_, dialogs_, nullptr, get_title(), rect.GetPosition(), wxSize(rect.width - 1, rect.height));
    main_frame_->attach(outputs_);
    main_frame_->attach(services_);
    main_frame_->attach(this);
    main_frame_->SetMinClientSize(wxSize(1100, 700));
    // The layout memory belongs to the services, so without them the frame gets none.
    if (services_) main_frame_->attach_layout_memory(services_->layout_memory());
    if (wxTheApp) wxTheApp->SetTopWindow(main_frame_);
}

void kvnApp::create_main_menu() {
    kvn_main_menu menu(main_frame_->show_commands().recent_shows());
    // The pointer leads into the bar that the frame takes over in the next line, so it is good for
    // as long as that bar exists.
    set_capture_menu(menu.capture_menu());
    main_frame_->SetMenuBar(menu.take_bar());
}

void kvnApp::load_icon() {
    // The icon format is registered just when the toolkit does not know it yet.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_ICO)) wxImage::AddHandler(new wxICOHandler);
    const wxString path = working_dir_path("KV5.ico");
    wxLogNull quiet;  // a missing icon leaves the toolkit's default
    if (icon_.LoadFile(path, wxBITMAP_TYPE_ICO)) main_frame_->SetIcon(icon_);
}

void kvnApp::create_main_canvas() {
    // The canvas sets ImGui up as it is made, with the main frame's DPI scale.
    kvn_shell::set_main_windows(main_frame_, nullptr);
    auto* canvas = new kvnGLCanvas(config_, undo_history_, main_frame_, kvnGLCanvas::pixel_format());
    main_frame_->set_canvas(canvas);
    // The second call completes the pair: the first had to pass null because the canvas did not
    // exist yet.
    kvn_shell::set_main_windows(main_frame_, canvas);
    if (services_) canvas->attach(*services_);
    canvas->attach(outputs_);
    canvas->attach(*this);
    // Both functions look up the frame and the services at the moment of a drop, so they follow
    // later changes to these members.
    auto load_show = [this](const wxString& show) { main_frame_->show_commands().load_showfile(show); };
    auto add_media = [this](const wxArrayString& files, wxPoint gl_point) {
        if (services_) services_->add_media_files(files, gl_point);
    };
    // A window takes over its drop target and deletes it, so frame and canvas need separate
    // objects.
    main_frame_->SetDropTarget(new kvn_droptarget(load_show, add_media));
    // A canvas the display could not make (no OpenGL there) has no window:
    // the toolkit would refuse its drop target without taking it over.
    if (canvas->GetHandle()) canvas->SetDropTarget(new kvn_droptarget(load_show, add_media));
    // No context stays current while the outputs are created; setup_gl prepares the shared one in
    // a later step.
    release_current_gl_context();
    if (outputs_) outputs_->create();
}

bool kvnApp::setup_output_cursor() {
    const bool tiny = config_.get_bool("/windows/out/", "hideorusetinyoutwincursor", true);
    output_cursor_ = kvn_make_output_cursor(tiny);
    // A cursor that could not be made returns false and ends the start-up.
    return output_cursor_.IsOk();
}

bool kvnApp::setup_gl() {
    std::string failure;
    try {
        // A canvas has to be shown before a context can be made current on it, so the frame
        // appears first.
        main_frame_->Show();
        kvnGLCanvas& canvas = *main_frame_->canvas();
        kvn_make_gl_ready(canvas, kvn_shared_gl_context(canvas), kvn_gl_setup_show_limit);
        const wxString missing = canvas.check_gl_extensions();
        // Missing extensions are written to the log and do not stop the start-up; just an
        // exception does.
        if (!missing.empty()) KVN_INFO(kvn_missing_extensions_message(missing.utf8_string()));
        canvas.InitGL();
        return true;
    } catch (const kvn_gl_setup_error& error) {
        // This error already carries the text for the operator. The two handlers below wrap other
        // failures in the same type, so the box gets one form of message whatever was thrown.
        failure = error.what();
    } catch (const std::exception& error) {
        failure = kvn_gl_setup_error(error.what()).what();
    } catch (...) {
        // Catches what is not derived from std::exception, so that no failure gets past the common
        // ending below.
        failure = kvn_gl_setup_error(kvn_current_exception_text()).what();
    }
    // Nothing may draw without OpenGL: start-up ends, and the operator is
    // told why.
    release_current_gl_context();
    KVN_ERROR(failure);
    // The box is shown through the log window, which was made in the first step.
    show_error_box(wxString::FromUTF8(failure));
    return false;
}

void kvnApp::setup_kiosk_mode() {
    if (!config_.get_bool("/windows/misc/", "kiosk_mode", false)) return;
    // Moves the pointer to the stored main window position; without stored values that is (10,
    // 10).
    warp_mouse_pointer(
        wxPoint(config_.get_int("/windows/mainV7/", "posX", 10), config_.get_int("/windows/mainV7/", "posY", 10)));
    set_power_management(config_, false);
    if (outputs_) outputs_->focus_first();
}

void kvnApp::apply_vsync_to_outputs() {
    kvnGLCanvas* canvas = main_frame_ ? main_frame_->canvas() : nullptr;
    if (!canvas) return;
    if (outputs_) outputs_->apply_vsync();
    // Makes the shared context current on the main canvas again, whatever the outputs left
    // current.
    kvn_shared_gl_context(*canvas).SetCurrent(*canvas);
}

wxString kvnApp::get_title() const { return kvn_app_title(show_name_); }

void kvnApp::set_show_name(const wxString& name) {
    // The name is kept even without a frame; create_main_frame picks it up later through
    // get_title.
    show_name_ = name;
    if (main_frame_) main_frame_->SetTitle(get_title());
}

void kvnApp::mark_show_modified(bool saved) {
    // Changes made during start-up are not the operator's, so they leave the title unmarked.
    if (is_starting_up() || !main_frame_) return;
    main_frame_->SetTitle(kvn_app_title_marked(show_name_, saved));
}

namespace {
kvn_output_window_state first_output_window_state(const kvn_output_windows* windows) {
    // Without output windows a default state is used, so both size questions below still get an
    // answer from the settings.
    return windows ? windows->first_window_state() : kvn_output_window_state{};
}
}  // namespace

wxSize kvnApp::get_output_window_size() const {
    return kvn_get_output_window_size(kvn_read_output_size_settings(config_),
                                      first_output_window_state(output_windows_));
}

wxSize kvnApp::get_render_size() const {
    return kvn_get_render_size(kvn_read_output_size_settings(config_), first_output_window_state(output_windows_));
}

void kvnApp::set_capture_menu_state(bool recording) const {
    // The loop relies on the menu's order: the first item is enabled while nothing records, the
    // second while a recording runs. With recording true, item 0 is disabled and item 1 enabled.
    // The count check guarantees that both items exist before they are used.
    if (!capture_menu_ || capture_menu_->GetMenuItemCount() < 2) return;
    // The master output asks every frame: an item is touched only when it
    // changes, so that an open menu keeps its keyboard selection.
    for (const auto& [position, enabled] : {std::pair<std::size_t, bool>{0, !recording}, {1, recording}}) {
        wxMenuItem* item = capture_menu_->FindItemByPosition(position);
        if (item->IsEnabled() != enabled) item->Enable(enabled);
    }
}

bool kvnApp::is_realtime_clock() const {
    // Without the Capture menu nothing can ask for fixed frame times.
    if (!capture_menu_) return true;
    wxMenuItem* item = capture_menu_->FindItem(kvn_main_menu::record_in_fixed_frame_times);
    // A menu without this item counts as real time too; only a checked item switches to fixed
    // frame times.
    return !(item && item->IsChecked());
}

bool kvnApp::is_record_before_keystone() const {
    if (!capture_menu_) return true;
    wxMenuItem* item = capture_menu_->FindItem(kvn_main_menu::record_before_keystone);
    // With a menu the item must exist and be checked; the true above applies just when there is no
    // menu.
    return item && item->IsChecked();
}

wxGLContext* kvnApp::get_gl_context() {
    // The recorded shared context is preferred. Otherwise it is asked for through the main canvas,
    // and before that canvas exists the result is null.
    if (wxGLContext* context = kvn_shell::shared_gl_context()) return context;
    if (!main_frame_ || !main_frame_->canvas()) return nullptr;
    return &kvn_shared_gl_context(*main_frame_->canvas());
}

void kvnApp::show_log_window() {
    if (log_window_) log_window_->Show();
}

void kvnApp::move_log_window(const wxPoint& screen_point, bool open_closed) {
    wxFrame* frame = log_window_ ? log_window_->GetFrame() : nullptr;
    if (!frame) return;
    if (!frame->IsShown()) {
        // A closed log window is neither opened nor moved unless the caller asks for it.
        if (!open_closed) return;
        // Showing it without activation leaves the keyboard focus where the operator is working.
        frame->ShowWithoutActivating();
    }
    frame->Move(screen_point);
    frame->Raise();
}

void kvnApp::show_error_box(const wxString& text) {
    // Before the log window exists the text is dropped without a box.
    if (log_window_) log_window_->show_error_box(text);
}

void kvnApp::close_on_signal() {
    // A dialog's loop below on the stack: the frame's teardown would destroy
    // a dialog its caller still holds.
    kvn_end_modal_dialogs();
    // Ending a dialog does not unwind its loop at once. While one is still running, this method
    // returns to let it finish and comes back 20 ms later, as often as needed.
    if (kvn_in_nested_event_loop()) {
        if (!close_retry_) {
            close_retry_ = std::make_unique<wxTimer>();
            close_retry_->Bind(wxEVT_TIMER, [this](wxTimerEvent&) { close_on_signal(); });
        }
        // The timer fires once and is started again by the next attempt, so attempts do not pile
        // up. One timer is kept and reused.
        close_retry_->StartOnce(close_retry_interval_ms);
        return;
    }
    // The canvas marks the point from which the frame can be closed in the normal way.
    if (main_frame_ && main_frame_->canvas()) {
        main_frame_->close_without_asking();
        return;
    }
    // During an earlier part of the start-up the wish is just noted; on_init queues this method
    // again when its steps are done.
    close_requested_ = true;
}
