// kvn_preloadtabscontainer: the tabs of the Preload panel (widget kind 44):
// the main tab, which always lists every place of the canvas, and the custom
// tabs in tab-bar order. It writes and reads the "tabs" element of the
// preload bank file ("first_tab", then one "tab" per custom tab) and keeps
// its own undo history of that element.
//
// Owned by the preloads canvas. GUI thread only.
#pragma once
#include <tinyxml.h>

#include <deque>

#include "preload/kvn_preloadtab.h"
#include "widgets/kvn_undoable.h"
#include "widgets/kvn_widget.h"

class kvn_preloadscanvas;

class kvn_preloadtabscontainer : public kvn_widget, public kvn_undoable<TiXmlDocument> {
public:
    static constexpr int kind = 44;

    explicit kvn_preloadtabscontainer(kvn_preloadscanvas& canvas);
    ~kvn_preloadtabscontainer() override;

    int get_type_id() const override { return kind; }
    void undo() override { kvn_undoable<TiXmlDocument>::undo(); }
    void redo() override { kvn_undoable<TiXmlDocument>::redo(); }
    TiXmlDocument get_undo_state() override;
    void set_undo_state(TiXmlDocument state) override;

    kvn_preloadtab& main_tab() { return main; }
    // The custom tabs, in tab-bar order; their addresses stay valid while
    // tabs are added (they are held in a deque).
    const std::deque<kvn_preloadtab>& custom_tabs() const { return custom; }
    // The tab shown; the main tab unless a custom tab was made current.
    kvn_preloadtab& current_tab() const { return *current; }
    void set_current_tab(kvn_preloadtab& tab) { current = &tab; }

    // A new custom tab; null when a custom tab with that title exists.
    kvn_preloadtab* add_tab(const wxString& title);
    // Removes the custom tab at position; the current tab falls back to the
    // main tab when it was that one.
    void remove_tab(std::size_t position);
    // The main tab's list is rebuilt from the canvas's places at the next
    // refresh.
    void request_main_tab_refresh() { main_refresh = true; }
    bool main_tab_refresh_requested() const { return main_refresh; }
    // Does a requested refresh now.
    void refresh_main_tab();
    // Records the tabs' state as one undo step.
    void push_undo_step();

    // Appends "first_tab" and one "tab" per custom tab to element.
    void store_tabs(TiXmlElement& element) const;
    // Replaces the custom tabs with those of element (a "tab" without title
    // or with a title already taken is skipped). The current tab falls back
    // to the main tab when it was a custom one.
    void load_tabs(const TiXmlElement& element);

private:
    kvn_preloadscanvas& canvas;
    kvn_preloadtab main;
    kvn_preloadtab* current;
    std::deque<kvn_preloadtab> custom;
    bool main_refresh = false;
};
