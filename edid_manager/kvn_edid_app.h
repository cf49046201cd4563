// The EDID manager program: one main frame over this system's display
// library and display-configuration functions (none here: the frame says
// so and the program ends), its data folder below the user's data home
// named after the program.
#pragma once
#include <memory>

#include <wx/app.h>
#include <wx/intl.h>

#include "foundation/desktop/kvn_toolkit_dialogs.h"
#include "platform/display/kvn_adl_null_library.h"
#include "platform/display/kvn_display_config_null_api.h"

class kvn_edid_app : public wxApp {
public:
    bool OnInit() override;

private:
    wxLocale locale_;
    kvn_adl_null_library adl_;
    kvn_display_config_null_api display_config_;
    kvn_toolkit_dialogs dialogs_;
};
