/*
 * Turns the main window's events into command runs, geometry changes and the shut-down. Keys that
 * match a menu entry go to run_command before the focused window gets them. The close box and the
 * posted close command meet in OnClose, which ends in close_without_asking: settings are stored
 * first, then outputs, canvas and frame go in a fixed order. The canvas pointer is the shared
 * state: once it is null, focus and mouse capture events do nothing and a further close only
 * stores settings.
 */
#include "app/kvnFrame.h"

#include <wx/app.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include "app/kvnGLCanvas.h"
#include "app/kvn_cache_clearer.h"
#include "app/kvn_main_menu.h"
#include "app/kvn_shell_outputs.h"
#include "app/kvn_shell_services.h"
#include "editor/kvn_clipboard_commands.h"
#include "foundation/config/kvn_config.h"
#include "foundation/desktop/kvn_messagebox.h"
#include "foundation/desktop/kvn_render_blocking.h"
#include "foundation/desktop/kvn_window_geometry.h"
#include "foundation/report/kvn_caught_fault_report.h"
#include "foundation/system/kvn_shell_state.h"
#include "imgui/backend/kvn_imgui_binding.h"
#include "imgui/docking/kvn_layout_memory.h"
#include "platform/kvn_user_folders.h"
#include "startup/kvn_custom_events.h"
#include "startup/kvn_process_locks.h"
#include "startup/kvn_startup_flag.h"
#include "widgets/kvn_app_context.h"

namespace {
// Asks for 200 rounds of pending events a second while a menu is open; the system's timer
// resolution may give fewer.
constexpr int menu_timer_interval_ms = 5;
// The frame's menu commands lie in these ranges (kvn_main_menu.h); the
// command table says which of them the frame handles.
constexpr int first_frame_command = 6011;
// Both ends belong to the range, 57 ids in all. A command numbered 6068 would need this bound
// moved or an entry of its own in the event table.
constexpr int last_frame_command = 6067;
}  // namespace

wxBEGIN_EVENT_TABLE(kvnFrame, wxFrame)
    EVT_MOUSE_CAPTURE_LOST(kvnFrame::on_mouse_capture_lost)
    EVT_CHAR_HOOK(kvnFrame::on_char_hook)
    EVT_CLOSE(kvnFrame::on_close_window)
    EVT_ERASE_BACKGROUND(kvnFrame::on_erase_background)
    EVT_MENU(kvn_main_menu::reload_shaders, kvnFrame::on_menu_command)
    EVT_MENU(kvn_main_menu::clear_all_caches, kvnFrame::OnClearAllCaches)
    EVT_MENU_RANGE(first_frame_command, last_frame_command, kvnFrame::on_menu_command)
    EVT_MENU_RANGE(kvn_main_menu::first_recent_show, kvn_main_menu::last_recent_show, kvnFrame::on_menu_command)
    EVT_MENU(kvn_main_menu::exit, kvnFrame::on_menu_command)
    EVT_MENU_OPEN(kvnFrame::on_menu_open)
    EVT_MENU_CLOSE(kvnFrame::on_menu_close)
    EVT_TIMER(wxID_ANY, kvnFrame::on_menu_timer)
    EVT_MOVE(kvnFrame::on_move)
    EVT_COMMAND(wxID_ANY, EVT_KVN_MAIN_FRAME_COMMAND, kvnFrame::on_frame_command)
wxEND_EVENT_TABLE()

kvnFrame::kvnFrame(kvn_config& config, kvn_modal_dialogs& dialogs, wxWindow* parent, const wxString& title,
                   const wxPoint& position, const wxSize& size, long style)
    : wxFrame(parent, wxID_ANY, title, position, size, style, "frame"),
      config_(config),
      dialogs_(dialogs),
      show_commands_(*this, config_, dialogs_),
      menu_timer_(this) {}

// The timer names this frame as its owner, so no tick may come once the frame is going.
kvnFrame::~kvnFrame() { menu_timer_.Stop(); }

void kvnFrame::per_frame_update() { show_commands_.per_frame_update(); }

