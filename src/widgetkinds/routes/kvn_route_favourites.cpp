/*
 * Turns the settings section into a list of formulas and back. Nothing is cached here: add and
 * remove work on the list the caller passes in and then write the whole section through store.
 */
#include "widgetkinds/routes/kvn_route_favourites.h"

#include <tinyxml.h>

#include "foundation/config/kvn_config.h"

std::vector<std::string> kvn_route_favourites::load(kvn_config& config) {
    std::vector<std::string> favourites;
    const auto copy = config.get_section_copy(section);
    if (!copy) return favourites;
    const TiXmlElement* first = copy->FirstChildElement("favourite");
    // The pointers walk inside copy, which has to live until the loop ends; the strings are copied
    // out.
    for (const TiXmlElement* element = first; element; element = element->NextSiblingElement()) {
        if (const char* expression = element->Attribute("expression")) favourites.emplace_back(expression);
    }
    return favourites;
}

void kvn_route_favourites::store(kvn_config& config, const std::vector<std::string>& favourites) {
    TiXmlElement children("routeediting");
    for (const auto& expression : favourites) {
        TiXmlElement favourite("favourite");
        favourite.SetAttribute("expression", expression.c_str());
        // TinyXML inserts a clone, so the local element may die with each pass.
        children.InsertEndChild(favourite);
    }
    config.replace_section_children(section, children);
}

// The list comes by value, so the caller's own stays unchanged, whereas remove shortens the
// caller's.
void kvn_route_favourites::add(kvn_config& config, std::vector<std::string> list, const std::string& expression) {
    list.push_back(expression);
    store(config, list);
}

void kvn_route_favourites::remove(kvn_config& config, std::vector<std::string>& list, std::size_t index) {
    if (index >= list.size()) return;
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    store(config, list);
}
