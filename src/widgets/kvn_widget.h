// kvn_widget: the base of every user-interface and show object (buttons,
// sliders, panels, pivots, clips, layers, tracks, the editor, keystone
// elements, playlist cells, routes).
//
// Every widget has an identifier from the widget registry, which holds its
// one strong reference from construction to destruction; everybody else
// refers to it through kvn_wptr. It has a bounding box in its own drawing
// units, a normalised value 0..1 (setValue clamps; a NaN becomes 0), an
// optional remote-control address beginning with "/kvn/", a name under
// which its parent knows it, and weak references to its parent, its
// delegate (forwarded file drops) and its target (which receives its
// notifications under the target index). Derived classes mostly inherit it
// virtually, so one object has one widget part.
//
// The per-frame update applies a running value fade, passes the value on
// through the outgoing routes, evaluates the conditions and delivers a
// deferred drop. The default draw
// records the projected bounding box for hit testing and fills the box in
// the current colour.
//
// Threads: GUI thread only; only the owner record's lock is ever taken.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "foundation/math/kvn_rect.h"
#include "foundation/refs/kvn_ptrbase.h"
#include "foundation/refs/kvn_wptr.h"
#include "foundation/system/kvn_no_index.h"
#include "widgets/events/kvn_io_event.h"
#include "widgets/events/kvn_widget_mouse_event.h"
#include "widgets/kvn_widget_condition.h"
#include "widgets/kvn_widget_kind.h"
#include "widgets/kvn_widget_notification.h"

class kvn_osc_received_message;
class kvn_osc_reply;
class kvn_value_fade;
class kvn_route;
class TiXmlElement;
class TiXmlNode;
namespace mu {
class Parser;
}

class kvn_widget : public kvn_ptrbase {
public:
    // "No index": a widget without target index.
    static constexpr std::int32_t no_index = kvn_no_index;
    // The identifier of a widget made while no registry existed.
    static constexpr std::uint32_t unregistered_id = 0xFFFFFFFFu;

    // Registers with the widget registry (which takes the strong reference
    // and hands out the identifier) when there is one.
    kvn_widget();
    // Unregisters (every weak reference to the widget becomes empty). Never
    // throws.
    virtual ~kvn_widget();
    kvn_widget(const kvn_widget&) = delete;
    kvn_widget& operator=(const kvn_widget&) = delete;

    // ---- virtual operations -------------------------------------------

    // The kind number of the widget's class family (kvn_widget_kind.h: 1
    // buttons, 2 sliders, 24 panels, 62 routes, ...); code all over the
    // program switches on it.
    virtual int get_type_id() const = 0;

    virtual void set_x2(float x2);
    virtual void set_y2(float y2);
    virtual float get_width() const;
    virtual float get_height() const;
    virtual kvn_rect& set_bbox(const kvn_rect& box);
    virtual bool is_active() const;
    virtual void set_enabled(bool enabled);

    // Milliseconds of engine time the pointer has been over the widget (at
    // least 1 once it is), 0 while it is elsewhere.
    virtual std::int64_t get_hover_time();
    // The same for an ImGui drag payload over the last ImGui item.
    virtual std::int64_t get_drag_hover_time();
    // The pointer within the screen rectangle grown by 20 pixels.
    virtual bool is_mouse_near();
    virtual bool is_other_widget(const kvn_wptr<kvn_widget>& other) const;

    // Mouse events delivered by the registry. The base handles edge
    // dragging, the active flag, the show-wire toggle and the leave event.
    virtual void handle_mouseevent(const t_widget_mouse_event& event);
    // For widgets drawn as ImGui items, right after the item: makes it a
    // drag source of the payload "kvn_widget" (the preview callback draws
    // the tooltip) and a drop target whose drop calls the dropped widget's
    // dropped_on with this widget and value, at once or (deferred) in the
    // next frame. True when something was dropped.
    virtual bool imgui_drag_drop(std::function<void()> preview, std::uint32_t value, bool deferred);

