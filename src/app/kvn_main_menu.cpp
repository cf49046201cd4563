/*
 * Builds the menu bar from constant row tables and answers two lookups about its items. The
 * constructor turns the tables into menus through make_menu and appends them to the bar; the File
 * menu is put together from two tables with two submenus between them. label reads the tables, so
 * it needs no bar and gives untranslated text, while command_of_key walks a built bar and so sees
 * its current enabled states and translated accelerators. The bar belongs to this object until
 * take_bar hands it over.
 */
#include "app/kvn_main_menu.h"

#include <memory>
#include <span>

#include <wx/accel.h>

#include <wx/filehistory.h>
#include <wx/intl.h>
#include <wx/menu.h>

namespace kvn_main_menu_rows {

enum class menu_row_kind { normal, check, separator };

// One item of a menu; a separator has no label.
struct menu_row {
    // UTF-8 text that is looked up in the translation as a whole, tab and accelerator included, so
    // changing an accelerator here also changes the string to translate.
    const char* label;
    int id;
    menu_row_kind kind = menu_row_kind::normal;
    bool checked = false;
    // Must not be null, since help_text reads its first character; empty means no help text.
    const char* help = "";
};

constexpr menu_row separator_row{"", 0, menu_row_kind::separator};

wxString ui_text(const char* text) { return wxGetTranslation(wxString::FromUTF8(text)); }

using m = kvn_main_menu;

constexpr menu_row file_head_rows[] = {{"New Show", m::new_show},
                                       {"Load\tCTRL+L", m::load_show},
                                       {"Save\tCTRL+S", m::save_show},
                                       {"Save as..\tCTRL+SHIFT+S", m::save_show_as}};
constexpr menu_row show_list_rows[] = {{"Load Showfile", m::load_old_show_list},
                                       {"Edit Showfile", m::edit_old_show_list},
                                       {"Create Showfile", m::create_old_show_list}};
// Kept apart from file_head_rows because file_menu puts the two submenus between them.
constexpr menu_row file_tail_rows[] = {
    separator_row, {"Undo\tCTRL+Z", m::undo},          {"Redo\tCTRL+Y", m::redo}, separator_row, {"Exit", m::exit},
    separator_row, {"Go Kiosk Mode", m::go_kiosk_mode}};
constexpr menu_row set_rows[] = {{"Load Set", m::load_set},
                                 {"Save Set", m::save_set},
                                 {"Save Set as..", m::save_set_as},
                                 {"Clear Set", m::clear_set},
                                 {"Import Set", m::import_set}};
constexpr menu_row preload_rows[] = {
    {"Load Preload", m::load_preload},          {"Save Preload", m::save_preload},
    {"Save Preload as..", m::save_preload_as},  {"Clear Preload", m::clear_preload},
    {"Import Multiple Clips", m::import_clips}, {"Add preload places", m::add_preload_places}};
// The Wizard row spells out kind and checked because help is the last field; the shorter rows take
// the defaults.
constexpr menu_row playlist_rows[] = {
    {"Load Playlist", m::load_playlist},
    {"Save Playlist", m::save_playlist},
    {"Save Playlist as..", m::save_playlist_as},
    {"Insert Playlist", m::insert_playlist},
    {"Clear Playlist", m::clear_playlist},
    {"Wizard ..", m::playlist_wizard, menu_row_kind::normal, false, "Create Playlist from Preloads or Textfile"},
    separator_row,
    {"Print Playlist", m::print_playlist},
    {"Export Subtitle to .csv", m::export_csv},
    {"Import Subtitle from .csv", m::import_csv},
    separator_row,
    {"Define Time Warp", m::define_time_warp},
    {"Run Time Warp\tCTRL+t", m::run_time_warp},
    {"Stop Time Warp\tCTRL+SHIFT+t", m::stop_time_warp},
    {"Do only warps", m::do_only_warps, menu_row_kind::check, false}};
constexpr menu_row keystone_rows[] = {{"Reset Keystone", m::reset_keystone},
                                      {"Load Keystone", m::load_keystone},
                                      {"Save Keystone", m::save_keystone},
                                      {"Save Keystone as", m::save_keystone_as}};
constexpr menu_row capture_rows[] = {
    {"Begin Capturing\tCTRL+SHIFT+A", m::begin_capturing},
    {"End Capturing\tCTRL+SHIFT+B", m::end_capturing},
    {"Record before keystone", m::record_before_keystone, menu_row_kind::check, true},
    {"Record in fixed frame times", m::record_in_fixed_frame_times, menu_row_kind::check, false},
    separator_row,
    {"Make Screenshot\tCTRL+SHIFT+P", m::make_screenshot}};
constexpr menu_row settings_rows[] = {{"Input and Output - Keyboard, Midi, DMX\tCTRL+1", m::io_settings},
                                      {"Media - Clips, Live, Virtual\tCTRL+2", m::media_settings},
                                      {"Shader - Management, Download\tCTRL+3", m::shader_settings},
                                      {"Windows - Misc\tCTRL+4", m::windows_settings},
                                      {"Stability - Performance\tCTRL+5", m::stability_settings},
                                      {"Filecache - Management\tCTRL+6", m::filecache_settings},
                                      {"Open Javascript Console\tCTRL+SHIFT+J", m::javascript_console},
                                      separator_row,
                                      {"Reload Shaders\tCTRL+SHIFT+R", m::reload_shaders},
                                      {"Clear all caches", m::clear_all_caches},
                                      separator_row,
                                      {"Error and Log Window\tCTRL+SHIFT+L", m::log_window},
                                      {"Open config.xml directory\tCTRL+SHIFT+C", m::open_config_folder},
                                      separator_row,
                                      {"Check for update", m::check_for_update},
                                      {"About", m::about}};

// Searched by label alone. The menus are built from the tables directly, so a new table also has
// to be entered here, or label returns an empty string for its items.
constexpr std::span<const menu_row> all_rows[] = {file_head_rows, show_list_rows, file_tail_rows,
                                                  set_rows,       preload_rows,   playlist_rows,
                                                  keystone_rows,  capture_rows,   settings_rows};

// The translated help text; none stays none (the toolkit gives a stock
// item such as Exit its own).
wxString help_text(const char* help) { return *help ? ui_text(help) : wxString(); }

// Appends rows to menu, or to a new menu when none is given, and returns it. A new menu has no
// owner until the caller appends it to the bar or to a parent menu.
wxMenu* make_menu(std::span<const menu_row> rows, wxMenu* menu = nullptr) {
    if (!menu) menu = new wxMenu;
    for (const menu_row& row : rows) {
        switch (row.kind) {
            case menu_row_kind::separator: menu->AppendSeparator(); break;
            case menu_row_kind::normal: menu->Append(row.id, ui_text(row.label), help_text(row.help)); break;
            case menu_row_kind::check:
                menu->AppendCheckItem(row.id, ui_text(row.label), help_text(row.help));
                // The item has to be in the menu first, because Check finds it by id. "Record
                // before keystone" starts ticked this way, "Do only warps" unticked.
                menu->Check(row.id, row.checked);
                break;
        }
    }
    return menu;
}

// Searches depth first in menu order and returns the first match, so of two enabled items with the
// same key the upper one wins. The modifiers must match exactly: CTRL+SHIFT+S passes over Save,
// whose accelerator has CTRL alone, and finds "Save as..".
int command_in_menu(const wxMenu& menu, int modifiers, int key) {
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        if (const wxMenu* submenu = item->GetSubMenu()) {
            // wxID_NONE from a submenu only means that the key is not in there; the search goes on
            // with the next item of this menu.
            const int id = command_in_menu(*submenu, modifiers, key);
            if (id != wxID_NONE) return id;
            continue;
        }
        if (item->IsSeparator() || !item->IsEnabled()) continue;
        // GetAccel returns a new object that the caller has to delete, or null for an item without
        // an accelerator.
        const std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
        if (accel && accel->GetFlags() == modifiers && accel->GetKeyCode() == key) return item->GetId();
    }
    return wxID_NONE;
}

