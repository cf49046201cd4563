#include "app/composition/kvn_outwin_composition.h"

#include "app/kvnApp.h"
#include "keystone/kvn_output_display_modes.h"
#include "platform/kvn_adl_library.h"

kvn_outwin_composition::kvn_outwin_composition(kvnApp& app)
    : app_(app),
      services_(app),
      adl_(kvn_adl_system_library(), kvn_adl_monitor_settings),
      windows_(services_, desktop_, adl_) {
    app_.attach_output_windows(&windows_);
    app_.attach_outputs(this);
    set_output_display_targets(&windows_);
}

kvn_outwin_composition::~kvn_outwin_composition() {
    set_output_display_targets(nullptr);
    app_.attach_outputs(nullptr);
    app_.attach_output_windows(nullptr);
}
