// The records an effect keeps of the uniforms its stage texts declare, as
// the effect source grammar reads them (kvn_effectbase::parse_uniforms):
// textures, user parameters and built-in values. Binding reads them every
// frame.
//
// GUI thread only.
#pragma once
#include <array>
#include <map>
#include <vector>

#include <wx/string.h>

class kvn_cached_media;
class kvn_widget;

// One texture uniform. Its position in the effect's texture list is its
// texture unit.
struct t_kvn_effect_texture {
    wxString uniform_name;  // the full name as declared
    // Frame-offset texture: the frame offset; accumulation buffer: the
    // buffer index; output texture: the delay in frames; file texture: 0.
    int number = 0;
    // The picture of a file texture (the media cache owns it); null for
    // every other form.
    kvn_cached_media* media = nullptr;
    // GL texture names per owner (the widget that renders the effect, by
    // its address): empty after parsing, filled by binding.
    std::map<const kvn_widget*, std::vector<unsigned>> owner_textures;
};

// One user parameter: a slider or a colour control.
struct t_kvn_effect_parameter {
    static constexpr int slider_kind = 2;
    static constexpr int colour_picker_kind = 35;

    wxString uniform_name;
    wxString label;       // shown for the widget
    int widget_kind = 0;  // slider_kind or colour_picker_kind
    // Slider: minimum, maximum, initial position (0..1), 0.
    // Colour control: the four colour components.
    std::array<double, 4> values{};
};

// One built-in value, fed by binding.
struct t_kvn_effect_builtin {
    static constexpr int millis = 1;
    static constexpr int max_u = 2;
    static constexpr int max_v = 3;
    static constexpr int reciprocal_u = 4;
    static constexpr int reciprocal_v = 5;
    static constexpr int framenumber = 6;
    static constexpr int footagesize_x = 7;
    static constexpr int footagesize_y = 8;
    static constexpr int footageframelength = 9;
    static constexpr int viewportsize_x = 10;
    static constexpr int viewportsize_y = 11;
    static constexpr int output_luminance_1x1 = 12;
    static constexpr int framecounterenvironment = 13;

    wxString uniform_name;
    int builtin = 0;  // one of the numbers above
};
