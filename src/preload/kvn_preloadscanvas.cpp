/*
 * Keeps the preload bank as a list of references to heap-allocated places in which a place's
 * position is its number. Growth runs through grow_to, which appends with add_place and then
 * records a single undo step; get_preload_at uses it to reach numbers past the end, and so does
 * loading an undo state. The undo state is an XML tree written and read by
 * kvn_preload_property_snapshot. Reordering has to keep three things in step: the list position,
 * the index held by each preload, and the Clip Trigger cells, which count from one.
 */
#include "preload/kvn_preloadscanvas.h"

#include <wx/numdlg.h>
#include <wx/spinctrl.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <utility>

#include "foundation/config/kvn_config.h"
#include "foundation/desktop/kvn_modal_dialogs.h"
#include "foundation/report/kvn_translation.h"
#include "foundation/system/kvn_shell_state.h"
#include "preload/kvn_preload_maker.h"
#include "preload/kvn_preload_property_snapshot.h"
#include "preload/kvn_preload_trigger_cells.h"
#include "preload/kvn_preloadclip.h"
#include "preload/kvn_preloadspacebase.h"
#include "preload/kvn_preloadtab.h"
#include "widgets/undo/kvn_undo_mode.h"
#include "widgets/undo/undo_group_scope.h"
#include "widgets/undo/undo_step.h"

namespace {

// get_preload_at doubles the bank at most this often.
constexpr int canvas_max_doublings = 16;
// The number dialog's limits and first value.
constexpr long canvas_dialog_most_places = 500;
constexpr long canvas_dialog_first_value = 5;

// Throws instead of dereferencing an empty reference, so a caller can check a place before it
// changes anything.
kvn_preloadspacebase& canvas_place(const kvn_wptr<kvn_preloadspacebase>& place) {
    if (!place) throw std::runtime_error("Null pointer");
    return *place.target();
}

}  // namespace

// The tabs container receives a canvas that is still being built. It is declared after the places,
// the selection and the multi-edit group, so those members already exist when its constructor
// runs.
kvn_preloadscanvas::kvn_preloadscanvas(kvn_config& config, kvn_preload_maker& preload_maker,
                                       kvn_preload_trigger_cells& cells)
    : settings(config),
      maker(preload_maker),
      trigger_cells(cells),
      tabs_container(std::make_unique<kvn_preloadtabscontainer>(*this)) {}

// The order matters: the zoom is read from the main tab, and destroy_places asks the tabs for a
// refresh, so the tabs container may go only after both.
kvn_preloadscanvas::~kvn_preloadscanvas() {
    // The main tab's zoom is the next start's.
    settings.set_double("/windows/misc/preload", "slider_ui_preloadbank", tabs_container->main_tab().get_zoom());
    destroy_places();
    tabs_container.reset();
}

// A bank of 4 asked for index 9 grows to 8, then to 16, and returns on the third pass. An empty
// bank counts as one place and grows to 2, 4, 8 and so on; sixteen doublings give 65536, which
// equals max_places, so every index below the limit can be reached. Each doubling is a grow_to
// call with an undo step of its own.
kvn_wptr<kvn_preloadclip> kvn_preloadscanvas::get_preload_at(unsigned index) {
    if (index >= max_places) return {};
    for (int doubling = 0; doubling <= canvas_max_doublings; ++doubling) {
        if (index < places.size()) return kvn_wptr<kvn_preloadclip>(&places[index]->get_preload());
        // The seventeenth pass only tests the result of the sixteenth doubling and does not grow
        // again.
        if (doubling == canvas_max_doublings) break;
        grow_to(2 * std::max<unsigned>(static_cast<unsigned>(places.size()), 1));
    }
    return {};
}

kvn_wptr<kvn_preloadspacebase> kvn_preloadscanvas::find_place(std::int32_t index) const {
    if (index < 0 || index >= place_count()) return {};
    return places[static_cast<std::size_t>(index)];
}