    virtual void set_delegate(const kvn_wptr<kvn_widget>& delegate);
    // Forwards to the delegate; false without one.
    virtual bool drop_files(const std::set<wxString>& names);

    // Clipboard: paste copies the value of the registry's copied widget
    // when it is another widget of the same kind.
    virtual bool can_paste() const;
    virtual bool paste();
    virtual bool copy();
    virtual bool cut();

    virtual void draw();
    virtual void draw_outline();
    // A small "Drag" window under the pointer while the widget is dragged.
    virtual void draw_drag_preview();
    virtual void update();
    virtual void draw_edge_strips(float pixel_width);
    virtual bool draw_imgui();
    virtual void set_draggable(bool draggable);

    virtual void apply_scissor();
    virtual void apply_scissor_clipped();
    // Scales the current matrix so the bounding box measures size pixels;
    // a negative component leaves that axis unscaled.
    virtual void apply_pixel_scale(std::pair<double, double> size);
    virtual void set_size_in_pixels(std::pair<double, double> size);
    virtual void translate_in_pixels(std::pair<double, double> offset);

    virtual void receive_notification(const t_widget_notification& notification);
    virtual void set_target(const kvn_wptr<kvn_widget>& target, std::int32_t target_index);
    // Adds a condition such as "value>=0.5" or "millis>10000"; while it
    // holds, the per-frame update notifies target with number as the
    // identifier (kind 0); with once it is dropped after holding once.
    virtual void parse_condition(const wxString& text, const kvn_wptr<kvn_widget>& target, std::int32_t number,
                                 bool once);
    virtual bool has_conditions() const;

    // The first child whose name, up to its first ":", is name regardless of
    // letter case; empty when none.
    virtual kvn_wptr<kvn_widget> get_child(const wxString& name) const;
    // The names of the living children, each up to its first ":".
    virtual std::vector<wxString> get_child_names() const;
    virtual void set_parent(const kvn_wptr<kvn_widget>& parent);
    virtual kvn_wptr<kvn_widget> get_parent() const;
    // Stores the name, translated into the UI language except for buttons,
    // sliders, choices, combos and IO receiver widgets.
    virtual void set_name(const wxString& name);
    virtual wxString get_name() const;

    // OSC: appends get_value as one float to an "info" reply.
    virtual void osc_append_reply(kvn_osc_reply& reply);
    // Sets the value from the first numeric argument after the message
    // identifier; false when there is none.
    virtual bool osc_message(const kvn_osc_received_message& message, const std::string& id);

    // Appends an "InnerWidget" element (identifier, bounding box where it
    // differs from 0 0 1 1, routes) to parent. Derived widgets write their
    // own element and pass it here.
    virtual void store_xml(TiXmlNode* parent);
    // Reads an "InnerWidget" element: bounding box, stored identifier
    // (recorded in the registry for load_mode) and routes.
    virtual void load_xml(const TiXmlElement* element, std::int32_t load_mode);

    virtual float get_value() const;
    virtual wxString get_label() const;
    virtual float get_default_value() const;
    virtual void set_value_from(const kvn_io_event& event);
    // Clamps to 0..1 (a NaN becomes 0) and notifies the event listeners.
    virtual void setValue(float value);
    virtual void set_default_value(float value);
    virtual void reset_value();
    virtual void set_label(const wxString& text);
    virtual void undo();
    virtual void redo();
    // Called on a dragged widget with the widget it was dropped onto.
    virtual bool dropped_on(const kvn_wptr<kvn_widget>& target, std::uint32_t value);
    virtual bool hit_test(int x, int y) const;
    // Takes the rectangle, limited by the layout maximum and extended to the
    // layout minimum, when it has positive width and height.
    virtual void set_layout_rect(const kvn_rect& rect);
    // The identifier as a decimal number.
    virtual wxString get_display_name() const;

