// t_audio_source_entry: one media channel in a clip's routing panel.
#pragma once
#include <array>
#include <cstdint>

#include <wx/string.h>

class kvn_clip_audiochannels;

struct t_audio_source_entry {
    wxString label;                           // "##in_ch_but_" + index + the owner's id text
    std::array<float, 2> anchor{0.0f, 0.0f};  // screen position of the wire end
    kvn_clip_audiochannels* owner = nullptr;
    std::int32_t index = 0;  // 0-based media channel
};
