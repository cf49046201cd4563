/*
 * Turns a stored element name or a grid strip request into a new element by looking up a maker
 * function and calling it with the registry and the editor. The constructor fills two maps with
 * the default makers, one keyed by name and one by strip kind, and the register methods replace
 * entries in them. The create methods look up the maker at the moment of the call, so a
 * replacement affects only elements made afterwards. What they return is a weak reference, empty
 * when the map has no usable maker.
 */
#include "keystone/elements/kvn_keystone_element_factory.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "keystone/3d/kvn_keystone2element_3D.h"
#include "keystone/elements/kvn_keystone2element.h"
#include "keystone/elements/kvn_keystone2element_blacklevel.h"
#include "keystone/elements/kvn_keystone2element_registry.h"
#include "keystone/elements/kvn_keystone2element_softedge.h"
#include "keystone/grabbers/kvn_keystone2grabber_artnet.h"
#include "keystone/grabbers/kvn_keystone2grabber_dmx.h"

namespace {

kvn_keystone2element& factory_make_plain_warp(kvn_keystone2element_registry& registry,
                                              kvn_keystone_editor_link& editor) {
    return registry.create<kvn_keystone2element>(editor, t_kvn_keystone2element_base::rect4{-0.5f, -0.5f, 0.5f, 0.5f},
                                                 t_kvn_keystone2element_base::rect4{0.0f, 0.0f, 1.0f, 1.0f}, 2, 10,
                                                 kvn_keystone2element::type_plain);
}

kvn_keystone2element& factory_make_softedge(kvn_keystone2element_registry& registry, kvn_keystone_editor_link& editor) {
    return registry.create<kvn_keystone2element_softedge>(editor);
}

kvn_keystone2element& factory_make_blacklevel(kvn_keystone2element_registry& registry,
                                              kvn_keystone_editor_link& editor) {
    return registry.create<kvn_keystone2element_blacklevel>(
        editor, t_kvn_keystone2element_base::rect4{-0.25f, -0.5f, 0.0f, 0.5f},
        t_kvn_keystone2element_base::rect4{0.0f, 0.0f, 1.0f, 1.0f}, 2, 2);
}

kvn_keystone2element& factory_make_artnet_grabber(kvn_keystone2element_registry& registry,
                                                  kvn_keystone_editor_link& editor) {
    // Held by its concrete type because setup_new has to run before the grabber is returned as a
    // plain element; create thus hands out one that is already set up.
    auto& grabber = registry.create<kvn_keystone2grabber_artnet>(editor);
    grabber.setup_new();
    return grabber;
}

kvn_keystone2element& factory_make_dmx_grabber(kvn_keystone2element_registry& registry,
                                               kvn_keystone_editor_link& editor) {
    return registry.create<kvn_keystone2grabber_dmx>(editor);
}

kvn_keystone2element& factory_make_element_3D(kvn_keystone2element_registry& registry,
                                              kvn_keystone_editor_link& editor) {
    return registry.create<kvn_keystone2element_3D>(editor);
}

kvn_keystone2element& factory_make_grid_softedge(kvn_keystone2element_registry& registry,
                                                 kvn_keystone_editor_link& editor,
                                                 const kvn_grid_part_request& request) {
    return registry.create<kvn_keystone2element_softedge>(editor, request.output, request.texture,
                                                          request.pivots_per_side, request.precision, request.vertical);
}

// Reads no direction from the request: vertical matters only to the soft edge maker, which passes
// it on.
kvn_keystone2element& factory_make_grid_blacklevel(kvn_keystone2element_registry& registry,
                                                   kvn_keystone_editor_link& editor,
                                                   const kvn_grid_part_request& request) {
    return registry.create<kvn_keystone2element_blacklevel>(editor, request.output, request.texture,
                                                            request.pivots_per_side, request.precision);
}

}  // namespace