    // ---- other operations ---------------------------------------------

    std::uint32_t get_id() const { return id; }
    const kvn_rect& get_bbox() const { return bbox; }
    std::int32_t get_target_index() const { return target_index; }
    kvn_wptr<kvn_widget> get_target() const { return target; }

    // Names the child, appends it to the children and makes this widget its
    // parent. Throws "No strong pointer yet" when either has no strong owner.
    void add_child(const wxString& name, kvn_widget* child);

    // Stores the address and enters the widget under it in the registry's
    // address table.
    void set_address(const wxString& address);
    wxString get_address() const { return address; }
    bool has_address() const { return !address.empty(); }
    // The address, or the identifier as six zero-padded digits.
    wxString get_address_or_id() const;

    // After an ImGui item: while it is hovered, shows the widget's name in
    // the status field (when there is one).
    void show_status_text() const;

    const kvn_rect& get_screen_rect() const { return screen_rect; }
    // y measured downwards from the top of the canvas.
    kvn_rect get_screen_rect_flipped() const;

    // Bits 0..7 of the edge flags; a larger bit throws std::out_of_range.
    void set_flag_bit(unsigned bit);
    void clear_flag_bit(unsigned bit);
    bool is_resizable() const;
    bool is_edge_dragging() const;
    // Finds which edges the pointer grabs (within 20 pixels of a movable
    // edge), sets the cursor and tells the target (kind 11).
    void update_edge_grab(const t_widget_mouse_event& event);

    // The mouse dispatch's view of the press.
    void set_active_flag(bool on) { active = on ? 1 : 0; }
    void store_value_at_press() { value_at_press = value; }
    double get_value_at_press() const { return value_at_press; }
    bool is_draggable() const { return draggable != 0; }

    void set_layout_margins(const kvn_rect& minimum, const kvn_rect& maximum);
    // Translates by position pixels and scales so the rectangle measures
    // size pixels (as translate_in_pixels and apply_pixel_scale).
    void apply_rect_transform(std::pair<double, double> position, std::pair<double, double> size, const kvn_rect& rect);

    // Values: the range maps the normalised value onto min..max.
    void set_range(double minimum, double maximum);
    std::pair<double, double> get_range() const { return {range_min, range_max}; }
    float get_scaled_value() const;
    // Clamps x into the range and sets the normalised value, through the
    // virtual setValue or, with use_virtual false, the base's own.
    void set_scaled_value(double x, bool use_virtual);
    // The widget's value fade, made on first use; from then on the widget
    // takes part in the registry's per-frame update.
    kvn_value_fade& get_value_fade();
    bool has_value_fade() const { return value_fade != nullptr; }

    // Called by the OSC dispatch for a message whose address resolved to
    // this widget. With an id string the first argument is the message
    // identifier. "info" is answered with a reply; anything else goes to
    // osc_message. False when the message was not handled.
    bool receive_osc(const kvn_osc_received_message& message, const std::string& id);

    // A weak reference to this widget; throws "No strong pointer yet" when
    // it has no strong owner.
    kvn_wptr<kvn_widget> self() { return kvn_wptr<kvn_widget>(this); }

    // Routes: store_w adds a route from this widget to target unless one
    // leads there already; the others keep the route lists.
    void store_w(const kvn_wptr<kvn_widget>& target);
    void remove_route(const kvn_wptr<kvn_route>& route);
    void set_route_link(const kvn_wptr<kvn_route>& route, bool incoming);
    // Which routes the widget has, as the wire handle shows them.
    static constexpr int routes_none = 0;
    static constexpr int routes_both = 1;
    static constexpr int routes_incoming_only = 2;
    static constexpr int routes_outgoing_only = 3;
    // One of the routes_ numbers above.
    int route_state() const;
    std::vector<kvn_wptr<kvn_route>> get_outgoing_routes() const;
    std::vector<kvn_wptr<kvn_route>> get_incoming_routes() const;
    // The route handle at (x, y) canvas pixels, y down.
    void draw_wire_handle(float x, float y);
    // The handle's "Show Wire": a route shows its wire window while either
    // of its ends has it set.
    bool is_wire_shown() const { return show_wire != 0; }
    void set_wire_shown(bool shown) { show_wire = shown ? 1 : 0; }

