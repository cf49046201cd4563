/*
 * Keeps every registered widget alive through one strong reference, finds widgets by number,
 * stored identifier or address, and drives them. Each frame, frame_update first deletes the queued
 * top-layer widgets, then updates the registered ones, refreshes the projection snapshot and draws
 * the top layer. The update list and the list of all widgets are cached copies, rebuilt only when
 * their dirty flag is up, so code that changes the underlying containers must raise it. The top
 * layer owns its widgets: flushing or resetting destroys them.
 */
#include "widgets/addresses/kvn_widgetregistry.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include <wx/log.h>

#include "widgets/kvn_app_context.h"
#include "widgets/kvn_screen_rects.h"
#include "widgets/kvn_widget.h"

namespace {

void log_debug(const char* function, const char* text) {
    if (!wxLog::IsLevelEnabled(wxLOG_Debug, wxLOG_COMPONENT)) return;
    // The text is passed as an argument, so a percent sign in an exception's message is not read
    // as a format.
    wxLogger(wxLOG_Debug, __FILE__, __LINE__, function, wxLOG_COMPONENT).Log("%s", text);
}

// Runs one widget's part of a pass over many widgets. A failing widget
// misses this call only; the pass goes on with the next one.
template <typename Action>
void for_one_widget(Action&& action) {
    // Only exceptions derived from std::exception are swallowed; anything else ends the whole
    // pass.
    try {
        action();
    } catch (const std::exception&) {
    }
}

// Raises a flag for its lifetime.
class walk_flag {
public:
    explicit walk_flag(bool& flag) : flag_(flag) { flag_ = true; }
    // Lowers the flag also when an exception leaves the walk; otherwise later frames would keep
    // taking the nested path.
    ~walk_flag() { flag_ = false; }
    walk_flag(const walk_flag&) = delete;
    walk_flag& operator=(const walk_flag&) = delete;

private:
    bool& flag_;
};

}  // namespace

kvn_widgetregistry::kvn_widgetregistry() {
    kvn_app_context& context = kvn_app_context::current();
    // Checked before install, so a failed second construction leaves the existing registry in
    // place.
    if (context.registry()) throw std::logic_error("a widget registry exists already");
    context.install(this);
    reset();
}

kvn_widgetregistry::~kvn_widgetregistry() {
    try {
        // Runs while the context still points to this registry, because the widgets destroyed here
        // unregister through it.
        reset();
    } catch (const std::exception& e) {
        log_debug("kvn_widgetregistry::~kvn_widgetregistry", e.what());
    }
    kvn_app_context::current().install(static_cast<kvn_widgetregistry*>(nullptr));
    // Widgets that outlive the registry lose their strong reference here;
    // their own destruction then skips the unregistration.
    for (auto& [id, held] : widgets_by_id) held.strong.release();
}

std::int32_t kvn_widgetregistry::register_widget(kvn_widget* widget) {
    // The size is a free number only when no freed ones are waiting. With 0, 1 and 2 in use,
    // unregistering 1 makes the next widget 1 again, and the one after that gets 3.
    std::int32_t id = static_cast<std::int32_t>(widgets_by_id.size());
    if (!free_ids.empty()) {
        id = free_ids.back();
        free_ids.pop_back();
    }
    widgets_by_id.emplace(id, entry{widget, kvn_strong_ref(*widget)});
    ids_by_widget[widget] = id;
    all_widgets_dirty = true;
    active_widget = kvn_wptr<kvn_widget>();
    return id;
}

void kvn_widgetregistry::unregister_widget(const kvn_wptr<kvn_widget>& widget) {
    kvn_widget* const object = widget.target();
    if (!object) return;
    if (active_widget == widget) {
        log_debug("kvn_widgetregistry::unregister_widget", "WARN DELETE WIDGET WHILE WIDGET ACTIVE");
        active_widget = kvn_wptr<kvn_widget>();
    }
    if (drop_target == widget) drop_target = kvn_wptr<kvn_widget>();
    // Everything looked up through the widget's reference or read from the object comes before its
    // strong reference is released below.
    if (object->has_address()) widgets_by_address.erase(object->get_address());
    remove_top_layer_widget(widget);
    if (updating_widgets.erase(widget) != 0) update_list_dirty = true;
    if (auto known = ids_by_widget.find(object); known != ids_by_widget.end()) {
        const std::int32_t id = known->second;
        ids_by_widget.erase(known);
        // Releasing the last strong reference empties every weak reference
        // to the widget, `widget` included.
        widgets_by_id.erase(id);
        // Freed only for a widget that was still known, so unregistering twice cannot hand one
        // number to two widgets.
        free_ids.push_back(id);
    }
    all_widgets_dirty = true;
}

const kvn_widgetregistry::entry& kvn_widgetregistry::lookup_id(std::int32_t id) const {
    const auto found = widgets_by_id.find(id);
    if (found == widgets_by_id.end()) throw std::runtime_error("access non-existing widget");
    return found->second;
}

kvn_wptr<kvn_widget> kvn_widgetregistry::get_widget(std::int32_t id) const {
    try {
        return kvn_wptr<kvn_widget>(lookup_id(id).widget);
    } catch (const std::exception&) {
        return {};
    }
}

void kvn_widgetregistry::set_by_id_pair(const kvn_wptr<kvn_widget>& widget, std::int32_t stored_id,
                                        std::int32_t load_mode) {
    // Entries are not erased when a widget goes; the weak reference empties, and a lookup then
    // returns an empty reference.
    widgets_by_id_pair[{stored_id, load_mode}] = widget;
}