void kvnFrame::on_char_hook(wxKeyEvent& event) {
    // A menu's key runs its command before the window with the focus sees
    // the key (the main canvas would otherwise take it as its own input).
    constexpr int modifier_keys = wxMOD_CONTROL | wxMOD_SHIFT | wxMOD_ALT;
    const wxMenuBar* menus = GetMenuBar();
    // Modifiers other than Ctrl, Shift and Alt are masked out before the lookup. A frame without a
    // menu bar counts as no match.
    const int id = menus
                       ? kvn_main_menu::command_of_key(*menus, event.GetModifiers() & modifier_keys, event.GetKeyCode())
                       : wxID_NONE;
    if (id == wxID_NONE) {
        // An unskipped char hook event ends the key's journey, so a key that is no menu key must
        // be skipped to reach the focused window.
        event.Skip();
        return;
    }
    run_command(id);
}

// The event is not skipped, so the toolkit's default handler does not destroy the frame. It goes
// only when take_down calls Destroy, and a refused password or question leaves it open.
void kvnFrame::on_close_window(wxCloseEvent&) {
    try {
        OnClose(true);
    } catch (...) {
        // What was done stays done; the frame stays as it is.
        static kvn_caught_fault_report report("kvnFrame: closing the window");
        report.report_current_exception();
    }
}

void kvnFrame::on_frame_command(wxCommandEvent&) {
    // Lives until OnClose returns, so it also spans the password prompt and the whole take-down.
    render_block_scope blocked;
    OnClose(false);
}

void kvnFrame::OnClose(bool ask) {
    if (!access_granted()) return;
    if (ask && !shut_down_confirmed()) return;
    close_without_asking();
}

bool kvnFrame::shut_down_confirmed() {
    if (config_.get_bool("/windows/misc/", "kiosk_mode", false)) return true;
    kvn_messagebox question(dialogs(), config_, this, wxGetTranslation("Do you want to shut down ") + "?",
                            wxGetTranslation("Shutdown"), wxYES_NO | wxCENTRE | wxICON_QUESTION | wxSTAY_ON_TOP);
    return question.ShowModal() == wxID_YES;
}

void kvnFrame::close_without_asking() {
    store_settings();
    // Without a canvas only the settings are stored and the frame stays. take_down clears canvas_,
    // so a second close before the frame is deleted does not take it down twice.
    if (canvas_) take_down();
}

void kvnFrame::store_settings() {
    if (wxMenuBar* menus = GetMenuBar()) {
        if (wxMenuItem* item = menus->FindItem(kvn_main_menu::do_only_warps)) {
            config_.set_bool("/io/dialog_timewarp", "do_only_warps", item->IsChecked());
        }
    }
    // With no layout memory attached, the values stored earlier stay as they are.
    if (layout_memory_) {
        config_.set_double("/windows/misc/", "root_divider_position", layout_memory_->root_divider_position);
        config_.set_string("/windows/misc/", "last_focused_window_name",
                           layout_memory_->last_focused_window_name.utf8_string());
    }
    // The editor lives on past the engine's shut-down: its tab is stored
    // here, before the configuration is written.
    if (services_) services_->store_editor_settings();
    // A minimised or maximised rectangle would replace the normal one, so the last normal geometry
    // is kept. This must run before take_down, which minimises the frame.
    if (!IsIconized() && !IsMaximized()) store_main_window_geometry(config_, GetRect(), true);
}

void kvnFrame::take_down() {
    // Set first because on_move reads it: minimising below moves the frame, and a locked window
    // would otherwise be put back in the middle of the shut-down.
    kvn_shell::set_shutting_down(true);
    SetDropTarget(nullptr);
    canvas_->SetDropTarget(nullptr);
    // The outputs go while the main canvas and its GL side still exist.
    if (outputs_) outputs_->destroy();
    Iconize(true);
    canvas_->ShutdownGL();
    kvnGLCanvas* canvas = canvas_;
    // Cleared before the delete, so that focus or capture events raised while the canvas is
    // destroyed find null instead of a dying window.
    canvas_ = nullptr;
    delete canvas;
    // The toolkit defers deleting a top-level window, so this may run inside one of the frame's
    // own event handlers.
    Destroy();
}

