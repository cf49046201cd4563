// kvn_editor: the operator's left column of the main canvas. It draws the
// content of the current tab and, under it, the row of tabs (Preload,
// Playlist, Live Editor, Keystone, Set, Capture) just above the status
// field; it holds kiosk mode with its red overlay; it is the show object
// (its kvn_filesaveable base saves and loads the show file, "*.kvn"); and it
// answers the remote-control addresses "/kvn/editor" and "/kvn/preload/...".
//
// The tab contents and the show parts belong to their own subsystems:
// they hand the editor their content (set_tab_content) and enter their
// files in its show parts (show_parts()). A tab without content draws
// nothing and a part that does not exist is skipped by the show file.
//
// One editor per process, made when the main canvas's OpenGL starts and
// kept to the end of the process. What it needs of the program around it
// (the kiosk dialog among it) comes through kvn_editor_shell, which it tells
// of its making and its end.
//
// GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <wx/filename.h>
#include <wx/string.h>

#include "foundation/files/kvn_filesaveable.h"
#include "foundation/refs/kvn_wptr.h"
#include "imgui/docking/kvn_imgui_sizer.h"
#include "media/compression/kvn_compression_suspender.h"
#include "media/compression/kvn_compression_work.h"
#include "showfile/kvn_show_parts.h"
#include "widgets/addresses/kvn_address_subresolver.h"
#include "widgets/kvn_widget_kind.h"

class kvn_cached_media;
class kvn_clip;
class kvn_clip_services;
class kvn_compression_tab;
class kvn_compressionprogress;
class kvn_editor_docked_panel;
class kvn_editor_shell;
class kvn_live_editor;
class kvn_editor_tab_content;
class kvn_show_model;
class kvn_ioreceiver_widget_indexed;
class kvn_textbutton;
class kvn_layout_memory;
class t_kvn_imgui_sizer_member_base;
class wxWindow;

class kvn_editor : public kvn_address_subresolver, public kvn_filesaveable, public kvn_compression_suspender {
public:
    static constexpr int kind = kvn_widget_kind::editor;

    // Tab ids, positions in the tab list.
    enum tab : std::int32_t { preload = 0, playlist = 1, live_editor_tab = 2, keystone = 3, set = 4, capture = 5 };
    static constexpr std::int32_t tab_count = 6;

    // Notification indexes the editor gives its widgets.
    static constexpr std::int32_t kiosk_overlay_index = 1;
    static constexpr std::int32_t first_tab_index = 100;  // + tab position
    // The command receivers' indexes ("add", "swap", "flipflop").
    static constexpr std::int32_t add_index = 2;
    static constexpr std::int32_t swap_index = 3;
    static constexpr std::int32_t flipflop_index = 4;
    static constexpr std::int32_t command_delay_ms = 100;

    // The Live Editor's clips keep the clip services; the shell makes the
    // set as the editor is made; the Live Editor's panel group and the tab
    // bar use the canvas's layout memory. All three outlive the editor.
    kvn_editor(kvn_clip_services& clip_services, kvn_editor_shell& shell, kvn_layout_memory& layout_memory);
    ~kvn_editor() override;

    // ---- widget -----------------------------------------------------------
    int get_type_id() const override { return kind; }
    void draw() override;
    // Media files dropped on the editor become Live Editor clips at the
    // pointer's place (kvn_live_editor::add_clips_from_files).
    bool drop_files(const std::set<wxString>& names) override;
    void receive_notification(const t_widget_notification& notification) override;
    bool osc_message(const kvn_osc_received_message& message, const std::string& id) override;
    // Keystone file loads by remote request: only an existing regular
    // ".kvnkeystone2" file reaches the show's keystone part (LS010 and
    // LS011 otherwise).
    void load_keystone_file(const wxString& path);
    // The event's raw value is a 0-based tab index.
    void set_value_from(const kvn_io_event& event) override;
    // The value selects a tab through index_range_from_value.
    void setValue(float value) override;

    // ---- tabs -------------------------------------------------------------
    void select_tab(std::int32_t index);
    void show_preload_tab();
    void show_playlist_tab();
    std::int32_t get_current_tab() const { return current_tab; }
    bool is_playlist_tab_active() const;
    bool is_live_editor_tab_active() const;
    bool is_keystone_tab_active() const;
    // The tabs the bar shows now: six, or five while the Capture tab has
    // nothing to show.
    std::int32_t shown_tab_count() const;
    // The button of the tab at that position of the bar.
    const kvn_textbutton& tab_button(std::int32_t position) const;
    // Hands the editor the content of a tab (not owned; null removes it).
    void set_tab_content(std::int32_t tab_id, kvn_editor_tab_content* content);
    kvn_editor_tab_content* get_tab_content(std::int32_t tab_id) const;
    // Stores the current tab as ("/windows/misc/editor", "last_active_tab");
    // the main frame's close calls it before the configuration is saved.
    void store_last_active_tab() const;

    // ---- kiosk mode ---------------------------------------------------------
    void enter_kiosk_mode() { kiosk_mode = true; }
    bool is_kiosk_mode() const { return kiosk_mode; }
    // The translucent red overlay over the whole width of the editor and
    // status field; the main canvas calls it before and after ImGui renders.
    void draw_kiosk_overlay();

