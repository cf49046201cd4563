// kvn_playlistitem_cond_date: the Date Condition cell (type code 8). Its
// test compares the timer receiver's clock with the stored date: "After"
// holds once the date has passed, "Before" while it lies ahead; neither at
// the very millisecond, and never without a date. The date is edited in
// the date dialog; files keep it in whole seconds since 1970 (-1: no date,
// also for a date that does not fit into 0 .. 2147483646 seconds).
//
// GUI thread only.
#pragma once
#include <cstdint>
#include <limits>

#include "playlist/cells/kvn_playlistitem_cond_base.h"
#include "widgets/undo/kvn_undoable.h"

struct t_playlistitem_cond_date_data {
    // Milliseconds since 1970-01-01 00:00 UTC; no_date when there is none.
    static constexpr std::int64_t no_date = std::numeric_limits<std::int64_t>::min();
    std::int64_t CondDateToken = no_date;
};

// The side action and the time point are not part of it: undo and redo
// leave them alone.
struct t_playlistitem_cond_date_undoable_state {
    kvn_playlistitem_state common;
    std::int64_t CondDateToken = t_playlistitem_cond_date_data::no_date;
    t_playlistitem_advance_base_data jump;
    t_playlistitem_cond_base_data condition;
};

class kvn_playlistitem_cond_date : public kvn_playlistitem_cond_base,
                                   public kvn_undoable<t_playlistitem_cond_date_undoable_state>,
                                   public t_playlistitem_cond_date_data {
public:
    static constexpr std::int32_t type_code = 8;
    static constexpr const char* element_name = "PlaylistItemAdvance";
    // The stored seconds of a date outside the file's range, and of none.
    static constexpr std::int64_t stored_no_date = -1;
    static constexpr std::int64_t latest_stored_second = 2147483646;

    kvn_playlistitem_cond_date(kvn_playlistcontainer& grid, std::uint64_t position);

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
    void undo() override { kvn_undoable<t_playlistitem_cond_date_undoable_state>::undo(); }
    void redo() override { kvn_undoable<t_playlistitem_cond_date_undoable_state>::redo(); }

    t_playlistitem_cond_date_undoable_state get_undo_state() override;
    void set_undo_state(t_playlistitem_cond_date_undoable_state state) override;

    // The date button: the date dialog shows the cell's date with the time
    // field disabled; OK sets its date on this and every selected Date
    // Condition cell, anything else changes nothing.
    void edit_date();
    // The date in the locale's short form ("%x"); "-" without a date.
    wxString date_text() const;
    // The whole seconds a file holds for the date (-1 outside the range).
    static std::int64_t stored_seconds(std::int64_t date_ms);
    // The date of a file's text: -1 no date, other whole numbers seconds;
    // false (and date unchanged) for text that is no whole number.
    static bool read_stored_seconds(const char* text, std::int64_t& date_ms);
};
