// kvn_playlistitem_cond_time: the Time Condition cell (type code 7). Its
// test compares the time of day of the timer receiver's clock (warped while
// a time warp runs) with the stored time: "After" holds once the time has
// passed, "Before" while it lies ahead; neither at the very millisecond,
// and nothing wraps past midnight. The editor sets whole seconds from
// 00:00:00 to 23:59:59; files keep whole seconds since midnight and may
// carry any number of them.
//
// GUI thread only.
#pragma once
#include <cstdint>

#include "playlist/cells/kvn_playlistitem_cond_base.h"
#include "widgets/undo/kvn_undoable.h"

struct t_playlistitem_cond_time_data {
    // Milliseconds since midnight.
    std::int64_t CondTimeToken = 86399000;
};

// The side action and the time point are not part of it: undo and redo
// leave them alone.
struct t_playlistitem_cond_time_undoable_state {
    kvn_playlistitem_state common;
    std::int64_t CondTimeToken = 86399000;
    t_playlistitem_advance_base_data jump;
    t_playlistitem_cond_base_data condition;
};

class kvn_playlistitem_cond_time : public kvn_playlistitem_cond_base,
                                   public kvn_undoable<t_playlistitem_cond_time_undoable_state>,
                                   public t_playlistitem_cond_time_data {
public:
    static constexpr std::int32_t type_code = 7;
    static constexpr const char* element_name = "PlaylistItemAdvance";

    kvn_playlistitem_cond_time(kvn_playlistcontainer& grid, std::uint64_t position);

    bool evaluate() override;
    void draw_settings() override;
    void push_undo_state() override;
    wxString get_description() override;
    wxString get_title() override;
    wxString get_detail_text() override;
    void apply_kind_color() override;
    void update_label() override;

    void store_xml(TiXmlNode* parent) override;
    void load_xml(const TiXmlElement* element, std::int32_t load_mode) override;
    void undo() override { kvn_undoable<t_playlistitem_cond_time_undoable_state>::undo(); }
    void redo() override { kvn_undoable<t_playlistitem_cond_time_undoable_state>::redo(); }

    t_playlistitem_cond_time_undoable_state get_undo_state() override;
    void set_undo_state(t_playlistitem_cond_time_undoable_state state) override;

    // Sets the time of day (hours, minutes, seconds) on this and every
    // selected Time Condition cell, as an edit in the time editor does.
    void set_time_of_day(int hours, int minutes, int seconds);
    // The milliseconds of a file's whole seconds; false (and time unchanged)
    // for a text that is no whole number or too large for milliseconds.
    static bool read_stored_seconds(const char* text, std::int64_t& time_ms);

private:
    void draw_time_editor(float width);
};
