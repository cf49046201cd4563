// A keystone editor for element tests: its element list and registry, the
// current element, whether it allows element drags, the delete requests and
// the events forwarded to it, and a settable render size. Its destructor
// empties the registry, as the editor's does.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "keystone/elements/kvn_keystone2element.h"
#include "keystone/elements/kvn_keystone2element_registry.h"
#include "keystone/elements/kvn_keystone2pivot.h"
#include "keystone/elements/kvn_keystone_element_factory.h"
#include "keystone/kvn_keystone_editor_link.h"
#include "support/kvn_fake_keystone_preloads.h"
#include "support/kvn_scratch_config.h"
#include "widgets/kvn_app_context.h"

namespace kvn_test {

class fake_keystone_editor : public kvn_keystone_editor_link {
public:
    fake_keystone_editor() = default;
    fake_keystone_editor(const fake_keystone_editor&) = delete;
    fake_keystone_editor& operator=(const fake_keystone_editor&) = delete;
    ~fake_keystone_editor() override { empty_registries(); }

    // A new element in the list, made as the editor makes its elements.
    kvn_keystone2element& make_element(const t_kvn_keystone2element_base::rect4& output,
                                       const t_kvn_keystone2element_base::rect4& texture, int pivots_per_side,
                                       int precision, int type) {
        kvn_keystone2element& made =
            registry.create<kvn_keystone2element>(*this, output, texture, pivots_per_side, precision, type);
        elements.push_back(&made);
        return made;
    }

    bool is_current_element(const kvn_keystone2element& element) const override { return current == &element; }
    bool allows_element_drag() const override { return allow_drag; }
    bool has_element(const kvn_keystone2element& element) const override {
        return std::find(elements.begin(), elements.end(), &element) != elements.end();
    }
    kvn_wptr<kvn_keystone2element> create_default_element() override {
        ++default_elements_made;
        if (fail_default_element) return {};
        kvn_keystone2element& made = make_element({-0.5f, -0.5f, 0.5f, 0.5f}, {0.0f, 0.0f, 1.0f, 1.0f}, 2, 10, 0);
        return kvn_wptr<kvn_keystone2element>(&made);
    }
    // Soft edges and black levels through the editor's element factory, in the list.
    kvn_wptr<kvn_keystone2element> create_element_by_xml_name(const std::string& xml_name) override {
        if (fail_default_element) return {};
        kvn_keystone_element_factory factory(registry, *this);
        kvn_wptr<kvn_keystone2element> made = factory.create(xml_name);
        if (made.target()) elements.push_back(made.target());
        return made;
    }
    void request_delete(kvn_keystone2element& element) override { delete_requests.push_back(&element); }
    void handle_mouseevent(const wxMouseEvent& /*event*/) override { ++mouse_events; }
    void handle_keyevent(const kvn_wxkeyevent& /*event*/) override { ++key_events; }
    kvn_keystone_preload_link& preloads() override { return preload_bank; }
    std::pair<int, int> render_size() override { return size; }
    std::int32_t track_count() const override { return tracks; }
    std::int32_t layer_count() const override { return layers; }
    kvn_keystone_content_sources* content_sources() override { return sources; }
    kvn_keystone_dmx_output* dmx_output() override { return dmx; }
    bool is_keystone_tab_active() override { return keystone_tab_active; }
    void move_element_in_list(kvn_keystone2element& element, kvn_keystone2element& other) override {
        moves.emplace_back(&element, &other);
    }
    void duplicate_selection() override { ++duplicate_requests; }
    kvn_keystone2element_3D_panel_state& element3d_panel_state() override { return element3d_panels; }
    kvn_keystone2pivot_registry& pivot_registry() override { return pivots; }
    kvn_config& config() override { return *store; }
    // The registry the test made (it enters the context for its life).
    kvn_widgetregistry* widget_registry() override { return kvn_app_context::current().registry(); }

    void empty_registries() {
        elements.clear();
        registry.clear();
        pivots.empty();
    }

    // A store of the editor's own unless a test hands its own.
    kvn_test::scratch_config own_store;
    kvn_config* store = &own_store.store();
    kvn_keystone2element_registry registry;
    kvn_keystone2element_3D_panel_state element3d_panels;
    kvn_keystone2pivot_registry pivots;
    std::vector<kvn_keystone2element*> elements;
    const kvn_keystone2element* current = nullptr;
    bool allow_drag = true;
    bool fail_default_element = false;
    int default_elements_made = 0;
    std::vector<kvn_keystone2element*> delete_requests;
    int mouse_events = 0;
    int key_events = 0;
    std::vector<std::pair<kvn_keystone2element*, kvn_keystone2element*>> moves;
    int duplicate_requests = 0;
    std::pair<int, int> size{1000, 1000};
    std::int32_t tracks = 2;
    std::int32_t layers = 8;
    fake_keystone_preloads preload_bank;
    kvn_keystone_content_sources* sources = nullptr;  // the drawing tests' fake sources
    kvn_keystone_dmx_output* dmx = nullptr;
    bool keystone_tab_active = false;
};

}  // namespace kvn_test