    // ---- Live Editor ----------------------------------------------------------
    // A clip showing media (null: an empty clip) in the Live Editor at
    // (x, y) in canvas units; (-33, -33) stands for the pointer's place.
    kvn_wptr<kvn_clip> add_live_clip(kvn_cached_media* media, std::int32_t x, std::int32_t y);
    // A clip in the Live Editor copying source (kvn_clip::copy_from with
    // the flag). Throws "Null pointer" without a source.
    kvn_wptr<kvn_clip> add_live_clip_from(const kvn_wptr<kvn_clip>& source, bool copy_oneshot_speed);
    // True when the clip was in the Live Editor and is removed (deleted at
    // the next frame update).
    bool remove_live_clip(const kvn_wptr<kvn_clip>& clip);
    // The clip moves to the top of the Live Editor.
    void raise_live_clip(const kvn_wptr<kvn_clip>& clip);
    const kvn_live_editor& get_live_editor() const { return *live_view; }
    kvn_live_editor& live_editor() { return *live_view; }
    void add_imgui_sizer_member(t_kvn_imgui_sizer_member_base& member, int dock_direction, float split_ratio);
    // A panel of another subsystem docked beside the Live Editor: its
    // window takes a place of the Live Editor's dock space and the panel
    // draws while that tab shows. Removed before it goes.
    void add_docked_panel(kvn_editor_docked_panel& panel, int dock_direction, float split_ratio);
    void remove_docked_panel(kvn_editor_docked_panel& panel);
    kvn_imgui_sizer& get_live_editor_sizer() { return live_editor_sizer; }

    // ---- frame cache compression (the Capture tab) ---------------------------
    // The compression thread's work map, one row per media (a copy handed
    // in off the GUI thread changes nothing), and one more frame of media
    // written (any thread).
    void set_compression_work(const compression_work_map& copy);
    void update_compression_progress(kvn_cached_media* media, std::int32_t total, std::int32_t done);
    // A click on a row's button: through the shell to the compression
    // thread.
    void toggle_compression_suspended(kvn_cached_media& media) override;
    kvn_compressionprogress& compression_progress() { return *progress; }

    // ---- show file, project paths --------------------------------------------
    // What a show load prepares in the running show (not owned; the
    // composition hands it over as it makes the editor). Without it a load
    // prepares nothing.
    void attach(kvn_show_model& model) { show_model = &model; }
    // The show parts in the order the show file stores them (null: absent).
    std::vector<kvn_filesaveable*> get_show_parts() const;
    // The slots of the show parts, which their owners fill.
    kvn_show_parts& show_parts() { return parts; }
    const kvn_show_parts& show_parts() const { return parts; }
    kvn_editor_shell& shell() const { return shell_; }
    // The show's project paths, which the composition hands to the clips
    // through their services. A path of an existing regular file relative
    // to the project base path
    // (the working directory while there is none); any other path as is.
    wxString make_path_relative(const wxString& path) const;
    // A stored path resolved against the project base path when a file
    // exists there and the path stays below it; else the path as stored.
    wxString resolve_project_path(const wxString& path) const;
    const wxFileName& get_project_base_path() const { return project_base_path; }

    // ---- remote control -------------------------------------------------------
    // "/kvn/preload/..." below the "preload" token.
    kvn_wptr<kvn_widget> resolve_address(wxStringTokenizer& tokens, std::size_t token_count) override;
    // The address of a widget in a preload's own layer, or empty text.
    wxString preload_layer_address_of(const kvn_wptr<kvn_widget>& parent, const kvn_wptr<kvn_widget>& widget) const;

protected:
    // The show file (kvn_filesaveable): file is where to write, beside
    // saving_target(), which the base renames over the target on success.
    bool save_file(wxFileName file) override;
    bool load_file(wxFileName file) override;

private:
    void build_tab_buttons();
    void build_command_receivers();
    void run_tab_activation(std::int32_t tab_id);
    void draw_current_tab();
    void draw_tab_bar();
    void switch_tab_on_hover(std::int32_t position, kvn_textbutton& button);
    void apply_tab_view_transform(float width_units, float height_units);
    void run_kiosk_dialog();
    void run_command(std::int32_t receiver_index, float preload_number);

    // The clip services: the settings store and the widget registry.
    kvn_clip_services& services_;
    kvn_editor_shell& shell_;
    kvn_show_parts parts;
    kvn_show_model* show_model = nullptr;
    wxFileName project_base_path;
    bool kiosk_mode = false;
    std::unique_ptr<kvn_textbutton> kiosk_overlay;
    std::unique_ptr<kvn_ioreceiver_widget_indexed> add_receiver;
    std::unique_ptr<kvn_ioreceiver_widget_indexed> swap_receiver;
    std::unique_ptr<kvn_ioreceiver_widget_indexed> flipflop_receiver;
    std::array<kvn_editor_tab_content*, tab_count> tab_contents{};
    std::int32_t current_tab = live_editor_tab;
    std::vector<std::int32_t> tab_list;
    std::vector<std::unique_ptr<kvn_textbutton>> tab_buttons;
    kvn_imgui_sizer live_editor_sizer;
    std::vector<kvn_editor_docked_panel*> docked_panels;
    std::unique_ptr<kvn_live_editor> live_view;
    std::unique_ptr<kvn_compressionprogress> progress;
    std::unique_ptr<kvn_compression_tab> capture_content;
};

// Whether the report of a load's issues may open the error box: not for a
// load a remote peer asked for, which no box may hold up.
enum class kvn_loading_report { with_box, without_box };

// After a show load (the show loader calls it at once; the preload bank,
// once it has loaded its media): when the load logged an error (the shell's
// last error text), puts "LS007: Issues during loading, please check log
// window" into the status field (a click there opens the log window) and,
// with_box, shows it in the error box under its setting; then forgets the
// error, so it is reported once.
void kvn_report_loading_issues(kvn_editor_shell& shell, kvn_loading_report report = kvn_loading_report::with_box);
