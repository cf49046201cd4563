#include "clips/kvn_effect_renderer.h"

namespace {
kvn_effect_renderer* installed_effect_renderer = nullptr;
}  // namespace

void set_effect_renderer(kvn_effect_renderer* renderer) { installed_effect_renderer = renderer; }

kvn_effect_renderer* get_effect_renderer() { return installed_effect_renderer; }
