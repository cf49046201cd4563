// kvn_filebrowser: the "File Browser" panel of the right-hand panels (widget
// kind 55): the shortcut row, the path field, the detail slider with back,
// forward, reload and home, and the list of the folder's entries with their
// names, file information and thumbnails by detail level. Entries are
// selected with the mouse and keys, opened with a double click (folders,
// and "*.kvn" shows, which load), renamed, deleted, cut, copied and pasted
// from their pop-up menu, and dragged: each entry is a widget
// (kvn_filebrowseritem) and the drag source of the selection; what the drop
// does depends on the widget dropped on. Paths dropped on a folder entry
// move into it after a question, the parent link ".." included.
//
// The panel (kind 55) is a kvn_panel whose box follows its ImGui window: the
// layout sizes the window, never the panel's remembered box, so the two
// right edges differ while the panel is drawn, and keys and the wheel act
// only then; Escape puts the right edge back on the remembered one (until
// the next drawing). When the pointer enters the window the panel takes
// exclusive delivery of the main canvas's mouse and key events, and gives
// it up when the pointer leaves or the tab is hidden. Every key event then
// stops at the panel: Backspace, Return, Space and Ctrl+A, C, V and X act on
// the list (not while a text field is typed into), other keys do nothing.
// The wheel scrolls the list by a tenth of its range, smoothly in 100 ms,
// or with Ctrl held moves the detail slider by 0.1. The entries are made
// again at the first frame after each folder change, and the list scrolls
// back (100 ms) to the position its folder was left at.
//
// The composition makes it when the main canvas's OpenGL starts and
// destroys it before the settings are saved (the core writes /filebrowser/
// then). GUI thread only, inside the ImGui frame.
#pragma once
#include <GL/glew.h>

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "browser/kvn_filebrowser_core.h"
#include "browser/kvn_filebrowser_drop_services.h"
#include "browser/kvn_filebrowser_drops.h"
#include "browser/kvn_filebrowseritem.h"
#include "browser/kvn_filebrowseritem_owner.h"
#include "browser/kvn_fileinfo.h"
#include "imgui/docking/t_kvn_imgui_sizer_member_base.h"
#include "imgui/items/kvn_imgui_hover_timer.h"
#include "widgetkinds/kvn_panel.h"
#include "widgets/events/kvn_mutual_exclusive_eventreceiver.h"
#include "widgets/events/kvn_wxkeyevent.h"

class kvn_config;
class kvn_filebrowser_services;

