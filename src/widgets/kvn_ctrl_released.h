// Whether the Control key was up at the main canvas's last key event: the
// key handlers write it (a character event sets it), linked value widgets
// read it to tell a plain change from one made with Control held. True at
// start.
//
// Threads: GUI thread only.
#pragma once

bool kvn_ctrl_released();
void kvn_set_ctrl_released(bool released);
