// kvn_preloadtabscontainer: the tabs of the Preload panel (widget kind 44):
// the main tab, which always lists every place of the canvas, and the custom
// tabs in tab-bar order. It writes and reads the "tabs" element of the
// preload bank file ("first_tab", then one "tab" per custom tab) and keeps
// its own undo history of that element.
//
// Owned by the preloads canvas. GUI thread only.
#pragma once
#include <tinyxml.h>

#include <memory>
#include <vector>

#include "imgui/items/kvn_imgui_utf8_buffer.h"
#include "preload/kvn_preloadtab.h"
#include "widgets/kvn_widget.h"
#include "widgets/undo/kvn_undoable.h"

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
    // The custom tabs, in tab-bar order. Each is owned on its own, so its
    // address stays valid until it is removed.
    std::size_t custom_tab_count() const { return custom.size(); }
    kvn_preloadtab& custom_tab(std::size_t position) const { return *custom.at(position); }
    // The tab shown; the main tab unless a custom tab was made current, and
    // again the main tab once that one is removed.
    kvn_preloadtab& current_tab() const { return *current; }
    // Only a tab of this container becomes current.
    void set_current_tab(kvn_preloadtab& tab);
    // Draws the tab items and the current tab; true when a tab was shown.
    bool draw_tabs();
    // Appends the canvas's selected places to tab (in selection order) and
    // clears the selection; one undo step when a place was appended.
    void add_selection_to_tab(kvn_preloadtab& tab);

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
    std::vector<std::unique_ptr<kvn_preloadtab>> custom;
    bool main_refresh = false;
    // The text of the rename pop-up, and whether it has had its first frame.
    kvn_imgui_text_buffer rename_text{};
    kvn_preloadtab* renamed = nullptr;
    bool rename_focus = false;

    void draw_rename_popup();
};
