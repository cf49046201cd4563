/*
 * Holds the registered cache as an unowned pointer; registering again replaces it.
 */
#include "widgets/kvn_globalmediacache.h"

namespace {
kvn_globalmediacache* registered_media_cache = nullptr;
}

void set_global_media_cache(kvn_globalmediacache* cache) { registered_media_cache = cache; }

kvn_globalmediacache* global_media_cache() { return registered_media_cache; }
