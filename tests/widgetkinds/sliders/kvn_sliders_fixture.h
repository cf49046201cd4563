// Pieces of the slider tests: a fresh widget registry and throw-away home
// per test, a main layout host whose Control key a test holds down, owners
// that record notifications, and sliders whose screen rectangle a test
// places as a draw would.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "support/kvn_scoped_install.h"
#include "support/kvn_test_env.h"
#include "widgetkinds/sliders/kvn_slider.h"
#include "widgetkinds/sliders/kvn_widget_transformset_member.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_main_layout_host.h"
#include "widgets/kvn_status_host_fake.h"
#include "widgets/kvn_widget_test_support.h"

namespace kvn_test {

class placed_slider : public kvn_slider {
public:
    void place(const kvn_rect& rect) { screen_rect = rect; }
};

// The status-field host of the widget tests with a Control key.
struct ctrl_host : status_host {
    bool is_ctrl_down() override { return ctrl; }
    bool ctrl = false;
};

class slider_test : public registry_test {
protected:
    void SetUp() override {
        registry_test::SetUp();
        host_installed.emplace(host);
        kvn_app_context::current().transform_linking().set_linking(1);
        owner = std::make_unique<listening_owner>();
    }
    void TearDown() override {
        kvn_app_context::current().transform_linking().set_linking(1);
        host_installed.reset();
        sliders.clear();
        owner.reset();
        registry_test::TearDown();
    }
    // A slider at value v that tells the owner under index.
    placed_slider& make(float v, std::int32_t index = 0) {
        sliders.push_back(std::make_unique<placed_slider>());
        placed_slider& s = *sliders.back();
        s.setValue(v);
        s.set_target(owner->self(), index);
        return s;
    }
    // Notifications of the kind the owner heard under index.
    int heard(std::int32_t index, float kind) const {
        int n = 0;
        for (const auto& h : owner->heard) n += (h.id == static_cast<float>(index) && h.kind == kind) ? 1 : 0;
        return n;
    }
    temp_home home;
    ctrl_host host;
    std::optional<kvn_scoped_install<kvn_main_layout_host>> host_installed;
    std::unique_ptr<listening_owner> owner;
    std::vector<std::unique_ptr<placed_slider>> sliders;
};

}  // namespace kvn_test
