// Sends a widget's target a notification with a value of the sender's
// choosing (kvn_button's own notifications always carry the button's
// value): (target index, value, 0, kind). Nothing is sent without a target.
//
// GUI thread only.
#pragma once
#include <cstdint>

#include "widgets/kvn_widget.h"

void notify_widget_target(const kvn_wptr<kvn_widget>& target, std::int32_t target_index, float value, float kind);
