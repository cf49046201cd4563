// kvn_preloadsdisplayfilter_list: the display filters of one Preload tab. A
// place is shown when it passes every active filter (AND); an empty list
// shows every place. The list keeps the place numbers named by the Clip
// Trigger cells of the playlist's active grid, collected once per drawing of
// the tab, for its In playlist filters. A filter's remove button takes
// effect at the next drawing of the panel.
//
// GUI thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/refs/kvn_wptr.h"

class TiXmlElement;
class kvn_preload_trigger_cells;
class kvn_preloadsdisplayfilter;
class kvn_preloadspacebase;

class kvn_preloadsdisplayfilter_list {
public:
    // pending_removal with no index.
    static constexpr int no_removal = -33;
    // The highest place number a bank has (its 65,536th place).
    static constexpr std::int32_t max_place_number = 65536;

    kvn_preloadsdisplayfilter_list();
    ~kvn_preloadsdisplayfilter_list();
    kvn_preloadsdisplayfilter_list(const kvn_preloadsdisplayfilter_list&) = delete;
    kvn_preloadsdisplayfilter_list& operator=(const kvn_preloadsdisplayfilter_list&) = delete;

    const std::vector<std::shared_ptr<kvn_preloadsdisplayfilter>>& get_filters() const { return filters; }
    // True when the place passes every filter, asked in list order. An
    // empty reference throws std::runtime_error "Null pointer" once a
    // filter asks for it.
    bool passes(const kvn_wptr<kvn_preloadspacebase>& place) const;
    // A new filter with the defaults, appended.
    std::shared_ptr<kvn_preloadsdisplayfilter> add_filter();
    void set_pending_removal(int index) { pending_removal = index; }
    int get_pending_removal() const { return pending_removal; }
    // Removes the filter of a pending removal when the index is valid.
    void apply_pending_removal();
    void clear();

    // Collects the place numbers (1-based) of the active grid's Clip
    // Trigger cells when an active filter tests In playlist; the tab calls
    // it once per drawing.
    void collect_trigger_numbers(kvn_preload_trigger_cells& cells);
    // Whether a collected cell names the place number (1-based).
    bool is_in_playlist(std::int32_t number) const {
        return number >= 0 && static_cast<std::size_t>(number) < trigger_marks.size() &&
               trigger_marks[static_cast<std::size_t>(number)] != 0;
    }

    // Every filter's "filter" element appended to the tab's element.
    void store_xml(TiXmlElement& element) const;
    // Appends a filter for every "filter" child of the tab's element, from
    // the first one on; the filters held stay.
    void load_xml(const TiXmlElement& element);

    // The collapsible panel of rows; true when a filter changed or was
    // removed. Nothing is drawn without filters.
    bool draw_panel();

private:
    std::vector<std::shared_ptr<kvn_preloadsdisplayfilter>> filters;
    int pending_removal = no_removal;
    // A mark per place number named by a collected cell (numbers past the
    // largest bank name no place and are not kept), and the numbers marked.
    std::vector<std::uint8_t> trigger_marks;
    std::vector<std::int32_t> trigger_numbers;
};