// The argument is the wanted total, not the number to add. A total at or below the present count
// appends nothing and records nothing, but still asks for a refresh.
void kvn_preloadscanvas::grow_to(unsigned n) {
    n = std::min(n, max_places);
    while (places.size() < n) {
        add_place();
        appended_since_undo = true;
    }
    // Recorded after the loop, so growing from 4 to 16 places gives one step rather than twelve.
    if (appended_since_undo) {
        appended_since_undo = false;
        push_undo_step();
    }
    tabs_container->request_main_tab_refresh();
}

// Records no undo step itself; grow_to does that once its loop is done. The number is read before
// the append, which makes it equal to the new place's position.
kvn_preloadspacebase& kvn_preloadscanvas::add_place() {
    const auto index = static_cast<unsigned>(places.size());
    auto* place = new kvn_preloadspacebase(maker.make_preload(index), multi_edit);
    kvn_wptr<kvn_preloadspacebase> reference;
    // Until the reference exists nothing owns the new place, so a failure to make it has to delete
    // the place before passing the error on.
    try {
        reference = kvn_wptr<kvn_preloadspacebase>(place);
    } catch (const std::runtime_error&) {
        delete place;
        throw;
    }
    places.push_back(std::move(reference));
    tabs_container->request_main_tab_refresh();
    return *place;
}

// The multi-edit group, the current place and the selection let go first, so none of them still
// names a place while it is being destroyed.
void kvn_preloadscanvas::destroy_places() {
    multi_edit.clear();
    current = {};
    selection.clear();
    while (!places.empty()) {
        // The reference leaves the list before its target dies; code that runs during the
        // destruction finds only living places in the list.
        kvn_wptr<kvn_preloadspacebase> last = std::move(places.back());
        places.pop_back();
        last.destroy_target();
    }
    tabs_container->request_main_tab_refresh();
    tabs_container->refresh_main_tab();
}

void kvn_preloadscanvas::clear_all_places() {
    for (const kvn_wptr<kvn_preloadspacebase>& place : places) {
        kvn_preloadclip& preload = place->get_preload();
        preload.set_media(nullptr);
        preload.clear();
    }
}

void kvn_preloadscanvas::push_undo_step() {
    undo_group_scope scope(undo_step::needs_every_object);
    push_undo_state(kvn_undo_mode::record);
}

// An index outside the list, such as -1, closes everything and returns an empty reference. The
// selection is emptied directly and not through clear_selection, so the anchor of a Shift range
// stays.
kvn_wptr<kvn_preloadspacebase> kvn_preloadscanvas::select_preload(int index) {
    for (const kvn_wptr<kvn_preloadspacebase>& place : places)
        if (place && place->is_open()) place->close();
    // Has to come before current is emptied, since this is the last use of the old current place.
    if (current) current->get_preload().set_preview_layer(false);
    selection.clear();
    current = {};
    if (index >= 0 && index < place_count()) {
        const kvn_wptr<kvn_preloadspacebase>& place = places[static_cast<std::size_t>(index)];
        place->open();
        current = place;
    }
    return current;
}

void kvn_preloadscanvas::close_current() {
    if (current && current->is_open()) current->close();
    current = {};
}

void kvn_preloadscanvas::toggle_selection(const kvn_wptr<kvn_preloadspacebase>& place) {
    if (!place) return;
    // erase returns how many entries it removed; zero means the place was not selected and is to
    // be added.
    if (!selection.erase(place)) selection.insert(place);
}

bool kvn_preloadscanvas::is_in_selection(const kvn_wptr<kvn_preloadspacebase>& place) const {
    return place && selection.contains(place);
}

// The result follows the ordering of the set, not the order in which the user picked the places.
std::vector<kvn_wptr<kvn_preloadspacebase>> kvn_preloadscanvas::selected_places() const {
    return {selection.begin(), selection.end()};
}

void kvn_preloadscanvas::rebuild_multi_edit_group() { multi_edit.rebuild(selected_places(), current); }

bool kvn_preloadscanvas::add_to_tab(kvn_preloadtab& tab, const kvn_wptr<kvn_preloadspacebase>& place) {
    if (!place) return false;
    for (const kvn_wptr<kvn_preloadspacebase>& listed : tab.places)
        if (listed == place) return false;
    tab.places.push_back(place);
    return true;
}

