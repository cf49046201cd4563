#include "preload/kvn_preloadscanvas.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "foundation/system/kvn_shell_state.h"
#include "preload/kvn_preload_maker.h"
#include "preload/kvn_preload_property_snapshot.h"
#include "preload/kvn_preloadclip.h"
#include "preload/kvn_preloadspacebase.h"
#include "widgets/kvn_undo_mode.h"
#include "widgets/undo_group_scope.h"
#include "widgets/undo_step.h"

namespace {

// get_preload_at doubles the bank at most this often.
constexpr int canvas_max_doublings = 16;

}  // namespace

kvn_preloadscanvas::kvn_preloadscanvas(kvn_preload_maker& preload_maker)
    : maker(preload_maker), tabs_container(std::make_unique<kvn_preloadtabscontainer>(*this)) {}

kvn_preloadscanvas::~kvn_preloadscanvas() {
    destroy_places();
    tabs_container.reset();
}

kvn_wptr<kvn_preloadclip> kvn_preloadscanvas::get_preload_at(unsigned index) {
    if (index >= max_places) return {};
    for (int doubling = 0; doubling <= canvas_max_doublings; ++doubling) {
        if (index < places.size()) return kvn_wptr<kvn_preloadclip>(&places[index]->get_preload());
        if (doubling == canvas_max_doublings) break;
        grow_to(2 * std::max<unsigned>(static_cast<unsigned>(places.size()), 1));
    }
    return {};
}

kvn_wptr<kvn_preloadspacebase> kvn_preloadscanvas::find_place(std::int32_t index) const {
    if (index < 0 || index >= place_count()) return {};
    return places[static_cast<std::size_t>(index)];
}

void kvn_preloadscanvas::grow_to(unsigned n) {
    n = std::min(n, max_places);
    while (places.size() < n) {
        add_place();
        appended_since_undo = true;
    }
    if (appended_since_undo) {
        appended_since_undo = false;
        push_undo_step();
    }
    tabs_container->request_main_tab_refresh();
}

kvn_preloadspacebase& kvn_preloadscanvas::add_place() {
    const auto index = static_cast<unsigned>(places.size());
    auto* place = new kvn_preloadspacebase(maker.make_preload(index), multi_edit);
    kvn_wptr<kvn_preloadspacebase> reference;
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

void kvn_preloadscanvas::destroy_places() {
    multi_edit.clear();
    current = {};
    selection.clear();
    while (!places.empty()) {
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

kvn_wptr<kvn_preloadspacebase> kvn_preloadscanvas::select_preload(int index) {
    for (const kvn_wptr<kvn_preloadspacebase>& place : places)
        if (place && place->is_open()) place->close();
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
    if (!selection.erase(place)) selection.insert(place);
}

bool kvn_preloadscanvas::is_in_selection(const kvn_wptr<kvn_preloadspacebase>& place) const {
    return place && selection.contains(place);
}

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

void kvn_preloadscanvas::fill_property_selection() {
    if (properties.empty() && !places.empty())
        kvn_preload_property_snapshot::collect(places.front()->get_preload(), properties);
    properties.select_all();
}

TiXmlDocument kvn_preloadscanvas::get_undo_state() {
    TiXmlDocument state("preloadscanvas_state");
    auto preloads = std::make_unique<TiXmlElement>("preloads");
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (i == 0) fill_property_selection();
        auto element = std::make_unique<TiXmlElement>("preload");
        element->SetAttribute("index", static_cast<int>(i));
        kvn_preload_property_snapshot::store(places[i]->get_preload(), *element, properties);
        preloads->LinkEndChild(element.release());
    }
    state.LinkEndChild(preloads.release());
    return state;
}

void kvn_preloadscanvas::set_undo_state(TiXmlDocument state) {
    const TiXmlElement* preloads = state.FirstChildElement("preloads");
    if (!preloads) return;
    const auto time = static_cast<std::int32_t>(kvn_shell::engine_time_ms());
    for (const TiXmlElement* element = preloads->FirstChildElement(); element;
         element = element->NextSiblingElement()) {
        int index = 0;
        if (element->QueryIntAttribute("index", &index) != TIXML_SUCCESS || index < 0) continue;
        const kvn_wptr<kvn_preloadclip> preload = get_preload_at(static_cast<unsigned>(index));
        kvn_preload_property_snapshot::load(*preload, *element, time);
    }
}
