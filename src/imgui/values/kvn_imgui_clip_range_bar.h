// The clip range bar: the play position with the optional key in and key
// out of a clip on one horizontal bar. The position has a round knob on a
// track; key in and key out are markers above it, each with a strip from
// the bar's end. Every value is a fraction 0..1 of the media, belongs to a
// widget whose route handle the bar draws, and is edited in place.
//
// Dragging key in past key out pushes key out along (and key out below key
// in pulls key in along); with Ctrl held, a key released closer than 0.08 to
// the position snaps to it; with Shift held nothing counts as a change. The
// position is not kept between the keys.
//
// Throws std::runtime_error "Null pointer" when a value's widget is gone.
// GUI thread only, inside an ImGui frame and window.
#pragma once
#include <imgui.h>

#include "foundation/refs/kvn_wptr.h"
#include "widgets/kvn_widget.h"

// key_in, key_out: null when the clip has none (their widgets are then not
// used). Returns true when a value changed in this frame.
bool kvn_imgui_clip_range_bar(const char* label, float* position, const kvn_wptr<kvn_widget>& position_widget,
                              bool playing, float* key_in, const kvn_wptr<kvn_widget>& key_in_widget, float* key_out,
                              const kvn_wptr<kvn_widget>& key_out_widget);

// Colours of the played part of the track (ImGui's ABGR, before the
// style's alpha): while the position is active, hovered, else.
inline constexpr ImU32 kvn_range_bar_played_active = 0xFF14E6FF;
inline constexpr ImU32 kvn_range_bar_played_hovered = 0xFF00E1FF;
inline constexpr ImU32 kvn_range_bar_played = 0xFF00BEFF;
