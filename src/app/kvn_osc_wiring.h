// The OSC object in the application: its engine slot (made after the Wii
// receiver, deleted first of all engine objects), its per-frame pump right
// after the output windows have swapped, and the OSC hooks the shell can
// serve (render size, remote show loads).
//
// GUI thread only.
#pragma once

// Fills the OSC engine slot and installs the shell's OSC pump and the OSC
// hooks (those not set already).
void kvn_install_osc_wiring();
