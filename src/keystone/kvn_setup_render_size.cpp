/*
 * Keeps the last size set in one file-local value, returned by copy.
 */
#include "keystone/kvn_setup_render_size.h"

namespace {
kvn_render_size_value render_size;
}  // namespace

kvn_render_size_value kvn_setup_render_size() { return render_size; }

void kvn_set_setup_render_size(double width, double height) { render_size = {width, height}; }
