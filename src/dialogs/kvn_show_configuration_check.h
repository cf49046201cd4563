// kvn_compare_show_configuration: the comparison step after a show was
// loaded. Nothing happens when the store holds no show configuration. Else
// the settings of the property database are compared between the running
// configuration and the show's; when some differ, the mismatch is logged
// (C003), the user chooses per setting through the mismatch dialog and the
// choices are written to the store. True when a chosen setting needs a
// restart.
//
// GUI thread only.
#pragma once

class kvn_config;
class kvn_modal_dialogs;
class wxWindow;

bool kvn_compare_show_configuration(kvn_config& config, kvn_modal_dialogs& dialogs, wxWindow* parent);
