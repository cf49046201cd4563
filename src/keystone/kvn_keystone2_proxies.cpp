// The keystone editor's output proxies: one element per monitor and per
// output window, kept at the end of the list.
#include <algorithm>
#include <stdexcept>

#include "keystone/kvn_keystone2.h"
#include "keystone/kvn_keystone2_services.h"
#include "keystone/kvn_keystone2element_proxy_monitor.h"
#include "keystone/kvn_keystone2element_proxy_outputwindow.h"
#include "keystone/kvn_output_display_modes.h"

namespace {

// Raises the rebuild depth for the scope.
class proxies_depth_scope {
public:
    // Counts this scope in, so a caller reading the counter sees 1 for an outermost pass and 2 or
    // more for a nested one.
    explicit proxies_depth_scope(std::int32_t& depth) : depth_(depth) { ++depth_; }
    // Runs on every way out, exceptions included, so a failed rebuild does not leave later ones
    // locked out.
    ~proxies_depth_scope() { --depth_; }
    proxies_depth_scope(const proxies_depth_scope&) = delete;
    proxies_depth_scope& operator=(const proxies_depth_scope&) = delete;

private:
    std::int32_t& depth_;
};

}  // namespace

void kvn_keystone2::rebuild_output_proxies() {
    if (services_.is_shutting_down()) return;
    const proxies_depth_scope depth(proxy_rebuild_depth);
    // Making or syncing a proxy may lead back here. The nested call sees depth 2 and leaves, so
    // the list is not rebuilt under the outer pass.
    if (proxy_rebuild_depth > 1) return;
    rebuild_proxies_of_type(kvn_keystone2element::type_monitor_proxy, services_.monitor_count(), proxy_monitor_records);
    const kvn_output_display_targets* windows = services_.display_targets();
    // Without display targets the count is 0, which removes the window proxies still in the list.
    rebuild_proxies_of_type(kvn_keystone2element::type_outputwindow_proxy, windows ? windows->count() : 0,
                            proxy_window_records);
}

void kvn_keystone2::rebuild_proxies_of_type(std::int32_t type, std::size_t count, std::size_t& recorded_count) {
    const auto of_type = [type](const kvn_wptr<kvn_keystone2element>& entry) {
        const kvn_keystone2element* element = entry.target();
        if (!element) throw std::runtime_error("Null pointer");
        return element->get_type() == type;
    };
    // The remembered count alone is not enough: with 2 recorded but the list replaced meanwhile,
    // the proxies are gone and must be made again.
    const bool none = std::none_of(element_list.begin(), element_list.end(), of_type);
    if (!none && count == recorded_count) {
        // Iterates over a temporary list built from element_list, so a change to the member during
        // sync_geometry does not disturb the loop.
        for (const kvn_wptr<kvn_keystone2element>& entry : kvn_keystone_element_list(element_list)) {
            if (of_type(entry)) entry.target()->sync_geometry();
        }
        return;
    }
    // Only this type is dropped, and its new proxies go to the end. If just the monitor count
    // changes, the monitor proxies therefore end up behind the window proxies.
    std::erase_if(element_list, of_type);
    recorded_count = count;
    for (std::size_t index = 0; index < count; ++index) {
        kvn_keystone2element* proxy = nullptr;
        if (type == kvn_keystone2element::type_monitor_proxy) {
            proxy = &make_element<kvn_keystone2element_proxy_monitor>(*this, index);
        } else {
            proxy = &make_element<kvn_keystone2element_proxy_outputwindow>(*this, index);
        }
        append_element(kvn_wptr<kvn_keystone2element>(proxy));
    }
}
