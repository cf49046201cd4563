// kvn_set: the show's one list of patches (widget kind 10, address
// "/kvn/set"). It draws the Set window with the patch panels and the step
// buttons, captures the running tracks into new patches, steps through and
// plays its patches from buttons, IO values and OSC, keeps its own undo
// history, and stores its patches with the tracks and the master output
// (the environment) in set files "*.kvs" (root "KovantaSet_V2_0").
//
// The set is itself an IO entry (a value v plays patch v on the active
// track after 100 ms without a newer value); five children take IO values
// for patches chosen by their load index (10 ms). The set owns its patches:
// it creates them, and deletes them when it removes them (at the next frame
// update) or clears.
//
// It needs a widget registry. GUI thread only.
#pragma once
#include <tinyxml.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "foundation/files/kvn_filesaveable.h"
#include "preload/kvn_address_set.h"
#include "widgets/undo/kvn_undoable.h"

class kvn_patch;
class kvn_set_services;
class kvn_button;
class kvn_ioreceiver_widget_indexed;

class kvn_set : public kvn_address_set, public kvn_filesaveable, public kvn_undoable<TiXmlDocument> {
public:
    static constexpr int kind = 10;
    static constexpr int no_current = -33;
    static constexpr std::int32_t own_delay_ms = 100;
    static constexpr std::int32_t child_delay_ms = 10;

    // Target indexes of the step buttons (kind 1), of the set's own IO value
    // and of the five IO children (kind 4).
    static constexpr int index_first = 0;
    static constexpr int index_play = 1;
    static constexpr int index_prev = 2;
    static constexpr int index_next = 3;
    static constexpr int index_own_value = 4;
    static constexpr int index_play_indexed = 5;
    static constexpr int index_stop_indexed = 6;
    static constexpr int index_pause_indexed = 7;
    static constexpr int index_active_indexed = 8;
    static constexpr int index_active_action = 9;

    // The services stay with the set for its life (they must outlive it).
    explicit kvn_set(kvn_set_services& services);
    ~kvn_set() override;

    // What the set and its patches ask of the program.
    kvn_set_services& get_services() const { return services; }

    int get_type_id() const override { return kind; }
    void handle_mouseevent(const t_widget_mouse_event&) override {}
    void draw() override;
    void receive_notification(const t_widget_notification& notification) override { trigger_patch(notification); }
    // The current patch's number (0: none) and title, the patch count and
    // every title followed by a comma; a list that would not fit one packet
    // ends after the last whole title that fits, followed by "..." (a title
    // too long on its own is cut the same way).
    void osc_append_reply(kvn_osc_reply& reply) override;
    bool osc_message(const kvn_osc_received_message& message, const std::string& id) override;
    void undo() override { kvn_undoable<TiXmlDocument>::undo(); }
    void redo() override { kvn_undoable<TiXmlDocument>::redo(); }
    // The value is no number of its own: requests go to the set's IO entry.
    float get_value() const override { return static_cast<float>(no_index); }
    void setValue(float value) override;
    void set_value_from(const kvn_io_event& event) override;

    // ---- the list ---------------------------------------------------------
    kvn_wptr<kvn_widget> get_patch(std::int32_t index) const override;
    kvn_patch* patch_at(int index) const;
    int patch_count() const { return static_cast<int>(patches.size()); }
    // -1 when the patch is not in the list.
    int position_of(const kvn_patch* patch) const;
    int get_current_position() const { return current_position; }
    // The patch at the current position, or null.
    kvn_patch* current_patch() const { return patch_at(current_position); }
    void set_current_patch(const kvn_patch* patch);
    // Appended; the set owns it from here on (no renumbering, no undo step).
    void append_patch(kvn_patch* patch);
    void remove_patch(kvn_patch* patch);
    void move_patch(kvn_patch* a, kvn_patch* b);
    wxString list_same_load_index(const kvn_patch* patch, int n) const;
    void clear();
    void renumber();
    void record_undo_step();
    int get_active_load_index() const { return active_load_index; }

    // ---- steps and triggers --------------------------------------------------
    void step_first();
    void step_prev();
    void step_next();
    void step_play();
    void trigger_patch(const t_widget_notification& notification);

    // ---- creating ------------------------------------------------------------
    // The create dialog opens in the next drawn frame for a track count
    // taken from the modifier keys (1; Ctrl 0; Shift 2; Shift and Ctrl 3).
    void request_create();
    void request_create_with(int track_count);
    bool has_create_request() const { return create_requested; }
    int requested_track_count() const { return create_track_count; }
    // A new patch with the template settings, holding n captured tracks;
    // not yet in the list.
    kvn_patch* create_patch(int n);
    // The dialog's "OK": a new patch named name, appended (empty name:
    // nothing); or one replacing the patch at the 1-based position.
    void create_new(int n, const wxString& name);
    void create_replacing(int n, int position);
    const wxString& get_template_name() const { return template_name; }
    const wxString& get_template_fade_mode() const { return template_fade_mode; }

    // ---- files ---------------------------------------------------------------
    bool load_from_path(const wxString& path);
    bool open_replacing();
    bool open_appending();
    bool save_file(wxFileName file) override;
    bool load_file(wxFileName file) override;
    bool check_file(const wxFileName& file) override;
    // Keeps only the present set as its undo state.
    void show_load_finished() override;
    // The most bytes a set file may hold.
    static constexpr std::size_t max_file_bytes = std::size_t{256} << 20;

    // ---- undo -------------------------------------------------------------
    TiXmlDocument get_undo_state() override;
    void set_undo_state(TiXmlDocument state) override;

    std::size_t undo_depth() const { return undo_history.size(); }

private:
    kvn_set_services& services;
    void build_children();
    // Made when the set is, or at the first drawing when the tracks came
    // later.
    void build_track_count_texts();
    // Builds the document of a save: Environment, then every patch.
    void build_set_document(TiXmlDocument& document);
    // Reads and parses the set file, which must hold the set's root
    // element; false, reported as the load reports it, when it does not.
    static bool read_set_file(const wxFileName& file, TiXmlDocument& document);
    void load_environment(const TiXmlElement& root);
    void delete_all_patches();
    void play_onto_active_track(kvn_patch& patch);
    void act_on_load_index(int load_index, int action);
    void draw_patch_area();
    void draw_step_panel();
    void draw_context_menu();
    void draw_create_dialog();

    wxString template_name;
    wxString template_fade_mode;
    int template_fade_in_time = 0;
    bool template_sequel = false;
    int active_load_index = 0;
    std::unique_ptr<kvn_ioreceiver_widget_indexed> own_receiver;
    std::array<std::unique_ptr<kvn_ioreceiver_widget_indexed>, 5> indexed_receivers;
    std::vector<kvn_wptr<kvn_patch>> patches;
    wxArrayString track_count_texts;
    int track_count_choice = 0;
    std::array<std::unique_ptr<kvn_button>, 4> step_buttons;
    int current_position = no_current;
    bool create_requested = false;
    int create_track_count = 1;
    bool create_dialog_open = false;
    bool create_replace = false;
    int replace_position = 1;
    std::array<char, 2048> create_name{};
};
