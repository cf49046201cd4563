// kvn_preloadscanvas: the numbered preload places of the preload bank
// (widget kind 43). It makes and destroys the places, keeps the selection of
// places and the one place open for editing (the current place), holds the
// tabs, and keeps an undo history of every preload's properties.
//
// Place numbers here are the 0-based positions in the place list; users see
// the number plus one. The bank reaches any place up to 65535: looking one
// up by get_preload_at doubles the bank until it fits. Remote input must use
// find_place, which only looks.
//
// Owned by the preload bank. GUI thread only.
#pragma once
#include <tinyxml.h>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "preload/kvn_preload_multi_edit_group.h"
#include "preload/kvn_preload_property_groups.h"
#include "preload/kvn_preloadtabscontainer.h"
#include "widgets/kvn_undoable.h"
#include "widgets/kvn_widget.h"
#include "widgets/kvn_wptr.h"

class kvn_preload_maker;
class kvn_preloadclip;
class kvn_preloadspacebase;
class kvn_preloadtab;

class kvn_preloadscanvas : public kvn_widget, public kvn_undoable<TiXmlDocument> {
public:
    static constexpr int kind = 43;
    // Place numbers run from 0 to max_places - 1.
    static constexpr unsigned max_places = 65536;

    // The maker outlives the canvas.
    explicit kvn_preloadscanvas(kvn_preload_maker& maker);
    // Destroys the places that are left: nothing else owns them, and they
    // refer to the canvas's multi-edit group.
    ~kvn_preloadscanvas() override;

    int get_type_id() const override { return kind; }
    void undo() override { kvn_undoable<TiXmlDocument>::undo(); }
    void redo() override { kvn_undoable<TiXmlDocument>::redo(); }
    // "preloads" with one "preload" (attribute "index", then every
    // property) per place in place order.
    TiXmlDocument get_undo_state() override;
    // Loads every "preload" with an "index" into that place (growing the
    // bank when needed); removes no place.
    void set_undo_state(TiXmlDocument state) override;

    // ---- places ----------------------------------------------------------
    std::int32_t place_count() const { return static_cast<std::int32_t>(places.size()); }
    const std::vector<kvn_wptr<kvn_preloadspacebase>>& get_places() const { return places; }
    // The preload of place index, doubling the bank (at most 16 times)
    // until it fits; empty for max_places and above.
    kvn_wptr<kvn_preloadclip> get_preload_at(unsigned index);
    // The place with that number, or empty below 0 or past the count.
    // Creates nothing.
    kvn_wptr<kvn_preloadspacebase> find_place(std::int32_t index) const;
    // Appends places until there are at least n (at most max_places); a
    // growth is one undo step.
    void grow_to(unsigned n);
    // Appends one empty place numbered with the current count.
    kvn_preloadspacebase& add_place();
    // Destroys every place, last first.
    void destroy_places();
    // Leaves every place without media and with reset settings.
    void clear_all_places();
    // Records the preloads' properties as one undo step.
    void push_undo_step();

    // ---- current place and selection ---------------------------------------
    kvn_wptr<kvn_preloadspacebase> get_current() const { return current; }
    void set_current(const kvn_wptr<kvn_preloadspacebase>& place) { current = place; }
    // Closes every open place, then opens the place with that number (none
    // outside 0 .. count - 1) and makes it current.
    kvn_wptr<kvn_preloadspacebase> select_preload(int index);
    // Closes the current place and forgets it.
    void close_current();
    void toggle_selection(const kvn_wptr<kvn_preloadspacebase>& place);
    bool is_in_selection(const kvn_wptr<kvn_preloadspacebase>& place) const;
    void clear_selection() { selection.clear(); }
    std::vector<kvn_wptr<kvn_preloadspacebase>> selected_places() const;
    kvn_preload_multi_edit_group& multi_edit_group() { return multi_edit; }
    // Takes the selected places other than the current one into the
    // multi-edit group (when a settings window opens).
    void rebuild_multi_edit_group();

    // ---- tabs ------------------------------------------------------------
    kvn_preloadtabscontainer& tabs() { return *tabs_container; }
    kvn_preloadtab& get_current_tab() { return tabs_container->current_tab(); }
    // Appends the place to the tab's list unless it is there; true when
    // appended.
    bool add_to_tab(kvn_preloadtab& tab, const kvn_wptr<kvn_preloadspacebase>& place);

    // What a partial copy takes; filled from the first place when first
    // needed.
    kvn_preload_property_groups& property_selection() { return properties; }

private:
    kvn_preload_maker& maker;
    kvn_preload_property_groups properties;
    kvn_preload_multi_edit_group multi_edit;
    std::set<kvn_wptr<kvn_preloadspacebase>> selection;
    std::vector<kvn_wptr<kvn_preloadspacebase>> places;
    kvn_wptr<kvn_preloadspacebase> current;
    std::unique_ptr<kvn_preloadtabscontainer> tabs_container;
    // Places were appended since the last growth's undo step.
    bool appended_since_undo = false;

    void fill_property_selection();
};
