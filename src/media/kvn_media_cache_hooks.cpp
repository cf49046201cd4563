/*
 * Gives callers one shared hooks object, whose render_size starts empty.
 */
#include "media/kvn_media_cache_hooks.h"

kvn_media_cache_hooks& media_cache_hooks() {
    static kvn_media_cache_hooks hooks;
    return hooks;
}
