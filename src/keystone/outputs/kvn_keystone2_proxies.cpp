// The keystone editor's output proxies: one element per monitor and per
// output window, kept at the end of the list.
#include <algorithm>
#include <memory>
#include <stdexcept>

#include "keystone/editor/kvn_keystone2_services.h"
#include "keystone/kvn_keystone2.h"
#include "keystone/outputs/kvn_keystone2element_proxy_monitor.h"
#include "keystone/outputs/kvn_keystone2element_proxy_outputwindow.h"
#include "keystone/outputs/kvn_output_proxy_lists.h"

namespace {

// Raises the rebuild depth for the scope.
class proxies_depth_scope {
public:
    // The destructor lowers the count on every way out, early return and exception included, so a
    // failed rebuild cannot block later ones.
    explicit proxies_depth_scope(std::int32_t& depth) : depth_(depth) { ++depth_; }
    ~proxies_depth_scope() { --depth_; }
    proxies_depth_scope(const proxies_depth_scope&) = delete;
    proxies_depth_scope& operator=(const proxies_depth_scope&) = delete;

private:
    std::int32_t& depth_;
};

}  // namespace

kvn_output_proxy_lists& kvn_keystone2::output_proxy_lists() {
    if (!proxy_lists_) proxy_lists_ = std::make_shared<kvn_output_proxy_lists>(services_);
    return *proxy_lists_;
}

void kvn_keystone2::rebuild_output_proxies() {
    if (services_.is_shutting_down()) return;
    const proxies_depth_scope depth(proxy_rebuild_depth);
    // A nested call, for example through the callback given to the window proxies, sees depth 2
    // and returns, so the list is not rebuilt while an outer call is still changing it.
    if (proxy_rebuild_depth > 1) return;
    rebuild_proxies_of_type(kvn_keystone2element::type_monitor_proxy);
    rebuild_proxies_of_type(kvn_keystone2element::type_outputwindow_proxy);
}

void kvn_keystone2::release_monitor_test_windows() {
    for (const kvn_wptr<kvn_keystone2element>& entry : element_list) {
        // dynamic_cast of a null target gives null, so dead entries are skipped here, while
        // of_type below throws on them.
        if (auto* proxy = dynamic_cast<kvn_keystone2element_proxy_monitor*>(entry.target()))
            proxy->release_test_window();
    }
}

void kvn_keystone2::rebuild_proxies_of_type(std::int32_t type) {
    const auto of_type = [type](const kvn_wptr<kvn_keystone2element>& entry) {
        const kvn_keystone2element* element = entry.target();
        if (!element) throw std::runtime_error("Null pointer");
        return element->get_type() == type;
    };
    kvn_output_proxy_lists& lists = output_proxy_lists();
    const bool monitors = type == kvn_keystone2element::type_monitor_proxy;
    const bool none = std::none_of(element_list.begin(), element_list.end(), of_type);
    // Existing proxies are kept, with their mode and colour, while the count is unchanged. With no
    // proxy of the type in the list, the code always goes on to build.
    if (!none && !(monitors ? lists.monitor_count_changed() : lists.window_count_changed())) {
        // Iterates over a copy, so a change to element_list during sync_geometry() cannot
        // invalidate the loop.
        for (const kvn_wptr<kvn_keystone2element>& entry : kvn_keystone_element_list(element_list)) {
            if (of_type(entry)) entry.target()->sync_geometry();
        }
        return;
    }
    // Must run before the erase, because it finds the proxies through element_list.
    if (monitors) release_monitor_test_windows();
    std::erase_if(element_list, of_type);
    if (monitors) {
        lists.refresh_monitor_list();
        // The records are copied first, so a refresh of the lists while proxies are being made
        // cannot pull them from under the loop.
        for (const kvn_display_record& record : std::vector<kvn_display_record>(lists.monitor_records())) {
            auto& proxy = make_element<kvn_keystone2element_proxy_monitor>(*this, lists, record.display_number);
            append_element(kvn_wptr<kvn_keystone2element>(&proxy));
        }
        return;
    }
    lists.refresh_window_list();
    const std::size_t count = lists.window_records().size();
    for (std::size_t index = 0; index < count; ++index) {
        // The proxy gets its index in the window list, which the refresh above has just renewed.
        // The callback captures this and must not run after the editor is gone.
        auto& proxy = make_element<kvn_keystone2element_proxy_outputwindow>(*this, lists, index,
                                                                            [this] { rebuild_output_proxies(); });
        append_element(kvn_wptr<kvn_keystone2element>(&proxy));
    }
}