// Handling the event without skipping it keeps the toolkit from painting the background.
void kvnFrame::on_erase_background(wxEraseEvent&) {}

void kvnFrame::on_move(wxMoveEvent& event) {
    event.Skip();
    // Holding Ctrl lets the user move a locked window.
    if (is_starting_up() || kvn_shell::is_shutting_down() || wxGetKeyState(WXK_CONTROL)) return;
    if (!config_.get_bool("/windows/mainV7/", "lock_window", false)) return;
    const wxRect specified = restore_main_window_geometry(config_, false);
    SetClientSize(specified.GetSize());
    Move(specified.GetPosition());
}

void kvnFrame::on_menu_open(wxMenuEvent& event) {
    event.Skip();
    // Starting a running timer restarts it, so a further open event, as for a submenu, still
    // leaves one timer.
    menu_timer_.Start(menu_timer_interval_ms);
    menu_open_ = true;
}

void kvnFrame::on_menu_close(wxMenuEvent& event) {
    event.Skip();
    menu_timer_.Stop();
    menu_open_ = false;
}

void kvnFrame::on_menu_timer(wxTimerEvent&) {
    // Frame events keep coming while a menu runs its own loop.
    if (wxTheApp) wxTheApp->ProcessPendingEvents();
}

wxRect kvnFrame::get_window_rect() const {
    // Mixes the outer position with the client size, the same pairing that the specified geometry
    // uses.
    if (IsShown() && !IsIconized()) return wxRect(GetPosition(), GetClientSize());
    return wxRect(config_.get_int("/windows/mainV7/", "posX", 10), config_.get_int("/windows/mainV7/", "posY", 10),
                  config_.get_int("/windows/mainV7/", "sizeX", 1100),
                  config_.get_int("/windows/mainV7/", "sizeY", 700));
}

namespace {
// True: the geometry remembered at the last close; false: the specified one.
bool geometry_is_remembered(kvn_config& config) {
    // With nothing stored, the remembered geometry is chosen.
    return config.get_bool("/windows/mainV7/", "rememberorspecify", true);
}
}  // namespace

wxRect kvn_get_remembered_frame_rect(kvn_config& config) {
    return restore_main_window_geometry(config, geometry_is_remembered(config));
}

void kvnFrame::restore_geometry() {
    const bool remembered = geometry_is_remembered(config_);
    const wxRect rect = restore_main_window_geometry(config_, remembered);
    // store_settings hands over the outer rectangle, so the remembered one goes back through
    // SetSize. The specified size is that of the client area: 1100 x 700 gives a window larger by
    // its borders and title bar.
    if (remembered) {
        SetSize(rect.x, rect.y, rect.width, rect.height, wxSIZE_AUTO);
    } else {
        SetClientSize(rect.GetSize());
        Move(rect.GetPosition());
    }
}

void kvnFrame::SetFocus() {
    if (canvas_) canvas_->SetFocus();
}

void kvnFrame::on_mouse_capture_lost(wxMouseCaptureLostEvent& event) {
    if (canvas_) canvas_->OnMouseCaptureLost(event);
}

void kvnFrame::cut(wxCommandEvent&) {
    kvn_run_clipboard_command(kvn_app_context::current().registry(), kvn_clipboard_command::cut,
                              imgui_widget_under_mouse());
}

void kvnFrame::copy(wxCommandEvent&) {
    kvn_run_clipboard_command(kvn_app_context::current().registry(), kvn_clipboard_command::copy,
                              imgui_widget_under_mouse());
}

void kvnFrame::paste(wxCommandEvent&) {
    kvn_run_clipboard_command(kvn_app_context::current().registry(), kvn_clipboard_command::paste,
                              imgui_widget_under_mouse());
}

void kvnFrame::OnClearAllCaches(wxCommandEvent&) {
    // Held until the clearing is done; being recursive, it also admits a thread that already holds
    // it.
    std::lock_guard<std::recursive_mutex> citp(kvn_process_locks::citp_media_server());
    // Mutes the toolkit's log messages until the method returns.
    wxLogNull quiet;
    kvn_clear_all_caches(kvn_user_folders::local_data_folder());
}
