// The OSC object in the application: its engine slot (made after the Wii
// receiver, deleted first of all engine objects) and the OSC hooks the
// shell can serve (render size, remote show loads). The composition pumps
// it every frame (kvn_composition::process_osc).
//
// GUI thread only.
#pragma once

// Fills the OSC engine slot and installs the OSC hooks (those not set
// already).
void kvn_install_osc_wiring();
