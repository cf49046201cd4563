// kvn_run_window_setup_wizard: the "Tessaro Window Setup Wizard": window
// count, the operator's monitor size, the window size and "Repeat
// content". Finished, it lays the windows out (kvn_window_setup_layout.h)
// and writes the set-up into the caller's grid and render size spins
// (doc2grid); cancelled, it changes nothing there. The monitor size is
// stored when its page is left forward, even if the wizard is cancelled
// later.
//
// GUI thread only; modal through the dialogs handed in.
#pragma once

class kvn_config;
class kvn_modal_dialogs;
class wxGrid;
class wxSpinCtrl;

// True when the wizard was finished.
bool kvn_run_window_setup_wizard(kvn_config& config, kvn_modal_dialogs& dialogs, wxGrid& grid, wxSpinCtrl& render_width,
                                 wxSpinCtrl& render_height);
