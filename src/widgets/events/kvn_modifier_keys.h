// The Control, Shift and Alt keys as the controls read them. Control comes
// from the main layout host (false while there is none); Shift and Alt from
// the application context's key readers, or the toolkit's key state while
// it holds none (kvn_app_context.h).
//
// GUI thread only.
#pragma once

bool kvn_is_ctrl_down();
bool kvn_is_shift_down();
bool kvn_is_alt_down();
