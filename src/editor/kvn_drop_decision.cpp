/*
 * Classifies a file drop by file count and extension and flips the drop point's y.
 */
#include "editor/kvn_drop_decision.h"

#include <filesystem>

bool kvn_is_show_file_name(const wxString& name) {
    return std::filesystem::path(name.utf8_string()).extension() == ".kvn";
}

kvn_drop_decision kvn_decide_drop(const wxArrayString& files, wxPoint drop_point, int canvas_height) {
    const bool one_show = files.size() == 1 && kvn_is_show_file_name(files[0]);
    // On a canvas 1080 high, a drop at y 100 becomes y 980.
    return {one_show ? kvn_drop_kind::load_show : kvn_drop_kind::add_media, files,
            wxPoint(drop_point.x, canvas_height - drop_point.y)};
}