kvn_keystone_element_factory::kvn_keystone_element_factory(kvn_keystone2element_registry& registry,
                                                           kvn_keystone_editor_link& editor)
    : registry_(registry), editor_(editor) {
    // The keys set here must match the texts in stored_names. A name that is listed there but has
    // no entry here passes is_stored_name, yet create returns an empty reference for it.
    makers_["Keystone2Element"] = factory_make_plain_warp;
    makers_[kvn_keystone2element_softedge::xml_name] = factory_make_softedge;
    makers_[kvn_keystone2element_blacklevel::xml_name] = factory_make_blacklevel;
    makers_[kvn_keystone2grabber_artnet::xml_name] = factory_make_artnet_grabber;
    makers_[kvn_keystone2grabber_dmx::xml_name] = factory_make_dmx_grabber;
    makers_[kvn_keystone2element_3D::xml_name] = factory_make_element_3D;
    grid_part_makers_[kvn_grid_part::softedge] = factory_make_grid_softedge;
    grid_part_makers_[kvn_grid_part::blacklevel] = factory_make_grid_blacklevel;
}

const std::array<const char*, 6>& kvn_keystone_element_factory::stored_names() {
    // The order is part of the contract, since a file's elements are loaded in it: plain warps
    // come first and soft edges last. The array is built once, so the returned reference stays
    // valid for callers to keep.
    static const std::array<const char*, 6> names{"Keystone2Element",           "Keystone2Grabber_DMX",
                                                  "Keystone2Grabber_ARTNET",    "Keystone2Element3D",
                                                  "Keystone2ElementBlacklevel", "Keystone2ElementSoftedge"};
    return names;
}

bool kvn_keystone_element_factory::is_stored_name(const std::string& name) {
    const auto& names = stored_names();
    // name is a std::string, so == compares the characters and not the pointers;
    // "keystone2element" does not match "Keystone2Element".
    return std::any_of(names.begin(), names.end(), [&name](const char* known) { return name == known; });
}

void kvn_keystone_element_factory::register_kind(const std::string& name, maker make) {
    // Checked before the map is touched, so a rejected name leaves the makers as they were and
    // makers_ holds no key that create would refuse.
    if (!is_stored_name(name)) throw std::invalid_argument("not a keystone element name: " + name);
    // An empty maker is stored as well and displaces the default, which is how a kind is switched
    // off.
    makers_[name] = std::move(make);
}

bool kvn_keystone_element_factory::can_make(const std::string& name) const {
    const auto found = makers_.find(name);
    // Both tests are needed: the name may have no entry, or it may have one whose function is
    // empty, and calling an empty std::function throws std::bad_function_call.
    return found != makers_.end() && found->second;
}

kvn_wptr<kvn_keystone2element> kvn_keystone_element_factory::create(const std::string& name) {
    // The order of the two checks separates the failures. A misspelt name throws here, while
    // "Keystone2Grabber_DMX" registered with an empty maker passes this line and gives an empty
    // reference on the next.
    if (!is_stored_name(name)) throw std::runtime_error("M012: Unknown element type in keystone file: " + name);
    if (!can_make(name)) return {};
    // at finds its entry, because can_make has just confirmed it. The maker returns a reference to
    // an element the registry keeps, so only its address is wrapped and no ownership passes to the
    // caller.
    return kvn_wptr<kvn_keystone2element>(&makers_.at(name)(registry_, editor_));
}

void kvn_keystone_element_factory::register_grid_part(kvn_grid_part part, grid_part_maker make) {
    grid_part_makers_[part] = std::move(make);
}

kvn_wptr<kvn_keystone2element> kvn_keystone_element_factory::create_grid_part(kvn_grid_part part,
                                                                              const kvn_grid_part_request& request) {
    const auto found = grid_part_makers_.find(part);
    // Unlike create, a strip kind without a maker is no error: the caller gets an empty reference
    // and must test it before use.
    if (found == grid_part_makers_.end() || !found->second) return {};
    return kvn_wptr<kvn_keystone2element>(&found->second(registry_, editor_, request));
}
