// The Control and Shift keys as the pivots read them. Control comes from
// the main layout host (false while there is none); Shift from the
// toolkit's key state unless a test installed a reader of its own.
//
// GUI thread only.
#pragma once
#include <functional>

bool kvn_is_ctrl_down();
bool kvn_is_shift_down();

// Replaces the Shift reader; an empty function restores the toolkit's. For
// tests.
void kvn_set_shift_key_reader(std::function<bool()> reader);
