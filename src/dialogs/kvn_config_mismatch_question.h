// kvn_ask_config_mismatch: asks the user, per differing setting, whether
// the running value ("Current") or the show's ("Project") is kept. It
// builds the mismatch dialog (kvn_dialog_config_mismatch.h) with one row per
// setting, shows it through the modal dialogs and sets take_project of each
// row from its radio buttons; OK and the close box alike take the choice.
//
// GUI thread only.
#pragma once

class kvn_modal_dialogs;
class kvn_property_comparison;
class wxWindow;

void kvn_ask_config_mismatch(kvn_modal_dialogs& dialogs, wxWindow* parent, kvn_property_comparison& comparison);
