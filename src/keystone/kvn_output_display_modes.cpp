/*
 * Holds one program-wide pointer to the output targets; it is null until the setter has run.
 */
#include "keystone/kvn_output_display_modes.h"

namespace {
kvn_output_display_targets* installed_targets = nullptr;
}  // namespace

kvn_output_display_targets* output_display_targets() { return installed_targets; }

void set_output_display_targets(kvn_output_display_targets* targets) { installed_targets = targets; }
