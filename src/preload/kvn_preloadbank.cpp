// The preload bank: its entry in the show, its places, the pending loads
// and the imports of files and patches.
#include "preload/kvn_preloadbank.h"

#include <algorithm>
#include <exception>

#include <wx/filedlg.h>

#include "clips/tracks/kvn_track_patch.h"
#include "foundation/desktop/kvn_modal_dialogs.h"
#include "foundation/report/kvn_report.h"
#include "foundation/report/kvn_translation.h"
#include "foundation/system/kvn_shell_state.h"
#include "preload/kvn_preloadbank_services.h"
#include "widgets/addresses/kvn_widgetregistry.h"

namespace {

std::int32_t preloadbank_engine_time() { return static_cast<std::int32_t>(kvn_shell::engine_time_ms()); }

}  // namespace

kvn_preloadbank::kvn_preloadbank(kvn_config& config, kvn_preloadbank_services& bank_services,
                                 kvn_modal_dialogs& dialogs)
    : kvn_filesaveable(config, dialogs, "preloadbank", "*.kvnpreload", translate("Select a Preload File")),
      services(bank_services),
      modal_dialogs(dialogs) {
    // There may be no registry; the bank then works without being entered in it. The destructor
    // takes back the entry made here.
    if (kvn_widgetregistry* registry = services.registry()) {
        registry->add_updating_widget(self());
        enter_addresses(*registry);
    }
}

kvn_preloadbank::~kvn_preloadbank() {
    if (kvn_widgetregistry* registry = services.registry()) registry->remove_updating_widget(self());
}

void kvn_preloadbank::update() {
    // At most one waiting load is taken per update, so a long queue is spread over many updates.
    load_next_pending();
    kvn_widget::update();
}

// ---- remote control ----------------------------------------------------------------

std::int32_t kvn_preloadbank::get_place_count() const { return services.place_count(); }

kvn_wptr<kvn_address_preload> kvn_preloadbank::find_preload(std::int32_t place) const {
    // place counts from 0, and an index outside the bank gives an empty pointer without asking the
    // services for it.
    if (place < 0 || place >= services.place_count()) return {};
    return services.place_preload(place);
}

// ---- places --------------------------------------------------------------------------

void kvn_preloadbank::rebuild_places(std::int32_t count) {
    // The old places go first, so that grow_to makes all of them anew instead of only adding the
    // difference.
    services.destroy_places();
    if (services.fixture_mode()) {
        const std::int32_t tracks = std::max(services.track_count(), 0);
        const std::int32_t layers = std::max(services.layers_per_track(), 0);
        // Fixture mode ignores the count passed in: 4 tracks with 8 layers give 32 places, cut to
        // place_limit. Negative counts were raised to 0 above.
        count = std::min(tracks * layers, place_limit);
        KVN_INFO(wxString::Format("DMX Fixture mode, building %u preloads ( %u Tracks, %u Layers )",
                                  static_cast<unsigned>(count), static_cast<unsigned>(tracks),
                                  static_cast<unsigned>(layers)));
    }
    services.grow_to(std::clamp(count, 0, place_limit));
}

std::int32_t kvn_preloadbank::find_free_place() {
    for (std::int32_t i = 0; i < place_limit; ++i) {
        // Reached once all existing places are taken: with 12 places and i at 12 the count doubles
        // to 24, cut to place_limit.
        if (i >= services.place_count()) {
            // Doubling, as the canvas grows for a place past its end.
            std::int32_t count = std::max(services.place_count(), 1);
            while (count <= i) count *= 2;
            services.grow_to(std::min(count, place_limit));
            // Growth may fall short of i, and then there is no place to offer.
            if (i >= services.place_count()) return -1;
        }
        if (services.place_has_media(i)) continue;
        // A file waiting for this place takes it too; without this test, two files queued in a row
        // would get the same place.
        const auto waiting = pending.find(i);
        if (waiting != pending.end() && !waiting->second.file.empty()) continue;
        return i;
    }
    return -1;
}

