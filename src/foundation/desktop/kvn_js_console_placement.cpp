/*
 * Keeps a replaceable placement function in a function-local static and forwards screen points to
 * it.
 */
#include "foundation/desktop/kvn_js_console_placement.h"

#include <utility>

#include <wx/gdicmn.h>

namespace {
js_console_placement& installed_placement() {
    static js_console_placement placement;
    return placement;
}
}  // namespace

void set_js_console_placement(js_console_placement placement) { installed_placement() = std::move(placement); }

void show_js_console_at(const wxPoint& screen_point) {
    // An empty std::function tests false; calling it would throw std::bad_function_call.
    if (const js_console_placement& placement = installed_placement()) placement(screen_point);
}
