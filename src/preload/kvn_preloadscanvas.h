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

#include <wx/arrstr.h>

#include "foundation/math/kvn_rect.h"
#include "foundation/refs/kvn_wptr.h"
#include "imgui/items/kvn_imgui_utf8_buffer.h"
#include "preload/kvn_preload_multi_edit_group.h"
#include "preload/kvn_preload_properties_clipboard.h"
#include "preload/kvn_preload_property_groups.h"
#include "preload/kvn_preloadclip_panel_state.h"
#include "preload/kvn_preloadtabscontainer.h"
#include "widgets/kvn_widget.h"
#include "widgets/undo/kvn_undoable.h"

class kvn_modal_dialogs;
class kvn_config;
class kvn_preload_maker;
class kvn_preload_trigger_cells;
class kvn_preloadclip;
class kvn_preloadspacebase;
class kvn_preloadtab;
class wxWindow;

class kvn_preloadscanvas : public kvn_widget, public kvn_undoable<TiXmlDocument> {
public:
    static constexpr int kind = 43;
    // Place numbers run from 0 to max_places - 1.
    static constexpr unsigned max_places = 65536;

    // The settings store, the maker and the trigger cells outlive the canvas.
    kvn_preloadscanvas(kvn_config& config, kvn_preload_maker& maker, kvn_preload_trigger_cells& cells);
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
    // One label per place: the preload's display name, else its number
    // plus one. Cached until invalidate_names.
    const wxArrayString& list_preload_names();
    void invalidate_names() { names.clear(); }
    // Moves the places holding media to the front (keeping their order) and
    // renumbers every place; Clip Trigger cells follow their preloads.
    // Records the canvas and the playlist when something moved.
    void remove_gaps();
    // Exchanges the list positions and numbers of a and b; with retarget,
    // the Clip Trigger cells naming either follow.
    void swap_places(const kvn_wptr<kvn_preloadspacebase>& a, const kvn_wptr<kvn_preloadspacebase>& b,
                     bool retarget_triggers);
    // The number dialog "Add preload places" (0 to 500); a positive answer
    // grows the bank by that many places.
    void add_places_dialog(kvn_modal_dialogs& dialogs, wxWindow* parent);

    // Files dropped onto the Preload panel, at ImGui's pointer: the place
    // drawn there in the last frame (the first in list order) imports them
    // from its number on; beside every place they are imported after the
    // last place. False without places.
    bool drop_files(const std::set<wxString>& names) override;

    // ---- the panel (kvn_preloadscanvas_draw.cpp) -----------------------------
    // Draws the panel in a window over the rectangle (ImGui screen pixels):
    // the tab bar, the current tab, the plus tab button and its name pop-up.
    void draw_panel(const kvn_rect& imgui_rect);
    void draw_contents();
    // The settings window of the open current place.
    void draw_current_settings();
    // A drop target on the last item: a dragged preload clip or preload
    // button adds the selection to tab; without a tab it asks for the name
    // of a new tab that takes the selection.
    void accept_widget_drop(kvn_preloadtab* tab);
    // The same inside an open drop target.
    void accept_widget_drop_payload(kvn_preloadtab* tab);
    // The right-click pop-up "Create Preload" of a custom tab's view.
    void draw_create_preload_popup(kvn_preloadtab& tab);
    bool is_adding_to_new_tab() const { return add_to_new_tab; }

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
    void clear_selection() {
        selection.clear();
        anchor = {};
    }
    // The start place of a Shift range (empty: none).
    kvn_wptr<kvn_preloadspacebase> get_anchor() const { return anchor; }
    void set_anchor(const kvn_wptr<kvn_preloadspacebase>& place) { anchor = place; }
    std::vector<kvn_wptr<kvn_preloadspacebase>> selected_places() const;
    kvn_preload_multi_edit_group& multi_edit_group() { return multi_edit; }
    // Takes the selected places other than the current one into the
    // multi-edit group (when a settings window opens).
    void rebuild_multi_edit_group();

    // ---- tabs ------------------------------------------------------------
    kvn_preloadtabscontainer& tabs() { return *tabs_container; }
    kvn_preloadtab& get_current_tab() { return tabs_container->current_tab(); }
    // Makes tab current; a change of tab first closes the current place.
    void set_current_tab(kvn_preloadtab& tab);
    // A new empty place, appended to tab too.
    void add_empty_place_to_tab(kvn_preloadtab& tab);
    // Appends the place to the tab's list unless it is there; true when
    // appended.
    bool add_to_tab(kvn_preloadtab& tab, const kvn_wptr<kvn_preloadspacebase>& place);

    // What a partial copy takes; filled from the first place when first
    // needed.
    kvn_preload_property_groups& property_selection() { return properties; }

    // ---- display filters and the properties clipboard ---------------------
    // The playlist's Clip Trigger cells (the In playlist filters).
    kvn_preload_trigger_cells& get_trigger_cells() { return trigger_cells; }
    // The settings store of the canvas and its tabs.
    kvn_config& config() const { return settings; }
    // Copy, Copy Partial and Paste of the place menu. Its groups are its
    // own: the undo state always takes every property.
    kvn_preload_properties_clipboard& properties_clipboard() { return clipboard; }

    // What the drawing of every preload of the panel shares.
    kvn_preloadclip_panel_state& panel_state() { return shared_panel_state; }

private:
    kvn_config& settings;
    kvn_preload_maker& maker;
    kvn_preload_trigger_cells& trigger_cells;
    kvn_wptr<kvn_preloadspacebase> anchor;
    wxArrayString names;
    // A drop on the plus button waits for the new tab's name.
    bool add_to_new_tab = false;
    kvn_imgui_text_buffer new_tab_name{};
    bool new_tab_focus = false;

    void draw_new_tab_popup();
    kvn_preload_property_groups properties;
    kvn_preload_properties_clipboard clipboard;
    kvn_preloadclip_panel_state shared_panel_state;
    kvn_preload_multi_edit_group multi_edit;
    std::set<kvn_wptr<kvn_preloadspacebase>> selection;
    std::vector<kvn_wptr<kvn_preloadspacebase>> places;
    kvn_wptr<kvn_preloadspacebase> current;
    std::unique_ptr<kvn_preloadtabscontainer> tabs_container;
    // Places were appended since the last growth's undo step.
    bool appended_since_undo = false;

    void fill_property_selection();
};
