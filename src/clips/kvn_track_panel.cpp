// The track's cell in the Tracks panel.
#include "clips/kvn_track.h"

bool kvn_track::draw_imgui(const wxString& label, std::pair<double, double> size) {
    (void)label;
    (void)size;
    return false;
}
