// kvn_trackmanager: the single owner of the output tracks (widget kind 14,
// the widget behind the Tracks panel). It creates /windows/misc/
// track_count tracks at start-up with the addresses "/kvn/track/1" on,
// knows the active track (its own value is the selector: the track count
// times the value, truncated), keeps the crossfade pair, reads the wipe-
// and layer-mode snippets, and offers the operations that put clips onto
// tracks, take layers off and play patches onto tracks.
//
// The composition makes one when the main canvas's GL starts and hands it
// to those that need it; it hands itself to the tracks it builds. GUI
// thread only.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "clips/addresses/kvn_address_trackmanager.h"
#include "foundation/refs/kvn_wptr.h"
#include "imgui/docking/t_kvn_imgui_sizer_member_base.h"

class TiXmlElement;
class kvn_clip;
class kvn_layer;
class kvn_track;
class kvn_track_patch;
class kvn_track_services;

class kvn_trackmanager : public virtual kvn_widget,
                         public kvn_address_trackmanager,
                         public t_kvn_imgui_sizer_member_base {
public:
    static constexpr int kind = 14;

    // The services go to every track too; they must outlive the manager.
    explicit kvn_trackmanager(kvn_track_services& services);
    ~kvn_trackmanager() override;
    kvn_trackmanager(const kvn_trackmanager&) = delete;
    kvn_trackmanager& operator=(const kvn_trackmanager&) = delete;

    int get_type_id() const override { return kind; }
    static int default_track_count() { return 2; }
    int track_count() const { return static_cast<int>(tracks.size()); }

    // ---- tracks and the active track -----------------------------------------
    kvn_wptr<kvn_track> get_track(unsigned index) const;
    // The track count times the selector, truncated (the count itself names
    // no track).
    int active_track_index() const;
    kvn_wptr<kvn_track> get_active_track() const;
    bool is_active_track(const kvn_track* track) const;
    // 0 for a track not among the manager's.
    int index_of_track(const kvn_track* track) const;
    // Logs "Selected track index out of bounds: " + index outside the tracks.
    void select_track(int index);
    void set_active_track(const kvn_wptr<kvn_track>& track);
    float get_value() const override;
    void setValue(float value) override;
    // The raw value is a 1-based track number.
    void set_value_from(const kvn_io_event& event) override;

    // ---- layers (of the active track unless a track is named) -----------------
    // The operations marked "throws" raise "Null pointer" without an active
    // track.
    kvn_wptr<kvn_layer> place_clip(const kvn_wptr<kvn_clip>& clip, int track_index, int layer_index);
    bool remove_layer(const kvn_wptr<kvn_layer>& layer);                    // throws
    bool remove_layer_at(int layer_index);                                  // throws
    bool remove_layer_from_active_track(const kvn_wptr<kvn_layer>& layer);  // throws
    bool release_track_layer(const kvn_wptr<kvn_track>& track, const kvn_wptr<kvn_layer>& layer);
    void clear_active_track();                             // throws
    kvn_wptr<kvn_layer> get_layer(int layer_index) const;  // throws
    kvn_wptr<kvn_layer> get_selected_layer() const;        // throws
    int selected_layer_index() const;                      // throws
    void select_layer(int layer_index);                    // throws
    void select_layer_on_all_tracks(int layer_index);
    void move_layer(int from, int to);  // throws
    int used_layer_count() const;       // throws
    int free_layer_count() const;       // throws
    // A state-update request and a program rebuild of the track (nothing
    // while the program shuts down or for an empty track).
    void mark_track_changed(kvn_track* track);
    void update_tracks();

    // ---- remote control -----------------------------------------------------
    // A number x > 0 selects a track (below 1 by fraction of the count,
    // from 1 on by 1-based number); "clear" empties every track; "select"
    // with "track<n>" selects track n. Letter case is ignored; anything else
    // goes to the widget base.
    bool osc_message(const kvn_osc_received_message& message, const std::string& id) override;
    // The active track's number (1-based), "track" with its index (0-based),
    // the track count and "track1,track2,...," (each name followed by a
    // comma).
    void osc_append_reply(kvn_osc_reply& reply) override;
    // values[prefix + "trackmanager"]: the active-track selector; then each
    // track's values below prefix + "track/" + its number from 1 + "/".
    void collect_values(const std::string& prefix, std::map<std::string, float>& values) const;
    // The active track's layers into element; throws.
    void store_active_track_layers(TiXmlElement& element);
    // The active track's own settings from element, with the engine time in
    // whole milliseconds as load mode; its layers stay as they are. Throws.
    void load_active_track_xml(const TiXmlElement& element);

    // ---- crossfade pair -------------------------------------------------------
    void set_crossfade_member(kvn_track* track, bool add);
    void on_crossfade_value(kvn_track* track, float value);
    const std::deque<kvn_track*>& get_crossfade_pair() const { return crossfade_pair; }

    // ---- patches -----------------------------------------------------------
    void load_patch(const kvn_wptr<kvn_track_patch>& patch, const kvn_wptr<kvn_track>& track);
    void store_tracks_into_patch(const kvn_wptr<kvn_track_patch>& patch, int count);

    // ---- snippets (read-only after construction) --------------------------------
    const std::string& get_wipe_source() const { return wipe_source; }
    const std::vector<std::string>& get_layer_mode_code() const { return layer_mode_code; }
    const wxArrayString& get_layer_mode_names() const { return layer_mode_names; }
    const wxArrayString& get_wipe_mode_names() const { return wipe_mode_names; }

    // ---- the Tracks panel (kvn_trackmanager_panel.cpp) ---------------------------
    // The panel's window (grey background) with the grid of track cells.
    void draw() override;
    // Every track's cell in a grid centred in the current window, the
    // column count chosen to make the cells largest (kvn_tracks_grid).
    // Throws "Null pointer" before drawing anything when a track is missing.
    void draw_tracks_grid();

    // ---- kvn_address_trackmanager -------------------------------------------
    std::int32_t get_track_count() const override { return track_count(); }
    std::int32_t get_active_track_index() const override;
    kvn_wptr<kvn_widget> get_track_widget(std::int32_t index) const override;
    std::int32_t get_layer_count_of(const kvn_wptr<kvn_widget>& track) const override;
    std::int32_t get_selected_layer_index_of(const kvn_wptr<kvn_widget>& track) const override;
    kvn_wptr<kvn_address_layer> get_layer_of(const kvn_wptr<kvn_widget>& track, std::int32_t index) const override;

private:
    kvn_track_services& services;
    void read_snippets();
    void create_tracks(int count);
    void apply_start_state();
    kvn_track& required_active_track() const;

    std::vector<kvn_wptr<kvn_track>> tracks;
    std::string wipe_source;
    std::vector<std::string> layer_mode_code;
    wxArrayString layer_mode_names;
    wxArrayString wipe_mode_names;
    std::deque<kvn_track*> crossfade_pair;
};

// The selector value that names track index of count: index / count,
// nudged up where count times it would truncate below index.
float track_selector_value(int index, int count);
// The number after prefix in text (base 10, nothing after it); false when
// text does not start with prefix or the rest is no such number.
bool parse_numbered_name(const std::string& text, const char* prefix, int& number);