// The property list is collected once, from the first place, but select_all runs on each call. A
// narrower choice made through property_selection therefore does not thin out the undo state.
void kvn_preloadscanvas::fill_property_selection() {
    if (properties.empty() && !places.empty())
        kvn_preload_property_snapshot::collect(places.front()->get_preload(), properties);
    properties.select_all();
}

// An empty bank gives a "preloads" element without children, and the property list is then left
// unfilled, as there is no place to collect it from.
TiXmlDocument kvn_preloadscanvas::get_undo_state() {
    TiXmlDocument state("preloadscanvas_state");
    auto preloads = std::make_unique<TiXmlElement>("preloads");
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (i == 0) fill_property_selection();
        auto element = std::make_unique<TiXmlElement>("preload");
        element->SetAttribute("index", static_cast<int>(i));
        kvn_preload_property_snapshot::store(places[i]->get_preload(), *element, properties);
        // The parent element takes ownership of a linked child, hence the release.
        preloads->LinkEndChild(element.release());
    }
    state.LinkEndChild(preloads.release());
    return state;
}

void kvn_preloadscanvas::set_undo_state(TiXmlDocument state) {
    const TiXmlElement* preloads = state.FirstChildElement("preloads");
    if (!preloads) return;
    // Read once before the loop, so all preloads are loaded with the same time.
    const auto time = static_cast<std::int32_t>(kvn_shell::engine_time_ms());
    for (const TiXmlElement* element = preloads->FirstChildElement(); element;
         element = element->NextSiblingElement()) {
        int index = 0;
        // Elements without a readable index, or with a negative one, are skipped and the rest
        // still load.
        if (element->QueryIntAttribute("index", &index) != TIXML_SUCCESS || index < 0) continue;
        const kvn_wptr<kvn_preloadclip> preload = get_preload_at(static_cast<unsigned>(index));
        kvn_preload_property_snapshot::load(*preload, *element, time);
    }
}

const wxArrayString& kvn_preloadscanvas::list_preload_names() {
    // An empty list stands for "not built yet", which is why invalidate_names only has to clear
    // it.
    if (!names.empty() || places.empty()) return names;
    for (const kvn_wptr<kvn_preloadspacebase>& place : places) {
        wxString name;
        const kvn_preloadspacebase& held = canvas_place(place);
        if (!held.get_preload().get_display_name(name) || name.empty())
            name = wxString::Format("%d", held.get_index() + 1);
        names.Add(name);
    }
    return names;
}

void kvn_preloadscanvas::remove_gaps() {
    // Checks all references before the first change, because the predicates below use them
    // unchecked and a throw halfway would leave the bank partly reordered.
    for (const kvn_wptr<kvn_preloadspacebase>& place : places) canvas_place(place);
    const auto first_empty = std::find_if(places.begin(), places.end(), [](const auto& p) { return !p->has_media(); });
    const auto first_empty_position = first_empty - places.begin();
    // The partition is stable, so places with media only keep their position or move forward, and
    // empty ones only keep it or move back. With A, empty, B the order becomes A, B, empty: B's
    // old number 2 maps to 1, and a cell reading 3 is rewritten to 2.
    const auto partition =
        std::stable_partition(places.begin(), places.end(), [](const auto& p) { return p->has_media(); });
    const auto with_media = static_cast<std::int32_t>(partition - places.begin());
    // Old number -> new number, for the places that kept or moved forward.
    std::map<std::int32_t, std::int32_t> moved;
    for (std::size_t i = 0; i < places.size(); ++i) {
        kvn_preloadclip& preload = places[i]->get_preload();
        // The old number has to be read before set_place_index overwrites it, as it is the key by
        // which the cells are found.
        const auto old_number = static_cast<std::int32_t>(preload.get_place_index());
        if (old_number >= static_cast<std::int32_t>(i)) moved[old_number] = static_cast<std::int32_t>(i);
        preload.set_place_index(static_cast<unsigned>(i));
    }
    const std::int32_t cells = trigger_cells.clip_trigger_cell_count();
    for (std::int32_t cell = 0; cell < cells; ++cell) {
        const std::int32_t old_number = trigger_cells.preload_number(cell) - 1;
        const auto found = moved.find(old_number);
        // A cell whose place moved back names the place after the last with
        // media, plus one.
        trigger_cells.set_preload_number(cell, found != moved.end() ? found->second + 1 : with_media + 2);
    }
    // Without a gap the first empty place already stood right behind the media, or there was none,
    // and the two values are equal. In A, empty, B they are 1 and 2, so the move is recorded.
    if (first_empty_position >= with_media) return;
    undo_group_scope outer(undo_step::needs_every_object);
    {
        undo_group_scope inner(undo_step::needs_every_object);
        push_undo_state(kvn_undo_mode::record);
    }
    trigger_cells.push_playlist_undo_state();
}

