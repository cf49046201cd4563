// Shared pieces of the keystone editor tests: the pivot test set-up (widget
// registry, undo history, throw-away home, pivot selection) with an editor
// made on fake services, and element kinds that report a chosen kind label
// (the kinds not built yet) and may refuse to be duplicated.
#pragma once
#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

#include "keystone/kvn_keystone2.h"
#include "support/kvn_fake_keystone2_services.h"
#include "widgets/kvn_pivots_fixture.h"

namespace kvn_test {

// An element of any type code whose kind label is given.
class labelled_keystone_element : public kvn_keystone2element {
public:
    labelled_keystone_element(kvn_keystone_editor_link& editor, std::int32_t element_type, wxString label)
        : kvn_keystone2element(editor, {-0.5f, -0.5f, 0.5f, 0.5f}, {0.0f, 0.0f, 1.0f, 1.0f}, 2, 4, element_type),
          label_(std::move(label)) {}

    wxString get_type_label() const override { return label_; }
    kvn_wptr<kvn_keystone2element> duplicate() override {
        if (refuse_duplicate) throw std::runtime_error("M010: Cannot duplicate keystone2 element");
        return kvn_keystone2element::duplicate();
    }

    bool refuse_duplicate = false;

private:
    wxString label_;
};

class keystone2_widget_test : public pivot_test {
protected:
    void SetUp() override {
        pivot_test::SetUp();
        editor_ref = kvn_wptr<kvn_keystone2>(new kvn_keystone2(services));
    }
    void TearDown() override {
        editor_ref.destroy_target();
        pivot_test::TearDown();
    }

    kvn_keystone2& editor() { return *editor_ref.get(); }

    // A new element of the kind appended to the list, named name.
    labelled_keystone_element& add(std::int32_t element_type, const wxString& label, const wxString& name) {
        auto& made = editor().make_element<labelled_keystone_element>(editor(), element_type, label);
        made.keystone_element_name = name;
        editor().append_element(kvn_wptr<kvn_keystone2element>(&made));
        return made;
    }
    labelled_keystone_element& add_warp(const wxString& name) {
        return add(kvn_keystone2element::type_plain, "Element", name);
    }

    fake_keystone2_services services;
    kvn_wptr<kvn_keystone2> editor_ref;
};

}  // namespace kvn_test
