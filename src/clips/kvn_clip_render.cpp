#include "clips/kvn_clip.h"

void kvn_clip::render_effects() {}
