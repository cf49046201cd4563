#include "keystone/kvn_keystone2.h"

void kvn_keystone2::rebuild_output_proxies() {
    // No output proxy elements exist yet: nothing to bring in line.
}