// recent_files receives the still empty submenu, so that the constructor can pass it to the
// recent-show list; the File menu owns it.
wxMenu* file_menu(wxMenu*& recent_files) {
    wxMenu* menu = make_menu(file_head_rows);
    menu->AppendSubMenu(make_menu(show_list_rows), ui_text("Showfile"));
    recent_files = new wxMenu;
    menu->AppendSubMenu(recent_files, ui_text("Recent files"));
    return make_menu(file_tail_rows, menu);
}

}  // namespace kvn_main_menu_rows

kvn_main_menu::kvn_main_menu(wxFileHistory& recent_shows) : recent_shows_(recent_shows), bar_(new wxMenuBar) {
    using namespace kvn_main_menu_rows;
    // Sets recent_files_, so it has to run before UseMenu below.
    bar_->Append(file_menu(recent_files_), ui_text("File"));
    bar_->Append(make_menu(set_rows), ui_text("Set"));
    bar_->Append(make_menu(preload_rows), ui_text("Preload"));
    bar_->Append(make_menu(playlist_rows), ui_text("Playlist"));
    bar_->Append(make_menu(keystone_rows), ui_text("Keystone"));
    capture_ = make_menu(capture_rows);
    bar_->Append(capture_, ui_text("Capture"));
    bar_->Append(make_menu(settings_rows), ui_text("Settings"));
    // UseMenu registers the submenu for later changes to the list; AddFilesToMenu then puts in the
    // entries the list already holds.
    recent_shows.UseMenu(recent_files_);
    recent_shows.AddFilesToMenu(recent_files_);
}

kvn_main_menu::~kvn_main_menu() {
    if (taken_) return;
    // The submenu is deleted with the bar, so the list has to drop its pointer before that. After
    // take_bar neither step runs: the bar is the new owner's and the list goes on using the
    // submenu.
    recent_shows_.RemoveMenu(recent_files_);
    delete bar_;
}

// Sets the flag that keeps the destructor from deleting the bar. bar_ itself stays set, so bar()
// still works afterwards, but only as long as the new owner keeps the bar.
wxMenuBar* kvn_main_menu::take_bar() {
    taken_ = true;
    return bar_;
}

// The recent shows are in no table, so their ids, 5051 to 5059, give an empty string.
wxString kvn_main_menu::label(int id) {
    using namespace kvn_main_menu_rows;
    for (std::span<const menu_row> rows : all_rows) {
        for (const menu_row& row : rows) {
            if (row.kind != menu_row_kind::separator && row.id == id)
                return wxString::FromUTF8(row.label).BeforeFirst('\t');
        }
    }
    return {};
}

// Folds a lower-case letter to upper case, then asks the menus in bar order. For wxMOD_CONTROL and
// 's', key 115 becomes 83 ('S') and, with the untranslated labels, the File menu answers 6014,
// save_show.
int kvn_main_menu::command_of_key(const wxMenuBar& bar, int modifiers, int key) {
    using namespace kvn_main_menu_rows;
    // Letters are upper case in the accelerators the toolkit parsed.
    if (key >= 'a' && key <= 'z') key += 'A' - 'a';
    for (std::size_t i = 0; i < bar.GetMenuCount(); ++i) {
        const int id = command_in_menu(*bar.GetMenu(i), modifiers, key);
        if (id != wxID_NONE) return id;
    }
    return wxID_NONE;
}
