// Shows the integer control's "Number Settings" dialog (kvn_dialog_intcontrol)
// through the modal dialogs of the application context, which tests answer
// in place of a user; nothing when the user cancelled.
//
// GUI thread only.
#pragma once
#include <optional>

#include "widgetkinds/sliders/kvn_intcontrol_settings.h"

std::optional<kvn_intcontrol_settings_answer> kvn_show_intcontrol_settings(const kvn_intcontrol_settings& settings);
