/*
 * Passes rebuild requests on to the attached editor, dropping them while none is attached.
 */
#include "keystone/outputs/kvn_keystone_output_link.h"

#include "keystone/kvn_keystone2.h"

void kvn_keystone_output_link::rebuild_output_proxies() {
    if (editor_) editor_->rebuild_output_proxies();
}