std::int32_t kvn_preloadbank::queue_file_in_free_place(const wxString& file) {
    const std::int32_t place = find_free_place();
    if (place < 0) {
        KVN_ERROR(wxString::Format("No free preload place for \"%s\": the bank holds %d places", file,
                                   static_cast<int>(place_limit)));
        return -1;
    }
    // Reuses an entry already waiting for this place, so each of its fields is set again.
    t_preload_pending_load& entry = pending[place];
    entry.file = file;
    entry.description.reset();
    entry.keep_values = 0;
    return place;
}

// ---- pending loads --------------------------------------------------------------------

void kvn_preloadbank::load_next_pending() {
    // The queue is kept while rendering is suspended or the import popup is open, and goes on
    // afterwards.
    if (kvn_shell::rendering_suspended() || import_popup_open) return;
    if (pending.empty()) {
        // The batch is closed one call after its last load: with three entries, calls one to three
        // load and the fourth finishes.
        if (loading || file_loaded) finish_loading();
        return;
    }
    loading = true;
    auto first = pending.begin();
    const std::int32_t place = first->first;
    // Taken out of the queue before loading, so an entry that fails is not tried again on each
    // update.
    t_preload_pending_load entry = std::move(first->second);
    pending.erase(first);
    // The bank can have become smaller since the entry was queued; such an entry is dropped with a
    // message.
    if (place >= services.place_count()) {
        KVN_ERROR(wxString::Format("Preload %d not loaded: the bank has %d places", static_cast<int>(place + 1),
                                   static_cast<int>(services.place_count())));
        return;
    }
    load_pending_entry(place, entry);
}

void kvn_preloadbank::load_pending_entry(std::int32_t place, t_preload_pending_load& entry) {
    // A file wins over a description when an entry has both.
    if (!entry.file.empty()) {
        try {
            services.load_place_media(place, entry.file, entry.keep_values);
            // Reached only if the load did not throw, so a place whose file failed is not added to
            // the tab. A place already shown is not added twice.
            const std::vector<std::int32_t> shown = services.current_tab_places();
            if (std::find(shown.begin(), shown.end(), place) == shown.end()) services.add_to_current_tab(place);
        } catch (const std::exception& error) {
            // The other waiting loads go on.
            KVN_ERROR(wxString::Format("Could not load \"%s\" into preload %d: %s", entry.file,
                                       static_cast<int>(place + 1), wxString::FromUTF8(error.what())));
        }
    } else if (entry.description) {
        services.load_place(place, *entry.description, preloadbank_engine_time());
    }
}

void kvn_preloadbank::finish_loading() {
    // loading and file_loaded are independent, so a batch may end with either or both. Each flag
    // is cleared before its calls, so nothing is reported twice, and the whole batch makes a
    // single undo step.
    if (loading) {
        loading = false;
        services.push_undo_step();
    }
    if (file_loaded) {
        file_loaded = false;
        services.report_loading_issues();
        services.post_project_loaded();
    }
}

// loading stays as it is, so a batch already begun is still closed by the next load_next_pending.
void kvn_preloadbank::cancel_pending_loads() { pending.clear(); }

// ---- imports ----------------------------------------------------------------------------

void kvn_preloadbank::open_media_dialog(std::set<wxString>& files, std::int32_t start) {
    services.show_preload_tab();
    file_list.Clear();
    if (!files.empty()) {
        for (const wxString& name : files) file_list.Add(name);
        // The caller's set is emptied once its names are taken over.
        files.clear();
    } else {
        kvn_file_dialog_request request;
        request.message = translate("Open Media");
        request.wildcard = translate("Any media file |*.*");
        request.style = wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE;
        request.window_name = "filedlg";
        const kvn_file_dialog_answer answer = modal_dialogs.show_file_dialog(kvn_shell::main_frame(), request);
        if (!answer.confirmed || answer.paths.empty()) return;
        file_list = answer.paths;
    }
    // Nothing is loaded yet: the files wait in file_list until finish_import.
    import_start = start;
    import_pending = true;
}

