// kvn_keystone_editor_link: what a keystone element needs of the keystone
// editor that made it: which element is under the mouse and whether it may
// be dragged, a new default element (duplication), deletion, the editor's
// own mouse and key handling (to which an element that holds exclusive
// delivery forwards events), the render size, the preload bank, and what
// the panels of its 3D elements share, and the registry of their pivots.
//
// The editor hands itself to every element it makes; it outlives them (its
// destructor empties the registries that keep them).
//
// GUI thread only.
#pragma once
#include <cstdint>
#include <string>

#include <wx/event.h>

#include "clips/kvn_render_size_source.h"
#include "keystone/3d/kvn_keystone2element_3D_panel_state.h"
#include "keystone/elements/kvn_keystone2pivot_registry.h"
#include "widgets/events/kvn_wxkeyevent.h"

class kvn_config;
class kvn_widgetregistry;
class kvn_keystone2element;
class kvn_keystone_content_sources;
class kvn_keystone_dmx_output;
class kvn_keystone_preload_link;

class kvn_keystone_editor_link : public kvn_render_size_source {
public:
    // The element under the mouse, which alone takes mouse events.
    virtual bool is_current_element(const kvn_keystone2element& element) const = 0;
    // In "Element Mode" an element takes drags only when the editor allows.
    virtual bool allows_element_drag() const = 0;
    // The element stands in the editor's element list.
    virtual bool has_element(const kvn_keystone2element& element) const = 0;
    // A plain warp element with output rectangle (-0.5, -0.5)-(0.5, 0.5),
    // texture rectangle (0, 0)-(1, 1); the caller appends it where it wants.
    virtual kvn_wptr<kvn_keystone2element> create_default_element() = 0;
    // Soft edges and black levels: a new element of the stored kind
    // xml_name with the kind's defaults, made by the editor's element
    // factory (duplication); empty when the editor makes no such kind.
    virtual kvn_wptr<kvn_keystone2element> create_element_by_xml_name(const std::string& xml_name) = 0;
    // The element asks to be deleted.
    virtual void request_delete(kvn_keystone2element& element) = 0;
    // The editor's own event handling.
    virtual void handle_mouseevent(const wxMouseEvent& event) = 0;
    virtual void handle_keyevent(const kvn_wxkeyevent& event) = 0;
    virtual kvn_keystone_preload_link& preloads() = 0;
    // The tracks of the track manager and the layers of a track (the
    // element choice lists).
    virtual std::int32_t track_count() const = 0;
    virtual std::int32_t layer_count() const = 0;
    // What the elements show: the master output, the tracks and their
    // layers (drawing and content); null while there are none.
    virtual kvn_keystone_content_sources* content_sources() = 0;
    // Where the grabbers send their lighting data; null while there is
    // nowhere to send it.
    virtual kvn_keystone_dmx_output* dmx_output() = 0;
    // The editor window shows its Keystone tab (the 3D previews redraw
    // every frame then).
    virtual bool is_keystone_tab_active() = 0;

    // ---- element panels ----
    // A row dropped in the element list: element takes other's place, the
    // elements between shift by one.
    virtual void move_element_in_list(kvn_keystone2element& element, kvn_keystone2element& other) = 0;
    // "Duplicate": the editor copies every selected element.
    virtual void duplicate_selection() = 0;
    // The grid pivots of the editor's elements.
    virtual kvn_keystone2pivot_registry& pivot_registry() = 0;
    // The settings store the elements read their settings from.
    virtual kvn_config& config() = 0;
    // The widget registry (its active widget), or null while there is none.
    virtual kvn_widgetregistry* widget_registry() = 0;
    // What the panels of every 3D element of the editor share.
    virtual kvn_keystone2element_3D_panel_state& element3d_panel_state() = 0;
};
