// Keystone editor services for editor tests: a settable render size,
// output windows and monitors, shut-down and Keystone tab flags (the tab
// shows unless a test says otherwise), track and layer counts, the fake
// preload bank and dialogs that record their messages.
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/files/kvn_fake_modal_dialogs.h"
#include "keystone/editor/kvn_keystone2_services.h"
#include "keystone/outputs/kvn_output_display_modes.h"
#include "support/kvn_fake_display_targets.h"
#include "support/kvn_fake_keystone_preloads.h"
#include "support/kvn_scratch_config.h"
#include "widgets/kvn_app_context.h"

namespace kvn_test {

class fake_keystone2_services : public kvn_keystone2_services {
public:
    kvn_keystone_preload_link& preloads() override { return preload_bank; }
    std::int32_t track_count() const override { return tracks; }
    std::int32_t layer_count() const override { return layers; }
    kvn_keystone_content_sources* content_sources() override { return sources; }
    std::pair<int, int> render_size() override { return size; }
    kvn_modal_dialogs& dialogs() override { return modal_dialogs; }
    kvn_config& config() override { return *store; }
    // The registry the test made (it enters the context for its life).
    kvn_widgetregistry* widget_registry() override { return kvn_app_context::current().registry(); }
    kvn_output_display_targets* display_targets() override { return targets; }
    kvn_render_size_value setup_render_size() override { return setup_size; }
    bool is_shutting_down() override { return shutting_down; }
    bool is_keystone_tab_active() override { return keystone_tab_active; }
    kvn_keystone_dmx_output* dmx_output() override { return dmx; }

    fake_keystone_preloads preload_bank;
    fake_modal_dialogs modal_dialogs;
    // A store of the services' own unless a test hands its own.
    scratch_config own_store;
    kvn_config* store = &own_store.store();
    std::int32_t tracks = 2;
    std::int32_t layers = 8;
    kvn_keystone_content_sources* sources = nullptr;
    std::pair<int, int> size{64, 48};
    kvn_output_display_targets* targets = nullptr;
    kvn_render_size_value setup_size;
    bool shutting_down = false;
    bool keystone_tab_active = true;
    kvn_keystone_dmx_output* dmx = nullptr;
};

}  // namespace kvn_test