void kvn_preloadscanvas::swap_places(const kvn_wptr<kvn_preloadspacebase>& a, const kvn_wptr<kvn_preloadspacebase>& b,
                                     bool retarget_triggers) {
    // The preloads are taken before the exchange: a and b may be references into the list itself,
    // and would then name each other's place afterwards.
    kvn_preloadclip& first = canvas_place(a).get_preload();
    kvn_preloadclip& second = canvas_place(b).get_preload();
    const unsigned ia = first.get_place_index();
    const unsigned ib = second.get_place_index();
    if (ia >= places.size() || ib >= places.size()) return;
    std::swap(places[ia], places[ib]);
    second.set_place_index(ia);
    first.set_place_index(ib);
    if (!retarget_triggers) return;
    // Both groups of cells are collected before either is written. Rewriting the first group and
    // then searching for the second number would catch the same cells again. Swapping places 2 and
    // 5 turns cells reading 3 into 6 and those reading 6 into 3.
    std::vector<std::int32_t> named_a;
    std::vector<std::int32_t> named_b;
    const std::int32_t cells = trigger_cells.clip_trigger_cell_count();
    for (std::int32_t cell = 0; cell < cells; ++cell) {
        const std::int32_t number = trigger_cells.preload_number(cell);
        if (number == static_cast<std::int32_t>(ia) + 1) named_a.push_back(cell);
        if (number == static_cast<std::int32_t>(ib) + 1) named_b.push_back(cell);
    }
    for (const std::int32_t cell : named_a) trigger_cells.set_preload_number(cell, static_cast<std::int32_t>(ib) + 1);
    for (const std::int32_t cell : named_b) trigger_cells.set_preload_number(cell, static_cast<std::int32_t>(ia) + 1);
}

void kvn_preloadscanvas::add_places_dialog(kvn_modal_dialogs& dialogs, wxWindow* parent) {
    wxNumberEntryDialog dialog(parent, translate("Add preload places"), translate("Preload places"),
                               translate("Preload places"), canvas_dialog_first_value, 0, canvas_dialog_most_places);
    if (dialogs.show_modal_dialog(dialog) != wxID_OK) return;
    // The answer is the field's value (the dialog's own copy is taken only
    // by its OK button).
    long added = 0;
    // If no spin control is found, the value stays 0 and the bank is left as it is.
    for (wxWindow* child : dialog.GetChildren())
        if (auto* field = dynamic_cast<wxSpinCtrl*>(child)) added = field->GetValue();
    if (added <= 0 || added > canvas_dialog_most_places) return;
    // grow_to takes a total, so 12 places and an answer of 5 ask for 17.
    grow_to(static_cast<unsigned>(place_count()) + static_cast<unsigned>(added));
}

void kvn_preloadscanvas::set_current_tab(kvn_preloadtab& tab) {
    // Compares with the tab that is still current, so it must run before the change; choosing the
    // same tab again leaves the settings open.
    if (&tab != &tabs_container->current_tab() && current) close_current();
    tabs_container->set_current_tab(tab);
}

void kvn_preloadscanvas::add_empty_place_to_tab(kvn_preloadtab& tab) {
    kvn_preloadspacebase& place = add_place();
    tabs_container->request_main_tab_refresh();
    add_to_tab(tab, kvn_wptr<kvn_preloadspacebase>(&place));
}
