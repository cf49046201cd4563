/*
 * Lends the output windows object to the application, and the display targets to the keystone
 * link, from the constructor's end until the destructor starts.
 */
#include "app/composition/kvn_outwin_composition.h"

#include "app/kvnApp.h"

kvn_outwin_composition::kvn_outwin_composition(kvnApp& app, const kvn_master_output_wiring& master_output,
                                               kvn_config& config, kvn_modal_dialogs& dialogs)
    : app_(app),
      services_(app, master_output, config, dialogs),
      adl_(adl_library_, kvn_adl_monitor_settings),
      windows_(services_, desktop_, adl_, keystone_),
      display_targets_(app, windows_) {
    app_.attach_output_windows(&windows_);
    app_.attach_outputs(this);
    keystone_.attach_display_targets(&display_targets_);
}

kvn_outwin_composition::~kvn_outwin_composition() {
    // Runs before the members are destroyed, so each pointer is withdrawn while its object still
    // exists.
    keystone_.attach_display_targets(nullptr);
    app_.attach_outputs(nullptr);
    app_.attach_output_windows(nullptr);
}
