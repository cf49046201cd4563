// kvn_trigger_panel_state: what the Clip Trigger settings panel keeps from
// one frame to the next, shared by every trigger cell of a playlist: the
// subtitle editor asked for by a cell turned into a subtitle, the play and
// pause button's autopause (read from the settings on first use) and the
// drag of the transport's position slider.
//
// Owned by the playlist. GUI thread only.
#pragma once
#include <optional>

struct kvn_trigger_panel_state {
    // What a drag on the position slider moves.
    enum class drag_target { none = 0, position = 1, rehearsal_in = 2, rehearsal_out = 3 };

    // The next trigger panel drawn opens the subtitle editor.
    bool subtitle_popup_requested = false;
    // Seeking pauses the playlist; empty until first read from the settings.
    std::optional<bool> autopause;
    bool drag_active = false;
    drag_target target = drag_target::none;
};
