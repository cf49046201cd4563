// The placeholder drawn over an ImGui window: records the window's screen
// rectangle for the widget hit test and draws no pixel. The main canvas
// gives ImGui the mouse only while the topmost widget under it is one.
#pragma once
#include "widgets/kvn_widget.h"

class kvn_widget_imgui_dummy : public kvn_widget {
public:
    static constexpr int kind = 59;

    kvn_widget_imgui_dummy();
    ~kvn_widget_imgui_dummy() override;

    int get_type_id() const override;
};
