// The Control and Shift keys as the pivots read them. Control comes from
// the main layout host (false while there is none); Shift from the
// application context's Shift key reader, or the toolkit's key state while
// it holds none (kvn_app_context.h).
//
// GUI thread only.
#pragma once

bool kvn_is_ctrl_down();
bool kvn_is_shift_down();
