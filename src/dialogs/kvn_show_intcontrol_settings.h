// Shows the integer control's "Number Settings" dialog (kvn_dialog_intcontrol)
// through the modal-dialog seam. Installed for the integer controls with
// set_intcontrol_settings_dialog at start-up.
//
// GUI thread only.
#pragma once
#include <optional>

#include "widgetkinds/kvn_intcontrol_settings.h"

std::optional<kvn_intcontrol_settings_answer> kvn_show_intcontrol_settings(const kvn_intcontrol_settings& settings);
