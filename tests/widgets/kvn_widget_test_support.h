// Shared pieces of the widget framework tests: a widget of any kind that
// counts what the registry does to it, and a fixture that owns the
// process-wide widget registry for the length of one test.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/system/kvn_shell_state.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_widget.h"

namespace kvn_test {

class probe_widget : public kvn_widget {
public:
    explicit probe_widget(int kind = kvn_widget_kind::panel) : kind_(kind) {}

    int get_type_id() const override { return kind_; }

    void update() override {
        ++updates;
        if (on_update) on_update(*this);
        if (throw_in_update) throw std::runtime_error("update failed");
        kvn_widget::update();
    }
    void draw() override {
        ++draws;
        if (on_draw) on_draw(*this);
    }
    void handle_mouseevent(const t_widget_mouse_event& event) override {
        events.push_back(event.kind);
        if (throw_in_mouse) throw std::runtime_error("mouse failed");
    }

    // Values set through setValue, in order.
    void setValue(float v) override {
        kvn_widget::setValue(v);
        set_values.push_back(get_value());
    }

    using kvn_widget::value_fade;

    int updates = 0;
    int draws = 0;
    bool throw_in_update = false;
    bool throw_in_mouse = false;
    std::vector<int> events;
    std::vector<float> set_values;
    std::function<void(probe_widget&)> on_draw;
    std::function<void(probe_widget&)> on_update;

private:
    int kind_;
};

// A widget that records the notifications it gets as a target.
struct listening_owner : probe_widget {
    void receive_notification(const t_widget_notification& n) override { heard.push_back(n); }
    std::vector<float> kinds() const {
        std::vector<float> out;
        for (const auto& n : heard) out.push_back(n.kind);
        return out;
    }
    std::vector<t_widget_notification> heard;
};

// A fresh registry per test; widgets made in the test must be gone, or are
// left to outlive it, when the test ends.
class registry_test : public ::testing::Test {
protected:
    void SetUp() override {
        kvn_shell::set_engine_time(0.0);
        registry = std::make_unique<kvn_widgetregistry>();
    }
    void TearDown() override { registry.reset(); }

    std::unique_ptr<kvn_widgetregistry> registry;
};

inline std::string runtime_error_text(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(no exception)";
}

}  // namespace kvn_test
