// kvn_clip_audiochannels::kvn_outchannel: one output channel of a clip's
// audio routing. Its integer value is the 0-based media channel this output
// plays, -1 for none, kept within -1 .. media channels - 1; its caption is
// its 0-based index. Kind number 29, as every integer control.
//
// GUI thread only.
#pragma once
#include <array>
#include <cstdint>

#include <wx/string.h>

#include "clips/audio/kvn_clip_audiochannels.h"
#include "widgetkinds/sliders/kvn_intcontrol.h"

class kvn_clip_audiochannels::kvn_outchannel : public kvn_intcontrol {
public:
    // Unrouted, with the owner's current media range.
    kvn_outchannel(kvn_clip_audiochannels& owner, std::int32_t index);

    std::int32_t get_index() const { return index; }
    const wxString& get_imgui_label() const { return label; }
    bool is_routed() const { return get_int_value() != -1; }
    // The screen position of its wire end, set whenever it is drawn.
    const std::array<float, 2>& get_anchor() const { return anchor; }
    void set_anchor(float x, float y) { anchor = {x, y}; }

private:
    wxString label;  // "##out_ch_but_" + index + the owner's id text
    std::array<float, 2> anchor{0.0f, 0.0f};
    std::int32_t index;
    kvn_clip_audiochannels* owner;
};
