// The global media cache in the application: its engine slot (made after
// the overlay text renderer, deleted after the skin atlas), its per-frame
// work after the OSC pump, the files dropped on the main window, and the
// cache's hooks into the editor, the tracks and the render size.
//
// GUI thread only.
#pragma once

// Fills the media cache's engine slot and installs the cache hooks and the
// shell's media hooks (those not set already).
void kvn_install_media_cache_wiring();
