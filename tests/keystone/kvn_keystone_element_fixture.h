// Shared pieces of the keystone element tests: the pivot test set-up (a
// widget registry, undo history, throw-away home and pivot selection per
// test) with a fake keystone editor that makes the elements and empties
// its registries before the widget registry goes.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "keystone/elements/kvn_keystone2element.h"
#include "keystone/elements/kvn_keystone2pivot.h"
#include "support/kvn_fake_keystone_editor.h"
#include "widgets/kvn_pivots_fixture.h"

namespace kvn_test {

class keystone_element_test : public pivot_test {
protected:
    void SetUp() override {
        pivot_test::SetUp();
        editor = std::make_unique<fake_keystone_editor>();
    }
    void TearDown() override {
        editor.reset();
        pivot_test::TearDown();
    }

    // A plain warp element over output (-0.5, -0.5)-(0.5, 0.5) and texture
    // (0, 0)-(1, 1).
    kvn_keystone2element& make_element(int pivots_per_side = 2, int precision = 10) {
        return editor->make_element({-0.5f, -0.5f, 0.5f, 0.5f}, {0.0f, 0.0f, 1.0f, 1.0f}, pivots_per_side, precision,
                                    kvn_keystone2element::type_plain);
    }

    static kvn_keystone2pivot& pivot_at(const kvn_keystone2element& element, std::size_t index) {
        return *element.pivots.at(index).get();
    }
    static std::pair<double, double> position_of(const kvn_keystone2pivot& pivot) {
        return {pivot.get_x(), pivot.get_y()};
    }

    std::unique_ptr<fake_keystone_editor> editor;
};

}  // namespace kvn_test