    // Conditions: true when the condition held and is to be removed.
    bool evaluate_conditional_callback(t_widget_condition condition);
    void clear_conditions();
    std::size_t condition_count() const;
    // The parser of the conditions, made with the first one; derived
    // widgets define their own variables on it. Null before.
    mu::Parser* condition_parser();

protected:
    // Fields, as derived widgets use them.
    kvn_rect bbox{0.0f, 0.0f, 1.0f, 1.0f};  // in the widget's own drawing units
    std::uint32_t id = unregistered_id;
    std::uint8_t show_wire = 0;  // the route wire is shown
    std::int32_t load_mode = 0;  // of the last load from XML
    std::int32_t target_index = no_index;
    kvn_wptr<kvn_widget> target;    // receives the notifications
    kvn_wptr<kvn_widget> delegate;  // receives forwarded file drops
    wxString name;
    std::uint8_t enabled = 1;  // for derived widgets; the base never reads it
    // Which edge strips draw_edge_strips fills: 1 along x2, 2 along y1,
    // 4 along x1, 8 along y2.
    std::int32_t edge_strip_bits = 0;
    kvn_rect screen_rect;  // canvas pixels, y up, of the last draw
    // Engine time (whole ms) minus 1 at which the pointer entered; 0 outside.
    std::int64_t hover_start = 0;
    // 0x1 0x2 0x4 0x8: the x1, x2, y2, y1 edge can be dragged;
    // 0x10 0x20 0x40 0x80: that edge is grabbed now.
    std::uint32_t edge_flags = 0;
    double edge_drag_offset_x = 0.0;
    double edge_drag_offset_y = 0.0;
    double edge_drag_scale_x = 0.0;  // bounding-box units per canvas pixel
    double edge_drag_scale_y = 0.0;
    kvn_rect layout_min;  // set_layout_rect always covers it
    kvn_rect layout_max;  // set_layout_rect clips to it
    std::uint8_t active = 0;
    std::uint8_t draggable = 1;
    std::unique_ptr<kvn_value_fade> value_fade;
    std::unique_ptr<std::vector<kvn_wptr<kvn_route>>> outgoing_routes;
    std::unique_ptr<std::vector<kvn_wptr<kvn_route>>> incoming_routes;
    // The condition list with its parser and pattern.
    std::unique_ptr<kvn_widget_conditions, kvn_widget_conditions_deleter> conditions;
    kvn_wptr<kvn_widget> parent;
    std::unique_ptr<std::vector<kvn_wptr<kvn_widget>>> children;
    double value = 0.0;
    double value_at_press = 0.0;
    float default_value = 0.0f;
    wxString value_caption;
    double range_min = 0.0;
    double range_max = 1.0;
    wxString address;

private:
    void store_clamped_value(float value);
    void unregister_from_registry() noexcept;
    // Per-frame: outgoing routes, then conditions.
    void update_routes_and_conditions();
    void evaluate_conditions();
    // Destruction: detaches every route from its other end.
    void detach_routes() noexcept;
    // Adds a route from this widget to target through the duplicate check;
    // the new route, or null when one leads there already.
    kvn_route* add_route_to(const kvn_wptr<kvn_widget>& target);
    // True (with a debug line) when an outgoing route leads to target.
    bool refuses_duplicate_route(const kvn_wptr<kvn_widget>& target) const;
    // Reads one "Route" child of an "InnerWidget".
    void load_route_xml(const TiXmlElement& route_element);
    // A loaded route from this widget to the end that to_id names.
    kvn_route* add_loaded_route_to(const std::string& to_id);
};
