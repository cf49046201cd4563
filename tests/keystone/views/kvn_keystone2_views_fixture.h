// The keystone editor drawn under Xvfb: a 600 x 620 GL window registered as
// the main canvas, the editor (30 x 31 units) scaled to fill it (20 pixels
// a unit), fake editor services with a 1920 x 1080 render size, a held
// configuration store in a throw-away home, a Ctrl key and an Alt key the
// test holds down, and ImGui frames the test runs around the editor's draw.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>

#include "foundation/config/kvn_config.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "keystone/elements/kvn_keystone2pivot.h"
#include "keystone/kvn_keystone2.h"
#include "keystone/views/kvn_keystone2_views.h"
#include "support/kvn_fake_alt_key.h"
#include "support/kvn_fake_keystone2_services.h"
#include "support/kvn_scoped_install.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"
#include "widgetkinds/kvn_draggeablearea_navigatable.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_dispatch_test_support.h"
#include "widgets/kvn_imgui_test_frame.h"
#include "widgets/kvn_status_host_fake.h"
#include "widgets/kvn_widget_drawing_fixture.h"
#include "widgets/undo/kvn_undo_history.h"

namespace kvn_test {

inline constexpr int keystone_views_width = 600;
inline constexpr int keystone_views_height = 620;
// Pixels per editor unit once the editor fills the canvas.
inline constexpr float keystone_views_unit_pixels = 20.0f;

struct keystone_views_ctrl_host : status_host {
    bool is_ctrl_down() override { return ctrl; }
    bool ctrl = false;
};

class keystone_views_test : public widget_drawing_test<keystone_views_width, keystone_views_height> {
protected:
    void SetUp() override {
        widget_drawing_test::SetUp();
        if (HasFatalFailure()) return;
        config.emplace();
        services.store = &**config;
        host_installed.emplace(host);
        alt_installed.emplace(alt);
        services.size = {1920, 1080};
    }
    void TearDown() override {
        kvn_app_context::current().pivot_selection().clear();
        editor.reset();
        alt_installed.reset();
        host_installed.reset();
        config.reset();
        kvn_draggeablearea_navigatable::set_dialog_width_fraction(
            kvn_draggeablearea_navigatable::default_dialog_width_fraction);
        widget_drawing_test::TearDown();
    }

    // The editor, with a UV view of that height (tall enough to be drawn).
    kvn_keystone2& make_editor(float uv_height = 8.0f) {
        editor = std::make_unique<kvn_keystone2>(services);
        editor->views().place_views(uv_height);
        return *editor;
    }

    // One frame with the pointer at (x, y) canvas pixels, y up, and the left
    // button as given: the editor drawn at the layout's scale.
    void frame(int x, int y, bool left_down = false) {
        point_at(x, y);
        imgui.frame(static_cast<float>(x), static_cast<float>(keystone_views_height - y), left_down, [&] {
            prepare_frame();
            reset_screen_rects();
            const float scale = 17.0f / 30.0f;
            push_matrix();
            scale_matrix(scale, scale, 1.0f);
            editor->draw();
            pop_matrix();
        });
        point_at(x, y);
    }

    // Where a point of the unit square shows in a view, in canvas pixels.
    std::pair<int, int> unit_to_pixels(const kvn_draggeablearea_navigatable& view, float u, float v) const {
        const kvn_mat4 m = editor->views().compute_view_matrix(view);
        const float x = m[0] * u + m[4] * v + m[12];
        const float y = m[1] * u + m[5] * v + m[13];
        return {static_cast<int>(x * keystone_views_unit_pixels), static_cast<int>(y * keystone_views_unit_pixels)};
    }

    kvn_undo_history history;
    kvn_scoped_install<kvn_undo_history> history_installed{history};
    temp_home home;
    std::optional<kvn_test::scratch_config> config;
    keystone_views_ctrl_host host;
    std::optional<kvn_scoped_install<kvn_main_layout_host>> host_installed;
    kvn_fake_alt_key alt;
    std::optional<kvn_scoped_install<kvn_alt_key_reader>> alt_installed;
    imgui_test_context imgui{static_cast<float>(keystone_views_width), static_cast<float>(keystone_views_height)};
    fake_keystone2_services services;
    std::unique_ptr<kvn_keystone2> editor;
};

}  // namespace kvn_test
