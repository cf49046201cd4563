// kvn_preloadbank_services: what the preload bank asks of the program around
// it: its places (kept by the preloads canvas, each holding one preload clip,
// reached by place index from 0), the tabs of the Preload panel, the tracks
// that patch imports and DMX fixture mode count, and the editor's reports.
// The composition hands the program's implementation to the bank.
//
// GUI thread only.
#pragma once
#include <cstdint>
#include <vector>

#include <wx/string.h>

#include "clips/addresses/kvn_address_preload.h"
#include "foundation/refs/kvn_wptr.h"

class TiXmlElement;
class kvn_modal_dialogs;
class kvn_widgetregistry;

class kvn_preloadbank_services {
public:
    virtual ~kvn_preloadbank_services() = default;

    // ---- places ---------------------------------------------------------------
    virtual std::int32_t place_count() const = 0;
    // Appends empty places until there are at least count (one undo step of
    // the canvas when it grows).
    virtual void grow_to(std::int32_t count) = 0;
    // Destroys every place, the last first.
    virtual void destroy_places() = 0;
    // The preload of an existing place; empty for an index outside the bank.
    virtual kvn_wptr<kvn_address_preload> place_preload(std::int32_t place) const = 0;
    virtual bool place_has_media(std::int32_t place) const = 0;
    // The place's preload lets its media go and takes its default settings.
    virtual void clear_place(std::int32_t place) = 0;
    // Writes the place's preload into description (a "clipdescription");
    // throws when the preload cannot describe itself.
    virtual void store_place(std::int32_t place, TiXmlElement& description) = 0;
    // The place's preload loads a stored description (engine time in ms).
    virtual void load_place(std::int32_t place, const TiXmlElement& description, std::int32_t engine_time_ms) = 0;
    // The place's preload loads a media file, keeping its settings (keep 1)
    // or resetting them first (keep 0); throws when the file does not load.
    virtual void load_place_media(std::int32_t place, const wxString& file, int keep) = 0;
    // The place's preload loads one clip and layer of a patch onto track
    // number track (from 1; 0 keeps "Active Track") and layer number layer.
    virtual void load_place_parts(std::int32_t place, const TiXmlElement& clip, const TiXmlElement& layer,
                                  std::int32_t track, std::int32_t layer_number, std::int32_t engine_time_ms) = 0;
    // Records the canvas state as one undo step.
    virtual void push_undo_step() = 0;
    // The canvas and its tabs keep only their present undo states.
    virtual void keep_only_present_undo_states() = 0;
    // Asks for a number of places (0 to 500) and appends them.
    virtual void add_places_with_dialog(kvn_modal_dialogs& dialogs) = 0;
    // Leaves every place without media and with reset settings.
    virtual void clear_all_places() = 0;

    // ---- tabs -----------------------------------------------------------------
    // The place indexes on the tab shown in the panel, in tab order.
    virtual std::vector<std::int32_t> current_tab_places() const = 0;
    // Appends the place to the shown tab unless it is there.
    virtual void add_to_current_tab(std::int32_t place) = 0;
    // Appends the "tabs" element to root.
    virtual void store_tabs(TiXmlElement& root) = 0;
    // The tabs container loads a "tabs" element and records its undo step.
    virtual void load_tabs(const TiXmlElement& tabs) = 0;

    // ---- tracks ---------------------------------------------------------------
    virtual std::int32_t track_count() const = 0;
    virtual std::int32_t layers_per_track() const = 0;
    // The active track's index (from 0); -1 without one.
    virtual std::int32_t active_track_index() const = 0;
    // The setting "/io/translate_active_to_fixture_mode".
    virtual bool fixture_mode() const = 0;

    // ---- the editor -------------------------------------------------------------
    virtual void show_preload_tab() = 0;
    // Reports the issues logged while the bank's file and media loaded.
    virtual void report_loading_issues() = 0;
    // Posts the IO timer event "project loaded".
    virtual void post_project_loaded() = 0;
    // The widget registry, or null while there is none.
    virtual kvn_widgetregistry* registry() = 0;
};
