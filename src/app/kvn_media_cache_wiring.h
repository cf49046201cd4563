// The global media cache in the application: its engine slot (made after
// the overlay text renderer, deleted after the skin atlas) and the cache's
// hooks into the editor, the tracks and the render size. Its per-frame work
// and the files dropped on the main window come from the composition
// (kvn_composition).
//
// GUI thread only.
#pragma once

// Fills the media cache's engine slot and installs the cache hooks.
void kvn_install_media_cache_wiring();
