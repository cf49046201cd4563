/*
 * Asks the application on each call, so a changed size shows at once.
 */
#include "app/kvn_app_render_size.h"

#include "app/kvnApp.h"

std::pair<int, int> kvn_app_render_size::render_size() {
    if (!app_) return {0, 0};
    const wxSize size = app_->get_render_size();
    return {size.x, size.y};
}