class kvn_filebrowser : public kvn_panel,
                        public t_kvn_imgui_sizer_member_base,
                        public kvn_mutual_exclusive_eventreceiver<wxMouseEvent>,
                        public kvn_mutual_exclusive_eventreceiver<kvn_wxkeyevent>,
                        private kvn_filebrowser_drop_services,
                        private kvn_filebrowseritem_owner {
public:
    static constexpr int kind = 55;
    using mouse_receiver = kvn_mutual_exclusive_eventreceiver<wxMouseEvent>;
    using key_receiver = kvn_mutual_exclusive_eventreceiver<kvn_wxkeyevent>;

    // config and services outlive the panel. record_folder: the folder of
    // the file-information records.
    kvn_filebrowser(kvn_config& config, kvn_filebrowser_services& services, const std::string& record_folder);
    ~kvn_filebrowser() override;
    kvn_filebrowser(const kvn_filebrowser&) = delete;
    kvn_filebrowser& operator=(const kvn_filebrowser&) = delete;

    int get_type_id() const override { return kind; }
    // Binds the panel's window to the panel once a strong reference holds it.
    void bind_window();
    void draw() override;
    // Every key event is consumed; a character acts while the right edges
    // differ and no text field is typed into.
    t_eventreceiver_event_result handle_event(kvn_wxkeyevent event) override;
    // A wheel event while the panel is hovered and the right edges differ
    // scrolls or, with Ctrl, moves the detail slider, and is consumed;
    // every other event passes on.
    t_eventreceiver_event_result handle_event(wxMouseEvent event) override;
    // The base handling, then: the pointer entering (hover, -2) takes
    // exclusive delivery of mouse and key events, leaving (3) or another
    // widget pressed (5) gives it up.
    void handle_mouseevent(const t_widget_mouse_event& event) override;
    // The panel's handling, then kinds -2, 0 and 1 take exclusive delivery
    // and kind 5 gives it up.
    void receive_notification(const t_widget_notification& notification) override;
    // Milliseconds of engine time since the pointer came over the panel's
    // window as last drawn (at least 1), 0 while it is elsewhere.
    std::int64_t get_hover_time() override;

    kvn_filebrowser_core& core() { return core_; }
    kvn_fileinfo get_fileinfo(const std::string& path) override { return core_.get_fileinfo(path); }
    // The listed entries as last made (the parent link first in a folder
    // view), and the shortcuts.
    const std::vector<std::unique_ptr<kvn_filebrowseritem>>& items() const { return items_; }
    const std::vector<std::unique_ptr<kvn_filebrowseritem>>& shortcut_items() const { return shortcut_items_; }

    // The view, inside the panel's window.
    void draw_view();

private:
    bool add_live_clip(const std::string& path, bool on_track) override;
    void hand_paths(const std::set<std::string>& paths) override;
    bool ask_yes_no(const std::string& question, const std::string& title) override;
    std::size_t selection_count() override { return core_.model().selection().size(); }
    bool drop_selection_on(const kvn_wptr<kvn_widget>& target) override;
    bool drop_paths_on_folder(const std::string& folder, const std::set<std::string>& paths) override;

    kvn_filebrowseritem_owner& item_owner() { return *this; }
    // Makes the entries again after a folder change, and the shortcuts
    // after theirs changed.
    void sync_items();
    void sync_shortcuts();
    void draw_shortcuts();
    void draw_path_row();
    void draw_list();
    void draw_entry(std::size_t index, kvn_filebrowseritem& item);
    void draw_entry_drag_drop(kvn_filebrowseritem& item);
    void draw_entry_content(kvn_filebrowseritem& item, float height);
    void draw_entry_tooltip(const kvn_filebrowseritem& item, ImGuiID id, bool hovered);
    void draw_entry_popup(const kvn_filebrowseritem& item);
    void draw_shortcut_popup(std::size_t index, const std::string& path);
    void draw_background_popup();
    void draw_rename_popup();
    void draw_delete_popup();
    void draw_edit_shortcut_popup();
    void draw_drag_preview_window();
    // The panel's box from its window's (the remembered box stays).
    void follow_window();
    // The pointer entering and leaving the panel's window, as widget events.
    void follow_pointer();
    // Inside the list: the list shows the panel's scroll position, except
    // while its own scrollbar is dragged, which moves the panel's; the
    // model keeps the position for the folder's scroll memory.
    void follow_scroll();
    // Takes exclusive delivery of mouse and key events, or gives it up.
    void set_pointer_focus(bool on);
    void open_entry(const kvn_filebrowseritem& item);

    kvn_config& config_;
    kvn_filebrowser_services& services_;
    kvn_filebrowser_core core_;
    kvn_filebrowser_drops drops_;
    std::vector<std::unique_ptr<kvn_filebrowseritem>> items_;
    std::vector<std::unique_ptr<kvn_filebrowseritem>> shortcut_items_;
    unsigned synced_folder_changes_ = ~0u;
    kvn_widget* drop_target_ = nullptr;
    kvn_imgui_hover_timer hover_timer_;
    bool pointer_over_ = false;
    std::int64_t hover_start_ms_ = 0;
    bool view_drawn_ = false;
    bool rename_requested_ = false;
    bool delete_requested_ = false;
    bool edit_shortcut_requested_ = false;
    std::size_t edited_shortcut_ = 0;
    std::string popup_path_;
    // The text field of the rename or the shortcut pop-up (one is open at a
    // time), UTF-8.
    std::array<char, 2048> popup_text_{};
    std::string path_text_;
    char new_folder_name_[128] = {};
};
