// Pieces of the curve tests: a fresh widget registry, undo history and home
// per test, an owner that records the curve's notifications, and a curve
// whose protected parts a test can reach.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/kvn_scoped_install.h"
#include "support/kvn_test_env.h"
#include "widgetkinds/animation/kvn_splinecontrol.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_widget_test_support.h"
#include "widgets/undo/kvn_undo_history.h"

namespace kvn_test {

// The override replaces a virtual function of the curve, so a test can make pivot creation fail
// partway through an operation; the accessor reads the protected samples_dirty flag without
// changing it.
class open_spline : public kvn_splinecontrol {
public:
    open_spline() = default;
    // While the base constructor runs, virtual calls resolve to the base class, so the countdown
    // cannot affect pivots made there. Set the countdown afterwards.
    explicit open_spline(const point_list& points) : kvn_splinecontrol(points) {}
    // After this many further pivots, create_pivot throws (negative: never).
    int pivots_until_failure = -1;
    // With the countdown at 2, two calls succeed and lower it to 0, and the third throws. It then
    // stays at 0, so later calls throw too until a test sets it again.
    kvn_wptr<kvn_pivot> create_pivot() override {
        if (pivots_until_failure == 0) throw std::runtime_error("V099: pivot refused");
        if (pivots_until_failure > 0) --pivots_until_failure;
        return kvn_splinecontrol::create_pivot();
    }
    bool samples_are_dirty() const { return samples_dirty; }
};

class spline_test : public registry_test {
protected:
    void SetUp() override {
        registry_test::SetUp();
        owner = std::make_unique<listening_owner>();
    }
    // The selection is cleared while the curve still holds its pivots, and the curve goes before
    // the owner it was given as its target.
    void TearDown() override {
        kvn_app_context::current().pivot_selection().clear();
        curve.reset();
        owner.reset();
        registry_test::TearDown();
    }
    // Replaces the previous curve, so a reference from an earlier call dangles afterwards. The
    // target is set last, with id 3, which comes back in the owner's recorded notifications.
    open_spline& make(const kvn_splinecontrol::point_list& points, int type = kvn_splinecontrol::linear,
                      int loop = kvn_splinecontrol::loop_hold) {
        curve = std::make_unique<open_spline>(points);
        curve->set_curve(points, loop, type);
        curve->set_target(owner->self(), 3);
        return *curve;
    }
    open_spline& make_default() {
        curve = std::make_unique<open_spline>();
        curve->set_target(owner->self(), 3);
        return *curve;
    }
    static std::vector<float> xs(const kvn_splinecontrol& c) {
        std::vector<float> out;
        for (const auto& p : c.get_pivots()) out.push_back(p->get_x());
        return out;
    }
    static void select(const kvn_splinecontrol& c, std::size_t index) {
        kvn_pivot::set_selected(c.get_pivots().at(index).target(), true);
    }

    temp_home home;
    kvn_undo_history history;
    // Declared after history, so it is destroyed first and the installation ends while the history
    // still exists.
    kvn_scoped_install<kvn_undo_history> history_installed{history};
    std::unique_ptr<listening_owner> owner;
    std::unique_ptr<open_spline> curve;
};

}  // namespace kvn_test