bool kvn_preloadbank::import_conflicts() const {
    const std::vector<std::int32_t> shown = services.current_tab_places();
    const auto size = static_cast<std::int32_t>(shown.size());
    if (import_start < 0 || import_start >= size) return false;
    // Cuts the range at the end of the tab: 5 files from position 6 of 8 end at 8.
    const std::int32_t end = import_start + std::min(static_cast<std::int32_t>(file_list.size()), size - import_start);
    for (std::int32_t i = import_start; i < end; ++i) {
        const std::int32_t place = shown[static_cast<std::size_t>(i)];
        if (place >= 0 && place < services.place_count() && services.place_has_media(place)) return true;
    }
    return false;
}

void kvn_preloadbank::apply_import(int keep) {
    const auto files = static_cast<std::int32_t>(file_list.size());
    // Asks for one place more than the files need: 3 files from index 4 fill 4 to 6 and the bank
    // grows to 8.
    services.grow_to(std::min(files + import_start + 1, place_limit));
    for (std::int32_t i = 0; i < files; ++i) {
        const std::int32_t place = import_start + i;
        // Files beyond the last place are left out.
        if (place < 0 || place >= services.place_count()) break;
        t_preload_pending_load& entry = pending[place];
        entry.file = file_list[static_cast<std::size_t>(i)];
        entry.description.reset();
        entry.keep_values = keep == 1 ? 1 : 0;
    }
    // Records the state before the queued loads run; finish_loading records another step after
    // them.
    if (!pending.empty()) services.push_undo_step();
}

void kvn_preloadbank::set_import_start_number(std::int32_t number) {
    // The number counts from 1 and may be one past the last place: with 10 places, 1 to 11 become
    // indexes 0 to 10.
    import_start = std::clamp(number, 1, services.place_count() + 1) - 1;
}

void kvn_preloadbank::finish_import(bool ok, int keep) {
    if (ok) apply_import(keep);
    // Both flags are dropped on a refusal too. Closing the popup state is what lets
    // load_next_pending go on with the queued files.
    import_pending = false;
    import_popup_open = false;
}

bool kvn_preloadbank::import_patch(const kvn_track_patch& patch, std::int32_t start) {
    const std::unique_ptr<TiXmlElement> copy = patch.get_xml_copy();
    return copy && import_patch(*copy, start);
}

bool kvn_preloadbank::import_patch(const TiXmlElement& patch, std::int32_t start) {
    if (patch.ValueStr() != "KovantaPatch_V2_0") return false;
    // The clips lose their placement on the copy only.
    const std::unique_ptr<TiXmlElement> copy(static_cast<TiXmlElement*>(patch.Clone()));
    const std::int32_t tracks = services.track_count();
    std::int32_t track = services.active_track_index();
    // Without tracks or an active track the clips keep "Active Track".
    const bool stepping = tracks > 0 && track >= 0;
    std::int32_t layer_counter = 0;
    std::int32_t place = std::max(start, 0);
    for (TiXmlElement* track_element = copy->FirstChildElement("Track"); track_element;
         track_element = track_element->NextSiblingElement("Track")) {
        TiXmlElement* clip = track_element->FirstChildElement("Clip");
        const TiXmlElement* layer = track_element->FirstChildElement("Layer");
        // Clips and layers are paired by their order in the track; a surplus of either is ignored.
        for (; clip && layer && place < place_limit;
             clip = clip->NextSiblingElement("Clip"), layer = layer->NextSiblingElement("Layer")) {
            if (place >= services.place_count()) services.grow_to(place + 1);
            for (const char* name : {"transX", "transY", "scale"}) clip->RemoveAttribute(name);
            layer->QueryIntAttribute("positioninstack", &layer_counter);
            // Loaded at once, not through the pending queue.
            services.load_place_parts(place, *clip, *layer, stepping ? track + 1 : 0, layer_counter + 1,
                                      preloadbank_engine_time());
            // Not reset per track, so the pairs of all tracks fill consecutive places.
            ++place;
        }
        // A patch track without clips also moves on by one, which keeps the later ones at their
        // distance.
        if (stepping) track = (track + 1) % tracks;
    }
    services.push_undo_step();
    return true;
}

void kvn_preloadbank::add_places_dialog() { services.add_places_with_dialog(modal_dialogs); }

void kvn_preloadbank::clear_all_places() { services.clear_all_places(); }
