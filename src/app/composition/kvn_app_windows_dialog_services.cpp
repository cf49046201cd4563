/*
 * Gathers what the window settings dialog shows and carries out its two actions, placing the first
 * output window and running the dome-projection wizard. The track manager and the outputs are
 * looked up when asked for, as either may be absent.
 */
#include "app/composition/kvn_app_windows_dialog_services.h"

#include "app/composition/kvn_composition.h"
#include "app/composition/kvn_keystone_wiring.h"
#include "app/composition/kvn_outwin_composition.h"
#include "clips/tracks/kvn_trackmanager.h"
#include "keystone/domeprojection/kvn_domeprojection_wizard.h"
#include "keystone/elements/kvn_bitmask.h"
#include "outwin/kvn_outputwindow.h"

std::vector<kvn_monitor_info> kvn_app_windows_dialog_services::monitors() { return enumerate_monitors(); }

// The names keep the track manager's order. Each is copied into a std::string as UTF-8, because
// the buffer from utf8_str() is temporary.
std::vector<std::string> kvn_app_windows_dialog_services::layer_mode_names() {
    std::vector<std::string> names;
    if (kvn_trackmanager* manager = composition_.track_manager()) {
        for (const wxString& name : manager->get_layer_mode_names()) names.emplace_back(name.utf8_str());
    }
    return names;
}

// The position applies to the window's outer corner and the size to its client area. With
// 1920x1080 at (100, 50), the frame starts at (100, 50) and the picture area is 1920x1080, with
// any borders added around it. False means there was no output window to place.
bool kvn_app_windows_dialog_services::apply_output_geometry(const wxRect& geometry) {
    kvn_outwin_composition* outputs = keystone_.outputs();
    if (!outputs || outputs->windows().list().empty()) return false;
    kvn_outputwindow* first = outputs->windows().list().front();
    first->Move(geometry.GetPosition());
    first->SetClientSize(geometry.GetSize());
    return true;
}

bool kvn_app_windows_dialog_services::run_domeprojection_wizard(wxWindow*) {
    // The composites may be as large as the rectangle textures allow.
    return kvn_domeprojection_wizard::run_domeprojection_wizard(dialogs_, config_, kvn_bitmask::max_side());
}
