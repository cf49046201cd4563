// The keystone editor in a test: the element test set-up (widget registry,
// undo history, home) with fake editor services and one editor, made before
// and gone after each test.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "keystone/kvn_keystone2.h"
#include "keystone/kvn_keystone_element_fixture.h"
#include "support/kvn_fake_keystone2_services.h"
#include "support/kvn_test_env.h"

namespace kvn_test {

class keystone2_editor_test : public keystone_element_test {
protected:
    void SetUp() override {
        keystone_element_test::SetUp();
        // The file loads show a busy cursor: the toolkit must be up.
        if (!require_gui()) GTEST_SKIP() << "no display";
        keystone = std::make_unique<kvn_keystone2>(services);
    }
    void TearDown() override {
        keystone.reset();
        keystone_element_test::TearDown();
    }

    std::vector<std::string> element_names() const {
        std::vector<std::string> names;
        for (const kvn_wptr<kvn_keystone2element>& element : keystone->elements())
            names.push_back(element.target() ? element.target()->keystone_element_name.utf8_string() : "(gone)");
        return names;
    }

    fake_keystone2_services services;
    std::unique_ptr<kvn_keystone2> keystone;
};

}  // namespace kvn_test
