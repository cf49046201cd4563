// kvn_widgetregistry: the directory of every live widget.
//
// It hands every widget its identifier and holds the widget's only strong
// reference, so weak references to a widget exist exactly while it is
// registered. It also keeps the exact-address table of the remote-control
// addresses, the table that turns identifiers stored in files back into the
// widgets loaded from them, the four references of the current mouse and
// clipboard interaction, the widgets updated every frame, the top layer
// (pop-ups and drop-down lists drawn after the widget tree, deleted through
// a queue) and the show objects that the remote-control addresses reach:
// those at fixed addresses ("/kvn/editor"), the resolvers of the keywords
// ("/kvn/track/...") and the source of the fixture translation. The folders
// that own these objects enter them; the registry knows none of their kinds.
//
// There is one registry at a time: the main canvas creates it when its
// OpenGL starts, before the first widget, and deletes it when its OpenGL
// shuts down. For its lifetime it fills the registry slot of the
// application context (kvn_app_context::registry(); null before and
// after), where widgets made from a file find it. Widgets made
// while there is none stay unregistered (no identifier, no strong owner).
// Identifiers are dense: freed ones are reused, the last freed first.
//
// Threads: GUI thread only; no lock of its own. Strong references are
// taken and released under each widget's owner-record lock.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "foundation/refs/kvn_wptr.h"
#include "widgets/events/kvn_widget_mouse_event.h"
#include "widgets/kvn_strong_ref.h"

class kvn_address_subresolver;
class kvn_address_translation_source;
class kvn_widget;

// Orders weak references by the object's owner record, which stays put when
// the object goes, so a set stays sorted while its references go empty.
struct kvn_wptr_identity_order {
    bool operator()(const kvn_wptr<kvn_widget>& a, const kvn_wptr<kvn_widget>& b) const {
        return std::less<const kvn_ptrbase*>{}(a.owner_record(), b.owner_record());
    }
};

// How the addresses below a keyword read.
struct kvn_address_keyword_rules {
    bool any_case = true;              // "/kvn/TRACK" as "/kvn/track"
    bool numbered = false;             // "/kvn/<keyword>/n": get_numbered_part(n - 1)
    bool names_before_parent = false;  // address_below before a parent's own address
};

class kvn_widgetregistry {
public:
    // One strong reference to a registered widget.
    struct entry {
        kvn_widget* widget = nullptr;
        kvn_strong_ref strong;
    };

    // Enters the application context's registry slot; throws
    // std::logic_error when a registry is there already.
    kvn_widgetregistry();
    // Deletes the top-layer widgets, empties the context's registry slot
    // and releases the strong references still held: weak references to
    // widgets that outlive it become empty. Never throws.
    ~kvn_widgetregistry();
    kvn_widgetregistry(const kvn_widgetregistry&) = delete;
    kvn_widgetregistry& operator=(const kvn_widgetregistry&) = delete;

    // Identifiers: the widget base registers in its constructor and
    // unregisters in its destructor.
    std::int32_t register_widget(kvn_widget* widget);
    void unregister_widget(const kvn_wptr<kvn_widget>& widget);
    // Throws std::runtime_error "access non-existing widget" for an
    // identifier that is not registered.
    const entry& lookup_id(std::int32_t id) const;
    // Empty for an identifier that is not registered.
    kvn_wptr<kvn_widget> get_widget(std::int32_t id) const;
    // The widget at this address when it is a registered widget, else
    // empty; never dereferences the pointer (it may be stale).
    kvn_wptr<kvn_widget> find_registered(const kvn_widget* widget) const;
    std::size_t widget_count() const { return widgets_by_id.size(); }

    // Widgets loaded from a file, by the identifier stored there and the
    // load mode. Empty when nothing is recorded or the widget has gone.
    void set_by_id_pair(const kvn_wptr<kvn_widget>& widget, std::int32_t stored_id, std::int32_t load_mode);
    kvn_wptr<kvn_widget> find_by_id_pair(std::int32_t stored_id, std::int32_t load_mode) const;

    // The exact-address table (case-sensitive); a later widget with the same
    // address replaces the earlier one.
    void register_address(const kvn_wptr<kvn_widget>& widget, const wxString& address);
    kvn_wptr<kvn_widget> find_by_address(const wxString& address) const;

    // Remote-control addresses ("/kvn/..."), resolved anew on every call:
    // the fixed addresses of the show objects and "/kvn/javascript" (whole
    // and exact), then, after the fixture translation, the resolver of the
    // keyword after "/kvn", and for every other keyword the exact-address
    // table. A keyword that has been entered names nothing while its
    // resolver is empty. Call it with the address context held
    // (kvn_addresscontext.h). Resolution creates no show object: an address
    // that names nothing gives an empty reference.
    kvn_wptr<kvn_widget> resolve_address(const wxString& address);
    // The address as the fixture translation leaves it (the setting read
    // from the context's store). Throws std::runtime_error "Null pointer"
    // when it translates and there is no translation source or it has no
    // active layer.
    wxString translate_address(const wxString& address) const;
    // The canonical address of a widget: its own address, else the address
    // a resolver entered to name before a parent's address gives it, the
    // parent's address followed by its name, or the address another
    // resolver gives it; empty text when it has none. Throws
    // std::runtime_error "Null pointer" for an empty reference.
    wxString address_of(const kvn_wptr<kvn_widget>& widget) const;

