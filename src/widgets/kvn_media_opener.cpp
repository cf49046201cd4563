/*
 * Keeps one unowned pointer to the media cache; a later registration replaces the former one.
 */
#include "widgets/kvn_media_opener.h"

namespace {
kvn_media_opener* registered_media_opener = nullptr;
}

void set_media_opener(kvn_media_opener* cache) { registered_media_opener = cache; }

kvn_media_opener* media_opener() { return registered_media_opener; }
