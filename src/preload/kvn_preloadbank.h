// kvn_preloadbank: the model behind the Preload tab (widget kind 42). Its
// numbered places (kept by the preloads canvas through the services) each
// hold one preload; remote control finds them through the bank it enters into the widget registry
// (kvn_address_preloadbank::enter_addresses).
// It fills places from media files (dialogs, drops), stored descriptions
// (the bank file "*.kvnpreload", root "kovanta_preload_file") and dropped
// patches, through a list of pending loads worked off one per frame, with
// the pop-up "Loading Preload Media" while more than 16 are waiting.
//
// Places are indexed from 0 here and in the file; users and addresses see
// the place number, index + 1. A bank has at most 65536 places.
//
// A file that cannot be read changes nothing. Saving fails as a whole when
// one place cannot describe itself, so the old file stays.
//
// It needs a widget registry (for its per-frame update and its entry as
// the show's bank). GUI thread only.
#pragma once
#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "clips/addresses/kvn_address_preloadbank.h"
#include "foundation/files/kvn_filesaveable.h"

class kvn_config;
class kvn_preloadbank_services;
class kvn_track_patch;

// One waiting load: a media file, or a stored description when file is empty.
struct t_preload_pending_load {
    wxString file;
    std::unique_ptr<TiXmlElement> description;
    int keep_values = 0;
};

class kvn_preloadbank : public kvn_address_preloadbank, public kvn_filesaveable {
public:
    static constexpr int kind = 42;
    static constexpr int file_version = 5014;
    // Place indexes run from 0 to place_limit - 1.
    static constexpr std::int32_t place_limit = 65536;
    // More pending loads than this show the progress pop-up.
    static constexpr std::size_t progress_threshold = 16;
    // Bank files larger than this are refused before parsing.
    static constexpr std::size_t max_file_bytes = 256u * 1024u * 1024u;

    // The store, the services and the dialogs must outlive the bank.
    kvn_preloadbank(kvn_config& config, kvn_preloadbank_services& services, kvn_modal_dialogs& dialogs);
    ~kvn_preloadbank() override;

    int get_type_id() const override { return kind; }
    // One pending load, then the base update.
    void update() override;

    // ---- remote control: only looks, never grows -------------------------------
    std::int32_t get_place_count() const override;
    // Every existing place's preload, with or without media.
    kvn_wptr<kvn_address_preload> find_preload(std::int32_t place) const override;

    // ---- places ---------------------------------------------------------------
    // Replaces all places by count empty ones (tracks x layers in DMX
    // fixture mode).
    void rebuild_places(std::int32_t count);
    // "Add preload places": asks for a number of places and appends them.
    void add_places_dialog();
    // "Clear preload": every place left without media, its settings reset.
    void clear_all_places();
    // The first place without media and without a pending file, doubling
    // the places while none is free; -1 when the bank is full at its limit.
    std::int32_t find_free_place();
    // Queues the file (settings reset) in a free place; its index, or -1
    // (reported) when there is none.
    std::int32_t queue_file_in_free_place(const wxString& file);

    // ---- pending loads ----------------------------------------------------------
    // Works off one pending load (nothing while rendering is suspended or
    // the import pop-up is open); when the last is done, one undo step and,
    // after a file read, the loading report and "project loaded".
    void load_next_pending();
    std::size_t pending_count() const { return pending.size(); }
    const std::map<std::int32_t, t_preload_pending_load>& pending_loads() const { return pending; }
    // Drops every pending load (the progress pop-up's "Cancel").
    void cancel_pending_loads();

    // ---- imports ------------------------------------------------------------------
    // Gathers files for "Import Multiple Clips" from start: the given names
    // (consumed), else those chosen in the "Open Media" dialog.
    void open_media_dialog(std::set<wxString>& files, std::int32_t start);
    // Whether the gathered files would land on a place of the shown tab
    // that holds media (the import then asks first).
    bool import_conflicts() const;
    // Queues the gathered files from the import start (keep 1: the places
    // keep their settings).
    void apply_import(int keep);
    bool is_import_pending() const { return import_pending; }
    std::int32_t get_import_start() const { return import_start; }
    // The start field's value (place number, from 1), clamped to
    // 1 .. places + 1.
    void set_import_start_number(std::int32_t number);
    // Ends the pending import: queued with keep (Ok) or dropped (Cancel).
    void finish_import(bool ok, int keep);
    // Loads the clips of a patch into consecutive places from start; false
    // (nothing changed) unless it is a "KovantaPatch_V2_0" element.
    bool import_patch(const kvn_track_patch& patch, std::int32_t start);
    bool import_patch(const TiXmlElement& patch, std::int32_t start);

    // ---- the Preload panel's pop-ups ---------------------------------------------
    // "Import Multiple Clips" and "Loading Preload Media", once a frame while
    // the Preload tab is shown.
    void draw_panel();
    // The progress pop-up's total while it is shown, else 0.
    std::size_t progress_total() const { return progress_total_; }

    // ---- the bank file -------------------------------------------------------------
    bool write_file(const wxString& path);
    bool read_file(const wxString& path);
    bool check_file(const wxFileName& file) override;
    // The canvas and its tabs keep only their present undo states.
    void show_load_finished() override;
    const wxString& get_file_name() const { return file_name; }
    int get_file_version() const { return file_version_read; }
    unsigned get_description_count() const { return description_count; }

protected:
    bool save_file(wxFileName file) override;
    bool load_file(wxFileName file) override;

private:
    // The bank file parsed and checked into document; false (reported) when
    // it cannot be read or is not a bank file.
    bool parse_bank_file(const wxString& path, TiXmlDocument& document) const;
    // Queues the descriptions of root after emptying every place.
    void queue_descriptions(const TiXmlElement& root);
    void load_pending_entry(std::int32_t place, t_preload_pending_load& entry);
    void finish_loading();
    void import_multiple_clips_dialog();
    void draw_import_popup();
    void draw_progress_popup();

    kvn_preloadbank_services& services;
    kvn_modal_dialogs& modal_dialogs;
    wxArrayString file_list;
    std::int32_t import_start = 0;
    int file_version_read = 0;
    bool file_loaded = false;
    wxString file_name;
    std::map<std::int32_t, t_preload_pending_load> pending;
    unsigned description_count = 0;
    bool import_pending = false;
    bool import_popup_open = false;
    bool loading = false;
    std::size_t progress_total_ = 0;
};
