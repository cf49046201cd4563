// The layer's panel: the output frame view with the picture and its
// handles, the controls, the delete button and the chain toggle.
#include "clips/kvn_layer.h"

kvn_layer::preview_quad kvn_layer::get_preview_quad() {
    return {0, 0, 1, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 0, 0, 0};
}

bool kvn_layer::draw_panel(bool for_preload) {
    (void)for_preload;
    return false;
}

bool kvn_layer::draw_pivot_handles(const wxString& label_prefix) {
    (void)label_prefix;
    return false;
}

bool kvn_layer::draw_delete_button(std::pair<double, double> size) {
    (void)size;
    return false;
}

bool kvn_layer::draw_chain_toggle(const wxString& label, std::pair<double, double> size) {
    (void)label;
    (void)size;
    return false;
}

void kvn_layer::apply_layout() {}

void kvn_layer::sync_pivots() {}
