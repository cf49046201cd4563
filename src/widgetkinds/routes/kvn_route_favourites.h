// kvn_route_favourites: the favourite formulas of the route editor, kept in
// the settings store under "/routeediting/" as one "favourite" element per
// formula (attribute "expression", UTF-8), in list order. The editor reads
// them each time its pop-up opens and rewrites the whole section when one
// is added or removed.
//
// Threads: GUI thread only.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

class kvn_config;

class kvn_route_favourites {
public:
    static constexpr const char* section = "/routeediting/";

    // The stored formulas, in order; elements without an "expression" are
    // passed over.
    static std::vector<std::string> load(kvn_config& config);
    // Replaces the section's children with one element per formula.
    static void store(kvn_config& config, const std::vector<std::string>& favourites);
    // Stores list with expression appended.
    static void add(kvn_config& config, std::vector<std::string> list, const std::string& expression);
    // Removes entry index of list (nothing for an index past its end) and
    // stores the rest.
    static void remove(kvn_config& config, std::vector<std::string>& list, std::size_t index);
};
