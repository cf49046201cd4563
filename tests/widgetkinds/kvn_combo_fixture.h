// Pieces of the combo box tests: a fresh widget registry and main frame per
// test, a throw-away home for the settings, an owner that records the
// notifications, and a combo over a shared list of entries.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <wx/arrstr.h>

#include "support/kvn_test_env.h"
#include "widgetkinds/kvn_combo.h"
#include "widgets/kvn_main_frame_scope.h"
#include "widgets/kvn_widget_test_support.h"

namespace kvn_test {

class combo_test : public with_main_frame<registry_test> {
protected:
    void SetUp() override {
        with_main_frame<registry_test>::SetUp();
        if (HasFatalFailure()) return;
        owner = std::make_unique<listening_owner>();
        combo = std::make_unique<kvn_combo>();
        combo->set_target(owner->self(), 7);
    }
    void TearDown() override {
        combo.reset();
        owner.reset();
        with_main_frame<registry_test>::TearDown();
    }

    // Entries "e0", "e1", ... shared with the combo, then the rows.
    void fill(int entries, int rows) {
        list = std::make_shared<wxArrayString>();
        for (int i = 0; i < entries; ++i) list->Add(wxString::Format("e%d", i));
        combo->set_choices(list);
        combo->set_visible_rows(rows);
    }
    void fill_with(const std::vector<const char*>& texts, int rows) {
        list = std::make_shared<wxArrayString>();
        for (const char* text : texts) list->Add(wxString::FromUTF8(text));
        combo->set_choices(list);
        combo->set_visible_rows(rows);
    }
    std::vector<float> kinds() const { return owner->kinds(); }

    temp_home home;
    std::shared_ptr<wxArrayString> list;
    std::unique_ptr<listening_owner> owner;
    std::unique_ptr<kvn_combo> combo;
};

}  // namespace kvn_test
