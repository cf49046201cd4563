// kvn_playlistitem: the base of every cell of a cue grid.
//
// A cell holds what all kinds share (kvn_playlistitem_state), its grid
// position, its run state and the common file attributes, and declares the
// cell interface that the grid, the playlist and the editor call. Cells are
// made only by create_playlistitem (kvn_playlistitem_factory.h) and are
// owned by shared references (the grid positions, the playlist's undo
// states, running operations); the grid and the selection refer to them
// weakly. A cell enters its playlist's cell registry when made and leaves
// it when destroyed.
//
// GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <set>

#include <wx/string.h>
#include <wx/tokenzr.h>

#include "foundation/refs/kvn_wptr.h"
#include "playlist/cells/kvn_playlistitem_state.h"
#include "widgets/kvn_textbutton.h"

class TiXmlElement;
class kvn_playlistcontainer;

class kvn_playlistitem : public kvn_textbutton, public kvn_playlistitem_state {
public:
    // The kind number of every playlist cell, which drag and drop test.
    static constexpr int kind = 28;
    static constexpr const char* default_color_text = "0.450000 0.450000 0.450000 1.000000";

    kvn_playlistitem(kvn_playlistcontainer& grid, std::uint64_t position);
    ~kvn_playlistitem() override;

    int get_type_id() const override { return kind; }
    // Pending delayed actions fire only while the cell's grid is active.
    void update() override;

    // ---- the cell interface ----------------------------------------
    virtual void draw_settings() = 0;
    // Cue enter and cue exit.
    virtual void action() {}
    virtual void cue_standby_hook() {}
    virtual void post_action() {}
    // The cell became the last selected one.
    virtual void reset_cache() {}
    virtual void prepare_play() {}
    virtual void set_paused(bool /*paused*/) {}
    virtual std::int32_t get_remaining_ms() { return 0; }
    // Drops pending delayed actions and the run state.
    virtual void reset_runtime(std::int32_t from_cue, std::set<wxString>& column_texts);
    virtual kvn_wptr<kvn_widget> resolve_address(wxStringTokenizer& /*tokens*/) { return {}; }
    virtual void push_undo_state() {}
    virtual void on_data_changed() {}
    virtual void request_stop() {}
    virtual wxString get_description() = 0;
    // The settings panel's title of the grid's selection.
    virtual wxString get_title();
    virtual wxString get_detail_text() { return {}; }
    virtual void apply_kind_color();
    virtual void update_label();
    virtual void draw_overlay() {}
    virtual void draw_progress(double& /*progress*/) {}
    virtual bool needs_frame_update() { return has_conditions(); }
    virtual double get_elapsed_ms();
    virtual void on_stop() {}

    // ---- shared operations ------------------------------------------
    // on_stop, then the pending conditions and the run state go.
    void stop_running();
    // Whether the skip flags forbid the actions in the playlist's mode.
    bool is_action_skipped() const;
    std::uint64_t get_position() const { return position; }
    void set_position(std::uint64_t at) { position = at; }
    std::uint64_t get_previous_position() const { return previous_position; }
    bool is_in_active_grid() const { return in_active_grid; }
    void set_in_active_grid(bool active) { in_active_grid = active; }
    // The cell's cue is the one played last.
    bool is_in_current_cue() const;
    const std::array<float, 4>& get_cell_rect() const { return cell_rect; }
    void set_cell_rect(const std::array<float, 4>& rect) { cell_rect = rect; }
    kvn_playlistcontainer& grid() const { return *container; }

    // Dragged onto another cell of the grid: the grid's selection moves
    // there, or is copied with Shift held, as one undo step. True when the
    // target is another widget.
    bool dropped_on(const kvn_wptr<kvn_widget>& target, std::uint32_t value) override;
    // A patch (its element and fade-in) dropped on the cell: the grid makes
    // trigger cells of its clips from here on; false when it is no patch.
    bool drop_patch(const TiXmlElement& patch, std::int32_t fade_in_ms);
    // Media files dropped on the cell (from the file browser): the grid
    // makes a Clip Trigger cell per file from here down, in name order.
    bool drop_files(const std::set<wxString>& names) override;

    // The common attributes, into and out of the kind's element.
    void save(TiXmlElement& element);
    void load(const TiXmlElement& element);

    std::int64_t start_time_ms = 0;
    bool resume_pending = false;

protected:
    // CellColor from the kind's colour setting.
    void read_kind_color(const char* key, const char* default_text);
    // Runs read_own and then load, reporting a failure as the exception's
    // message or as LS002 with the class name; what was read stays.
    void load_reported(const TiXmlElement* element, const char* class_name,
                       const std::function<void(const TiXmlElement&)>& read_own);
    // The state part of the undo state, and its write-back.
    kvn_playlistitem_state common_state() const { return *this; }
    void set_common_state(const kvn_playlistitem_state& state) { static_cast<kvn_playlistitem_state&>(*this) = state; }

private:
    kvn_playlistcontainer* container;
    bool in_active_grid = true;
    std::uint64_t position;
    std::uint64_t previous_position = 0;
    std::array<float, 4> cell_rect{};
};

// The colour text of RGB bytes with full alpha ("0.203922 0.596078 ...").
wxString kvn_playlistitem_color_text(int red, int green, int blue);
