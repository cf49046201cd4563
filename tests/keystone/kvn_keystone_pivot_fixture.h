// Shared pieces of the keystone pivot tests: an element stand-in that owns
// the pivots (it records what they ask of it and the notifications it
// gets), and a fixture with a fresh widget registry, undo history and
// pivot registry per test.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "keystone/editor/kvn_keystone2_mouse_acceptance.h"
#include "keystone/elements/kvn_keystone2pivot.h"
#include "keystone/elements/kvn_keystone2pivot_owner.h"
#include "keystone/elements/kvn_keystone2pivot_registry.h"
#include "support/kvn_fake_alt_key.h"
#include "widgets/events/kvn_alt_key_reader.h"
#include "widgets/kvn_pivots_fixture.h"

namespace kvn_keystone_test {

// What the mapping element is to its pivots: the notification target and
// the owner, in an edit mode the test sets, at an element position the
// test sets.
class fake_pivot_owner final : public kvn_test::listening_owner, public kvn_keystone2pivot_owner {
public:
    void mark_mesh_dirty() override { ++mesh_dirty_marks; }
    std::int32_t get_edit_mode() const override { return edit_mode; }
    std::pair<double, double> get_element_position() const override { return element_position; }
    bool accepts_mouse_event(const t_widget_mouse_event& event) const override {
        return keystone_accepts_mouse_kind(edit_mode, event.kind, allows_drag);
    }
    void draw_context_popups() override { ++popup_draws; }
    std::uint32_t get_owner_widget_id() const override { return get_id(); }
    void forward_mouse_to_editor(const wxMouseEvent& event) override { editor_mouse.push_back(event.GetX()); }
    void forward_key_to_editor(const kvn_wxkeyevent& event) override { editor_keys.push_back(event.GetKeyCode()); }

    int heard_kind(float kind) const {
        int n = 0;
        for (const auto& h : heard) n += h.kind == kind ? 1 : 0;
        return n;
    }

    std::int32_t edit_mode = 2;
    bool allows_drag = true;
    std::pair<double, double> element_position{0.0, 0.0};
    int mesh_dirty_marks = 0;
    int popup_draws = 0;
    std::vector<int> editor_mouse;  // x of each forwarded mouse event
    std::vector<int> editor_keys;   // key code of each forwarded key event
};

class pivot_test : public kvn_test::pivot_test {
protected:
    void SetUp() override {
        kvn_test::pivot_test::SetUp();
        element = std::make_unique<fake_pivot_owner>();
        alt_installed.emplace(alt);
    }
    void TearDown() override {
        alt_installed.reset();
        pivots.empty();
        element.reset();
        kvn_test::pivot_test::TearDown();
    }

    // A grid pivot of the element, reporting to it under target index 5.
    kvn_keystone2pivot& grid_pivot(std::int32_t number = 1) {
        kvn_keystone2pivot& pivot = *pivots.create(element.get(), number).get();
        pivot.set_target(element->self(), target_index);
        return pivot;
    }

    static constexpr std::int32_t target_index = 5;
    kvn_keystone2pivot_registry pivots;
    std::unique_ptr<fake_pivot_owner> element;
    kvn_fake_alt_key alt;
    std::optional<kvn_scoped_install<kvn_alt_key_reader>> alt_installed;
};

}  // namespace kvn_keystone_test
