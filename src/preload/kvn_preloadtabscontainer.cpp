/*
 * Holds the main tab and the custom tabs and turns them into a "tabs" XML tree and back.
 * store_tabs writes the tree and load_tabs reads it; the undo methods wrap these two in a
 * document, so restoring a state replaces every custom tab with a new object and pointers taken
 * before are dead. current and renamed are raw pointers to tabs, and remove_tab and load_tabs
 * reset them before they destroy one. The main tab's places are copied from the canvas when a
 * refresh was requested.
 */
#include "preload/kvn_preloadtabscontainer.h"

#include <memory>

#include "foundation/config/kvn_config.h"
#include "preload/kvn_preloadscanvas.h"
#include "preload/kvn_preloadspacebase.h"
#include "widgets/undo/kvn_undo_mode.h"
#include "widgets/undo/undo_group_scope.h"
#include "widgets/undo/undo_step.h"

namespace {

// /windows/misc/preload slider_ui_preloadbank: the zoom of the main tab
// and of new tabs.
float tabs_default_zoom(kvn_config& config) {
    return static_cast<float>(config.get_double("/windows/misc/preload", "slider_ui_preloadbank", 0.5));
}

}  // namespace

kvn_preloadtabscontainer::kvn_preloadtabscontainer(kvn_preloadscanvas& owner)
    : canvas(owner), main(owner.config(), "Preloads", false, tabs_default_zoom(owner.config())), current(&main) {
    undo_group_scope scope(undo_step::needs_every_object);
    push_undo_state(kvn_undo_mode::initial_state);
}

kvn_preloadtabscontainer::~kvn_preloadtabscontainer() = default;

kvn_preloadtab* kvn_preloadtabscontainer::add_tab(const wxString& title) {
    // Only custom titles are compared, so a custom tab may carry the main tab's title.
    for (const auto& tab : custom)
        if (tab->get_title() == title) return nullptr;
    custom.push_back(
        std::make_unique<kvn_preloadtab>(canvas.config(), title, true, tabs_default_zoom(canvas.config())));
    return custom.back().get();
}

void kvn_preloadtabscontainer::set_current_tab(kvn_preloadtab& tab) {
    if (&tab == &main) {
        current = &main;
        return;
    }
    // A tab that this container does not own matches nothing here, and the current tab stays as it
    // was.
    for (const auto& owned : custom)
        if (owned.get() == &tab) current = &tab;
}

void kvn_preloadtabscontainer::remove_tab(std::size_t position) {
    if (position >= custom.size()) return;
    if (current == custom[position].get()) current = &main;
    if (renamed == custom[position].get()) renamed = nullptr;
    custom.erase(custom.begin() + static_cast<std::ptrdiff_t>(position));
}

void kvn_preloadtabscontainer::add_selection_to_tab(kvn_preloadtab& tab) {
    bool appended = false;
    for (const kvn_wptr<kvn_preloadspacebase>& place : canvas.selected_places())
        appended = canvas.add_to_tab(tab, place) || appended;
    canvas.clear_selection();
    if (appended) push_undo_step();
}

void kvn_preloadtabscontainer::refresh_main_tab() {
    if (!main_refresh) return;
    main.places = canvas.get_places();
    main_refresh = false;
}

void kvn_preloadtabscontainer::push_undo_step() {
    undo_group_scope scope(undo_step::needs_every_object);
    push_undo_state(kvn_undo_mode::record);
}

void kvn_preloadtabscontainer::store_tabs(TiXmlElement& element) const {
    auto first = std::make_unique<TiXmlElement>("first_tab");
    // Only the main tab's filters are stored, because its places are taken from the canvas again.
    main.get_filters().store_xml(*first);
    // LinkEndChild takes ownership, hence the release.
    element.LinkEndChild(first.release());
    for (const auto& tab : custom) tab->store_xml(element);
}

void kvn_preloadtabscontainer::load_tabs(const TiXmlElement& element) {
    // The tabs go: nothing may reach them through the current tab.
    current = &main;
    renamed = nullptr;
    custom.clear();
    if (const TiXmlElement* first = element.FirstChildElement("first_tab")) {
        main.get_filters().clear();
        main.get_filters().load_xml(*first);
    }
    const TiXmlElement* child = element.FirstChildElement("tab");
    for (; child; child = child->NextSiblingElement()) {
        const char* title = child->Attribute("title");
        if (!title) continue;
        // add_tab returns null for a repeated title, so the first tab with a title wins and later
        // ones are not read.
        if (kvn_preloadtab* tab = add_tab(wxString::FromUTF8(title))) tab->load_xml(*child, canvas);
    }
    canvas.clear_selection();
}

TiXmlDocument kvn_preloadtabscontainer::get_undo_state() {
    TiXmlDocument state("preloadtabs_state");
    auto root = std::make_unique<TiXmlElement>("tabs");
    store_tabs(*root);
    state.LinkEndChild(root.release());
    return state;
}

void kvn_preloadtabscontainer::set_undo_state(TiXmlDocument state) {
    const TiXmlElement* root = state.RootElement();
    if (root && root->ValueStr() == "tabs") load_tabs(*root);
}
