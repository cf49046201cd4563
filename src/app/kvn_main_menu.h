// kvn_main_menu: the main frame's menu bar: File, Set, Preload, Playlist,
// Keystone, Capture and Settings, every item with its fixed command id. The
// labels carry their keyboard accelerators after a tab ("Load\tCTRL+L"),
// from which the toolkit builds the frame's accelerators; titles, labels
// and help texts pass through the UI translation as the menus are built, so
// a translated label brings its own accelerator.
//
// The "Recent files" submenu is handed to the recent-show list, which fills
// it with its entries (ids 5051 to 5059). The start-up step "set menu,
// accelerators, droptarget" builds the bar once (kvnApp::create_main_menu).
//
// GUI thread only.
#pragma once

#include <wx/string.h>

class wxFileHistory;
class wxMenu;
class wxMenuBar;

class kvn_main_menu {
public:
    // File
    static constexpr int new_show = 6011;
    static constexpr int load_show = 6016;
    static constexpr int save_show = 6014;
    static constexpr int save_show_as = 6015;
    static constexpr int load_old_show_list = 6063;
    static constexpr int edit_old_show_list = 6064;
    static constexpr int create_old_show_list = 6065;
    static constexpr int first_recent_show = 5051;
    static constexpr int last_recent_show = 5059;
    static constexpr int undo = 6035;
    static constexpr int redo = 6036;
    static constexpr int exit = 5006;  // the toolkit's wxID_EXIT
    static constexpr int go_kiosk_mode = 6066;
    // Set
    static constexpr int load_set = 6017;
    static constexpr int save_set = 6012;
    static constexpr int save_set_as = 6013;
    static constexpr int clear_set = 6018;
    static constexpr int import_set = 6019;
    // Preload
    static constexpr int load_preload = 6044;
    static constexpr int save_preload = 6048;
    static constexpr int save_preload_as = 6049;
    static constexpr int clear_preload = 6045;
    static constexpr int import_clips = 6046;
    static constexpr int add_preload_places = 6047;
    // Playlist
    static constexpr int load_playlist = 6050;
    static constexpr int save_playlist = 6054;
    static constexpr int save_playlist_as = 6055;
    static constexpr int insert_playlist = 6056;
    static constexpr int clear_playlist = 6057;
    static constexpr int playlist_wizard = 6058;
    static constexpr int print_playlist = 6051;
    static constexpr int export_csv = 6052;
    static constexpr int import_csv = 6053;
    static constexpr int define_time_warp = 6059;
    static constexpr int run_time_warp = 6060;
    static constexpr int stop_time_warp = 6061;
    static constexpr int do_only_warps = 6062;
    // Keystone
    static constexpr int reset_keystone = 6034;
    static constexpr int load_keystone = 6033;
    static constexpr int save_keystone = 6031;
    static constexpr int save_keystone_as = 6032;
    // Capture
    static constexpr int begin_capturing = 6039;
    static constexpr int end_capturing = 6040;
    static constexpr int record_before_keystone = 6042;
    static constexpr int record_in_fixed_frame_times = 6041;
    static constexpr int make_screenshot = 6043;
    // Settings
    static constexpr int io_settings = 6022;
    static constexpr int media_settings = 6029;
    static constexpr int shader_settings = 6020;
    static constexpr int windows_settings = 6030;
    static constexpr int stability_settings = 6023;
    static constexpr int filecache_settings = 6024;
    static constexpr int javascript_console = 6025;
    static constexpr int reload_shaders = 6009;
    static constexpr int clear_all_caches = 6010;
    static constexpr int log_window = 6027;
    static constexpr int open_config_folder = 6028;
    static constexpr int check_for_update = 6067;
    static constexpr int about = 6021;
    // No menu item carries it.
    static constexpr int profiler_viewer = 6026;

    // The untranslated label of the item with that id without its
    // accelerator ("Save" for "Save\tCTRL+S"); empty for an id no item has.
    static wxString label(int id);

    // The command of the enabled item of bar whose accelerator is that key
    // (modifiers: wxMOD_CONTROL, wxMOD_SHIFT, wxMOD_ALT; key: the toolkit's
    // key code, letters in upper case); wxID_NONE when no item has it.
    static int command_of_key(const wxMenuBar& bar, int modifiers, int key);

    // Builds the menus; recent_shows takes the "Recent files" submenu and
    // fills it (it must not outlive the menus while it uses them).
    explicit kvn_main_menu(wxFileHistory& recent_shows);
    // Deletes the bar unless it was taken (the recent-show list lets go of
    // its submenu first).
    ~kvn_main_menu();
    kvn_main_menu(const kvn_main_menu&) = delete;
    kvn_main_menu& operator=(const kvn_main_menu&) = delete;

    // Gives the bar away (to the frame's SetMenuBar); the menus below stay
    // reachable through this object while the bar lives.
    wxMenuBar* take_bar();
    wxMenuBar* bar() const { return bar_; }
    wxMenu* capture_menu() const { return capture_; }
    wxMenu* recent_files_menu() const { return recent_files_; }

private:
    wxFileHistory& recent_shows_;
    wxMenuBar* bar_ = nullptr;
    bool taken_ = false;
    wxMenu* capture_ = nullptr;
    wxMenu* recent_files_ = nullptr;
};
