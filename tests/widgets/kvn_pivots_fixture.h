// Shared helpers of the pivot tests: a fresh widget registry, undo history and
// throw-away home per test, a main layout host whose Control key a test
// holds, a Shift key the test sets, an owner that records notifications,
// and pivots whose screen rectangle a test places as a draw would.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "foundation/config/kvn_config.h"
#include "foundation/system/kvn_shell_state.h"
#include "support/kvn_fake_shift_key.h"
#include "support/kvn_scoped_install.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"
#include "widgets/events/kvn_modifier_keys.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_status_host_fake.h"
#include "widgets/kvn_widget_test_support.h"
#include "widgets/pivots/kvn_pivot.h"
#include "widgets/undo/kvn_undo_history.h"

namespace kvn_test {

class placed_pivot : public kvn_pivot {
public:
    explicit placed_pivot(bool standalone = false) : kvn_pivot(standalone) {}
    // The screen rectangle a draw of the unit bounding box would record.
    void place(const kvn_rect& rect) { screen_rect = rect; }
    std::size_t states() const { return undo_history.size(); }
};

struct pivot_ctrl_host : status_host {
    bool is_ctrl_down() override { return ctrl; }
    bool ctrl = false;
};

class pivot_test : public registry_test {
protected:
    static constexpr int canvas_w = 1000;
    static constexpr int canvas_h = 800;

    void SetUp() override {
        registry_test::SetUp();
        kvn_shell::set_canvas_size(canvas_w, canvas_h);
        host_installed.emplace(host);
        shift_installed.emplace(shift_key);
        owner = std::make_unique<listening_owner>();
    }
    void TearDown() override {
        kvn_app_context::current().pivot_selection().clear();
        pivots.clear();
        owner.reset();
        shift_installed.reset();
        host_installed.reset();
        kvn_shell::set_canvas_size(0, 0);
        registry_test::TearDown();
    }

    // A pivot at (x, y) whose unit box was drawn 100 pixels wide and high
    // with its lower left corner at (left, bottom): 0.01 units a pixel.
    placed_pivot& make(float x, float y, bool standalone = false, float left = 0.0f, float bottom = 0.0f) {
        pivots.push_back(std::make_unique<placed_pivot>(standalone));
        placed_pivot& p = *pivots.back();
        p.set_position_xy(x, y);
        p.place(kvn_rect(left, bottom, left + 100.0f, bottom + 100.0f));
        p.set_target(owner->self(), static_cast<std::int32_t>(pivots.size()));
        return p;
    }

    static void send(kvn_pivot& p, int kind, int x, int y) {
        t_widget_mouse_event event;
        event.kind = kind;
        event.x = x;
        event.y = y;
        event.button = kind == kvn_mouse_kind::drag || kind == kvn_mouse_kind::hover ? -1 : 0;
        p.handle_mouseevent(event);
    }

    // Notifications of the kind the owner heard from the pivot made n-th
    // (1 = the first).
    int heard(std::int32_t index, float kind) const {
        int n = 0;
        for (const auto& h : owner->heard) n += (h.id == static_cast<float>(index) && h.kind == kind) ? 1 : 0;
        return n;
    }

    temp_home home;
    // The store that the keystone code built on this fixture reads is also
    // in the context's slot, where undoable widgets read the undo limit.
    kvn_test::scratch_config cfg;
    kvn_scoped_install<kvn_config> cfg_installed{*cfg};
    // Each test records into a history of its own.
    kvn_undo_history history;
    kvn_scoped_install<kvn_undo_history> history_installed{history};
    pivot_ctrl_host host;
    kvn_fake_shift_key shift_key;
    bool& shift = shift_key.down;
    std::optional<kvn_scoped_install<kvn_main_layout_host>> host_installed;
    std::optional<kvn_scoped_install<kvn_shift_key_reader>> shift_installed;
    std::unique_ptr<listening_owner> owner;
    std::vector<std::unique_ptr<placed_pivot>> pivots;
};

}  // namespace kvn_test