kvn_wptr<kvn_widget> kvn_widgetregistry::find_by_id_pair(std::int32_t stored_id, std::int32_t load_mode) const {
    const auto found = widgets_by_id_pair.find({stored_id, load_mode});
    return found == widgets_by_id_pair.end() ? kvn_wptr<kvn_widget>() : found->second;
}

void kvn_widgetregistry::register_address(const kvn_wptr<kvn_widget>& widget, const wxString& address) {
    widgets_by_address[address] = widget;
}

kvn_wptr<kvn_widget> kvn_widgetregistry::find_by_address(const wxString& address) const {
    const auto found = widgets_by_address.find(address);
    return found == widgets_by_address.end() ? kvn_wptr<kvn_widget>() : found->second;
}

void kvn_widgetregistry::add_updating_widget(const kvn_wptr<kvn_widget>& widget) {
    if (widget && updating_widgets.insert(widget).second) update_list_dirty = true;
}

void kvn_widgetregistry::remove_updating_widget(const kvn_wptr<kvn_widget>& widget) {
    if (updating_widgets.erase(widget) != 0) update_list_dirty = true;
}

bool kvn_widgetregistry::is_updating_widget(const kvn_wptr<kvn_widget>& widget) const {
    return updating_widgets.contains(widget);
}

void kvn_widgetregistry::add_top_layer_widget(const kvn_wptr<kvn_widget>& widget) {
    // Taking the widget out first keeps it in the list once and moves it to the end, where it is
    // drawn last.
    remove_top_layer_widget(widget);
    top_layer.push_back(widget);
}

void kvn_widgetregistry::add_top_layer_widget_ptr(kvn_widget* widget) {
    add_top_layer_widget(kvn_wptr<kvn_widget>(widget));
}

void kvn_widgetregistry::remove_top_layer_widget(const kvn_wptr<kvn_widget>& widget) {
    const auto found = std::find(top_layer.begin(), top_layer.end(), widget);
    if (found != top_layer.end()) top_layer.erase(found);
}

void kvn_widgetregistry::queue_top_layer_removal(const kvn_wptr<kvn_widget>& widget) {
    top_layer_removals.push_back(widget);
}

void kvn_widgetregistry::flush_top_layer_removals() {
    while (!top_layer_removals.empty()) {
        kvn_wptr<kvn_widget> doomed = top_layer_removals.back();
        // Popped before the destruction, which may queue more removals, such as the routes of the
        // destroyed widget; the loop handles those in the same flush.
        top_layer_removals.pop_back();
        if (!doomed) continue;  // queued twice, or gone meanwhile
        // Must come before the destruction: an emptied reference would no longer find its entry.
        remove_top_layer_widget(doomed);
        doomed.destroy_target();
    }
}

void kvn_widgetregistry::frame_update() {
    // The flush is guarded as a whole: if one deletion throws, the rest stay queued for the next
    // frame.
    for_one_widget([&] { flush_top_layer_removals(); });
    if (update_walk_running) {
        // A widget's update ran a frame update: the outer walk holds the
        // list, so this one walks its own copy.
        const std::vector<kvn_wptr<kvn_widget>> updating(updating_widgets.begin(), updating_widgets.end());
        for (const auto& widget : updating) {
            if (widget) for_one_widget([&] { widget->update(); });
        }
    } else {
        if (update_list_dirty) rebuild_update_list();
        // Widgets that join or leave during the walk only mark the list;
        // one that goes leaves an empty reference behind, which is skipped.
        const walk_flag walking(update_walk_running);
        for (const auto& widget : update_list) {
            if (widget) for_one_widget([&] { widget->update(); });
        }
    }
    refresh_projection_snapshot();
    // A copy, since drawing may change the top layer; a widget added meanwhile is first drawn in
    // the next frame.
    const std::vector<kvn_wptr<kvn_widget>> layer = top_layer;
    for (const auto& widget : layer) {
        if (widget) for_one_widget([&] { widget->draw(); });
    }
}

void kvn_widgetregistry::rebuild_update_list() {
    update_list.assign(updating_widgets.begin(), updating_widgets.end());
    update_list_dirty = false;
}

void kvn_widgetregistry::rebuild_all_widgets() {
    all_widgets.clear();
    all_widgets.reserve(widgets_by_id.size());
    for (const auto& [id, held] : widgets_by_id) all_widgets.emplace_back(held.widget);
    all_widgets_dirty = false;
}

void kvn_widgetregistry::deliver_mouse_event(const kvn_wptr<kvn_widget>& target, const t_widget_mouse_event& event) {
    if (all_widgets_dirty) rebuild_all_widgets();
    if (event.is_press()) {
        t_widget_mouse_event other = event;
        other.kind = t_widget_mouse_event::kind_other_widget_pressed;
        // A copy: handlers may register and unregister widgets.
        const std::vector<kvn_wptr<kvn_widget>> everyone = all_widgets;
        // On a press the other widgets hear of it before the target does. With an empty target,
        // every live widget is told.
        for (const auto& widget : everyone) {
            if (widget && widget != target) for_one_widget([&] { widget->handle_mouseevent(other); });
        }
    }
    // Tested only now, because a handler above may have destroyed the target.
    if (target) for_one_widget([&] { target->handle_mouseevent(event); });
}

void kvn_widgetregistry::reset() {
    drop_target = kvn_wptr<kvn_widget>();
    active_widget = kvn_wptr<kvn_widget>();
    // Destroys from the last added to the first. Each entry is popped beforehand, as the dying
    // widget's unregistration searches this same list.
    while (!top_layer.empty()) {
        kvn_wptr<kvn_widget> last = top_layer.back();
        top_layer.pop_back();
        last.destroy_target();
    }
    // Also takes the removals queued by the destructions above; entries already destroyed are
    // empty and are skipped.
    flush_top_layer_removals();
}