    // The object at a fixed address, which names it whole and exactly; an
    // entered address names nothing while its object is empty. A later
    // entry replaces the earlier one.
    void enter_show_object(const wxString& address, const kvn_wptr<kvn_widget>& object);
    kvn_wptr<kvn_widget> show_object(const wxString& address) const;
    // The resolver of the addresses below a keyword (written in lower case);
    // a later entry replaces the earlier one, an empty one leaves the
    // keyword naming nothing.
    void enter_address_resolver(const wxString& keyword, const kvn_wptr<kvn_address_subresolver>& resolver,
                                kvn_address_keyword_rules rules = {});
    // The resolver entered for the keyword as written there; empty when none.
    kvn_wptr<kvn_address_subresolver> address_resolver(const wxString& keyword) const;
    void enter_translation_source(const kvn_wptr<kvn_address_translation_source>& source) {
        translation_source_ = source;
    }

    void add_updating_widget(const kvn_wptr<kvn_widget>& widget);
    void remove_updating_widget(const kvn_wptr<kvn_widget>& widget);
    bool is_updating_widget(const kvn_wptr<kvn_widget>& widget) const;

    // Top layer, drawn in list order (the last on top). Adding a widget that
    // is there already moves it to the end.
    void add_top_layer_widget(const kvn_wptr<kvn_widget>& widget);
    void add_top_layer_widget_ptr(kvn_widget* widget);
    void remove_top_layer_widget(const kvn_wptr<kvn_widget>& widget);
    // Removed from the top layer and deleted at the next frame_update.
    void queue_top_layer_removal(const kvn_wptr<kvn_widget>& widget);
    void flush_top_layer_removals();
    const std::vector<kvn_wptr<kvn_widget>>& top_layer_widgets() const { return top_layer; }

    // Once per frame: queued removals, update of every updating widget,
    // projection snapshot, top-layer drawing. An exception from one widget
    // is dropped and the pass goes on with the next.
    void frame_update();

    // A press (kinds 0 and 6) first reaches every other widget as kind 5
    // ("another widget was pressed"), in identifier order; then the event
    // reaches the target. Exceptions from the handlers are dropped.
    void deliver_mouse_event(const kvn_wptr<kvn_widget>& target, const t_widget_mouse_event& event);

    // Empties the drop target and the active widget and deletes every
    // top-layer widget and every queued one.
    void reset();

    kvn_wptr<kvn_widget> get_active_widget() const { return active_widget; }
    void set_active_widget(const kvn_wptr<kvn_widget>& widget) { active_widget = widget; }
    kvn_widget* active_widget_ptr() const { return active_widget.target(); }

    // The interaction references, read and written directly by the mouse
    // dispatch, the clipboard commands and the widget base.
    kvn_wptr<kvn_widget> active_widget;        // holds the mouse
    kvn_wptr<kvn_widget> last_pressed_widget;  // target of cut, copy and paste
    kvn_wptr<kvn_widget> copied_widget;        // source of paste
    kvn_wptr<kvn_widget> drop_target;          // under the pointer while a widget holds the mouse

private:
    void rebuild_all_widgets();
    void rebuild_update_list();

    std::map<std::int32_t, entry> widgets_by_id;
    std::map<const kvn_widget*, std::int32_t> ids_by_widget;
    // Every registered widget in identifier order, rebuilt when dirty; used
    // by the press broadcast.
    std::vector<kvn_wptr<kvn_widget>> all_widgets;
    bool all_widgets_dirty = true;
    std::vector<std::int32_t> free_ids;  // the last one is reused first
    std::set<kvn_wptr<kvn_widget>, kvn_wptr_identity_order> updating_widgets;
    // The updating widgets as the frame update walks them, rebuilt only
    // after a widget joined or left them (never during the walk), so that
    // a frame copies nothing.
    std::vector<kvn_wptr<kvn_widget>> update_list;
    bool update_list_dirty = true;
    bool update_walk_running = false;
    std::vector<kvn_wptr<kvn_widget>> top_layer;
    // Keyed by the pair itself, so no two pairs share an entry.
    std::map<std::pair<std::int32_t, std::int32_t>, kvn_wptr<kvn_widget>> widgets_by_id_pair;
    std::vector<kvn_wptr<kvn_widget>> top_layer_removals;
    std::map<wxString, kvn_wptr<kvn_widget>> widgets_by_address;

    struct address_keyword {
        wxString keyword;
        kvn_wptr<kvn_address_subresolver> resolver;
        kvn_address_keyword_rules rules;
    };
    // The entry that a keyword of an address names; null when none does.
    const address_keyword* keyword_entry(const wxString& keyword) const;
    // What the resolvers that name before (or after) a parent's address
    // give the widget; empty text when none names it.
    wxString address_below(const kvn_wptr<kvn_widget>& parent, const kvn_wptr<kvn_widget>& widget,
                           bool before_parent) const;

    std::map<wxString, kvn_wptr<kvn_widget>> show_objects_;
    // By keyword in lower case.
    std::map<wxString, address_keyword> address_keywords_;
    kvn_wptr<kvn_address_translation_source> translation_source_;
};
