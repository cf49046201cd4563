// kvn_preloadclip_panel_state: what the Preload panel's drawing of every
// preload shares, kept by the preload places (kvn_preloadscanvas) for their
// life: the divider offsets of the settings window, and the Copy/Move/Swap
// choice of the drop pop-up with its Update Playlist flag.
//
// GUI thread only.
#pragma once
#include "imgui/docking/kvn_imgui_divider_state.h"

// What the drop pop-up does with the dropped preload.
enum class kvn_preload_drop_action { copy, move, swap };

struct kvn_preloadclip_panel_state {
    kvn_imgui_divider_state top;
    kvn_imgui_divider_state top_left;
    kvn_imgui_divider_state video_preview;
    kvn_imgui_divider_state bottom_left;
    kvn_preload_drop_action drop_choice = kvn_preload_drop_action::copy;
    bool drop_updates_playlist = true;
};
