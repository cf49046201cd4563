// A main layout host for widget tests that only has a status field: it
// records every text shown there. The field is empty until a test sets it.
#pragma once
#include <vector>

#include <wx/string.h>

#include "widgets/kvn_main_layout_host.h"
#include "widgets/kvn_widget.h"

namespace kvn_test {

struct status_host : kvn_main_layout_host {
    float& splitter_position() override { return split; }
    void draw_middle_splitter(const kvn_rect&, float&) override {}
    bool right_panels_empty() override { return false; }
    void add_right_panel(kvn_right_panel, int, float, bool) override {}
    void draw_right_panels(const kvn_rect&) override {}
    kvn_wptr<kvn_widget> status_field() override { return field; }
    kvn_wptr<kvn_widget> editor() override { return {}; }
    void set_status_text(const wxString& text) override { texts.push_back(text); }
    bool is_ctrl_down() override { return false; }

    float split = 0.5f;
    kvn_wptr<kvn_widget> field;
    std::vector<wxString> texts;
};

}  // namespace kvn_test
