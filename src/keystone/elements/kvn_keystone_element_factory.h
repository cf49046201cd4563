// kvn_keystone_element_factory: turns the XML element name of a stored
// mapping element into a new element, made through the editor's registry
// (which keeps it alive) and handed the editor.
//
// Names (compared exactly, case-sensitive): "Keystone2Element" makes a plain
// warp element over output (-0.5, -0.5)-(0.5, 0.5) and texture (0, 0)-(1, 1)
// with 2 pivots per side and precision 10; "Keystone2ElementSoftedge" the
// default soft edge; "Keystone2ElementBlacklevel" a black level over output
// (-0.25, -0.5)-(0, 0.5) and texture (0, 0)-(1, 1) with 2 pivots per side
// and precision 2; "Keystone2Grabber_ARTNET" an Art-Net grabber with its
// default set-up, "Keystone2Grabber_DMX" a DMX grabber of one pixel,
// "Keystone2Element3D" a 3D element with no model (its load sets it up).
// A kind registered with register_kind is made with its maker; one
// registered with an empty maker makes nothing (the keystone file then
// keeps its node as it was). Any other name
// throws std::runtime_error "M012: Unknown element type in keystone file: "
// followed by the name. The strips of a grid (create_grid_part) are soft
// edges and black levels made from the request's rectangles.
//
// GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "foundation/refs/kvn_wptr.h"
#include "keystone/elements/t_kvn_keystone2element_base.h"

class kvn_keystone2element;
class kvn_keystone2element_registry;
class kvn_keystone_editor_link;

// The strips of a grid: a soft edge along one side of a cell, a black level
// over the cell without its strips.
enum class kvn_grid_part { softedge, blacklevel };

// What a grid asks of one strip: its rectangle (relative to its base
// pivot), texture rectangle, pivots per side, precision, whether the soft
// edge runs vertically (bottom and top sides) and its flag.
struct kvn_grid_part_request {
    t_kvn_keystone2element_base::rect4 output{0.0f, 0.0f, 0.0f, 0.0f};
    t_kvn_keystone2element_base::rect4 texture{0.0f, 0.0f, 1.0f, 1.0f};
    std::int32_t pivots_per_side = 2;
    std::int32_t precision = 16;
    bool vertical = false;
    std::int32_t flag = 1;
};

class kvn_keystone_element_factory {
public:
    // Makes one element of a kind through the registry, for the editor.
    using maker = std::function<kvn_keystone2element&(kvn_keystone2element_registry&, kvn_keystone_editor_link&)>;

    // Both outlive the factory.
    kvn_keystone_element_factory(kvn_keystone2element_registry& registry, kvn_keystone_editor_link& editor);

    // The element names of a keystone file in the order a file's elements
    // are loaded (grouped by kind).
    static const std::array<const char*, 6>& stored_names();
    static bool is_stored_name(const std::string& name);

    // Makes the elements stored under name with make from now on (one of
    // stored_names()).
    void register_kind(const std::string& name, maker make);
    // Whether create makes an element for this name.
    bool can_make(const std::string& name) const;

    // A new element, or empty for a known kind not built; throws M012 for
    // an unknown name.
    kvn_wptr<kvn_keystone2element> create(const std::string& name);

    // ---- grid strips ----
    // Makes one strip of a grid through the registry, for the editor.
    using grid_part_maker = std::function<kvn_keystone2element&(
        kvn_keystone2element_registry&, kvn_keystone_editor_link&, const kvn_grid_part_request&)>;
    void register_grid_part(kvn_grid_part part, grid_part_maker make);
    // A new strip, or empty while no maker for its kind is registered.
    kvn_wptr<kvn_keystone2element> create_grid_part(kvn_grid_part part, const kvn_grid_part_request& request);

private:
    std::map<kvn_grid_part, grid_part_maker> grid_part_makers_;
    kvn_keystone2element_registry& registry_;
    kvn_keystone_editor_link& editor_;
    std::map<std::string, maker> makers_;
};
