// Keystone editor services for editor tests: a settable render size,
// monitor count, output windows, shut-down flag and track and layer
// counts, the fake preload bank and dialogs that record their messages.
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/files/kvn_fake_modal_dialogs.h"
#include "keystone/kvn_keystone2_services.h"
#include "keystone/kvn_output_display_modes.h"
#include "support/kvn_fake_keystone_preloads.h"

namespace kvn_test {

// Output windows that only count.
class fake_display_targets : public kvn_output_display_targets {
public:
    std::size_t count() const override { return windows; }
    void set_display_mode(std::size_t /*index*/, const kvn_output_display_mode& /*mode*/) override {}
    std::size_t windows = 0;
};

class fake_keystone2_services : public kvn_keystone2_services {
public:
    kvn_keystone_preload_link& preloads() override { return preload_bank; }
    std::int32_t track_count() const override { return tracks; }
    std::int32_t layer_count() const override { return layers; }
    kvn_keystone_content_sources* content_sources() override { return sources; }
    std::pair<int, int> render_size() override { return size; }
    kvn_modal_dialogs& dialogs() override { return modal_dialogs; }
    std::size_t monitor_count() override { return monitors; }
    kvn_output_display_targets* display_targets() override { return targets; }
    kvn_render_size_value setup_render_size() override { return setup_size; }
    bool is_shutting_down() override { return shutting_down; }

    fake_keystone_preloads preload_bank;
    fake_modal_dialogs modal_dialogs;
    std::int32_t tracks = 2;
    std::int32_t layers = 8;
    kvn_keystone_content_sources* sources = nullptr;
    std::pair<int, int> size{64, 48};
    std::size_t monitors = 0;
    kvn_output_display_targets* targets = nullptr;
    kvn_render_size_value setup_size;
    bool shutting_down = false;
};

}  // namespace kvn_test
