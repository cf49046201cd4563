// kvn_domeprojection_wizard: the dome correction import, "DomePro Auto
// Projection Correction Wizard": the calibration folder, then the projector
// layout; on Finish each map kind is composed and stored in
// kvn_domeprojection_maps::output_folder() (a kind that fails says so in a
// message box naming it and keeps its previous composite). Cancelling
// writes nothing. The composites take effect at the next start of the
// program (the warp loads them once).
//
// GUI thread; modal.
#pragma once
#include <filesystem>

#include <wx/string.h>

class kvn_domeprojection_layout;
class kvn_config;
class kvn_modal_dialogs;
class wxWindow;

class kvn_domeprojection_wizard {
public:
    // Runs the wizard; always true. max_side: the largest composite side
    // (the GL limit of rectangle textures).
    static bool run_domeprojection_wizard(kvn_modal_dialogs& dialogs, kvn_config& config, long long max_side);
    // Composes and stores the three kinds from folder; returns how many
    // were stored.
    static int compose(const std::filesystem::path& folder, const kvn_domeprojection_layout& layout, int columns,
                       int rows, int tile_width, int tile_height, long long max_side, kvn_modal_dialogs& dialogs,
                       wxWindow* parent);
};
