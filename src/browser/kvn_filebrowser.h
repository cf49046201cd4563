// kvn_filebrowser: the "File Browser" panel of the right-hand panels (widget
// kind 55): the shortcut row, the path field, the detail slider with back,
// forward, reload and home, and the list of the folder's entries with their
// names, file information and thumbnails by detail level. Entries are
// selected with the mouse and keys, opened with a double click (folders,
// and "*.kvn" shows, which load), renamed, deleted, cut, copied and pasted
// from their pop-up menu, and dragged: each entry is a widget
// (kvn_filebrowseritem) and the drag source of the selection; what the drop
// does depends on the widget dropped on. Paths dropped on a folder entry
// move into it after a question. While the pointer is over the panel it
// takes every key event of the main canvas (exclusive delivery): Backspace,
// Return, Space and Ctrl+A, C, V and X act on the list, other keys do
// nothing; only a text field being typed into gets them instead. The
// entries are made again at the first frame after each folder change, and
// the list comes back at the scroll position its folder was left at.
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
#include "widgets/events/kvn_mutual_exclusive_eventreceiver.h"
#include "widgets/events/kvn_wxkeyevent.h"
#include "widgets/kvn_widget.h"

class kvn_config;
class kvn_filebrowser_services;

class kvn_filebrowser : public virtual kvn_widget,
                        public t_kvn_imgui_sizer_member_base,
                        public kvn_mutual_exclusive_eventreceiver<kvn_wxkeyevent>,
                        private kvn_filebrowser_drop_services,
                        private kvn_filebrowseritem_owner {
public:
    static constexpr int kind = 55;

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
    // A character event (the others and, while a text field is typed into,
    // every event pass on); consumed otherwise, acted on or not.
    t_eventreceiver_event_result handle_event(kvn_wxkeyevent event) override;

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
    // Takes the key events while the pointer is over the panel's window.
    void follow_pointer();
    // Inside the list: tells the model the list's scroll position, or after
    // a folder change scrolls to the one remembered for the folder.
    void follow_scroll();
    void handle_wheel();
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
    bool view_drawn_ = false;
    int scroll_restore_frames_ = 0;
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
