// kvn_effectbase: one loaded effect: its GLSL program and the records of
// the uniforms its stage texts declare.
//
// The effect source grammar (parse_uniforms, kvn_effectbase_grammar.cpp):
// only declarations "uniform <type> <name>;" with exactly one blank or tab
// between type and name, and names that begin "kvn_" and contain "_kvn",
// take part:
//   float kvn_<word>_kvn                              built-in value
//   float kvn_vertslider_<label>_<min>_<max>_<pos>_kvn slider
//   vec4  kvn_colorcontrol_<label>_<c0>_<c1>_<c2>_<c3>_kvn colour control
//   sampler2D kvn_tex_plus_<n>_kvn, kvn_tex_minus_<n>_kvn   media frame at +-n
//   sampler2D kvn_accum_buffer_<n>_kvn                      accumulation buffer n
//   sampler2D kvn_tex_render_plus_<n>_kvn, ..._minus_<n>_kvn master output
//   sampler2D kvn_tex_<base>_<extension>_kvn                picture of the pack
// Numbers of sliders and colours write "x" for the decimal point; slider
// numbers may begin with "n" for a minus sign.
//
// GUI thread only, with the program's GL context current.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "foundation/glsl/kvn_glslproxy.h"
#include "render/kvn_effect_records.h"

class kvn_effectbase : public kvn_glslproxy {
public:
    // name: the effect's name; texture_folder: where the effect's pictures
    // are unpacked, with a separator at its end.
    kvn_effectbase(wxString name, wxString texture_folder)
        : effect_name(std::move(name)), effect_texture_folder(std::move(texture_folder)) {}
    virtual ~kvn_effectbase() = default;
    kvn_effectbase(const kvn_effectbase&) = delete;
    kvn_effectbase& operator=(const kvn_effectbase&) = delete;

    // Makes the program ready; true on success.
    virtual bool load() = 0;

    // Reads one stage text (a private copy: what is compiled is never
    // changed) and appends the records of the uniforms it declares. False
    // at the first error, after one message has been appended to error;
    // the records appended before it stay. File textures are opened from
    // effect_texture_folder + effect_name + "<base>.<extension>" through
    // the application's media opener.
    bool parse_uniforms(std::string stage_text, wxString& error);

    const wxString& get_effect_name() const { return effect_name; }
    const std::vector<t_kvn_effect_texture>& get_textures() const { return textures; }
    const std::vector<t_kvn_effect_texture>& get_frame_textures() const { return frame_textures; }
    const std::vector<t_kvn_effect_parameter>& get_parameters() const { return parameters; }
    const std::vector<t_kvn_effect_builtin>& get_builtins() const { return builtins; }
    const std::vector<unsigned>& get_draw_buffers() const { return draw_buffers; }
    bool get_has_frame_offset_texture() const { return has_frame_offset_texture; }

protected:
    // Declaration order; the position is the texture unit.
    std::vector<t_kvn_effect_texture> textures;
    // Parameters in declaration order; the position is the parameter index.
    std::vector<t_kvn_effect_parameter> parameters;
    std::vector<t_kvn_effect_builtin> builtins;
    bool has_frame_offset_texture = false;
    wxString effect_name;
    // Colour attachments of the accumulation buffers.
    std::vector<unsigned> draw_buffers;
    // Copies of the frame-offset, accumulation and output texture records.
    std::vector<t_kvn_effect_texture> frame_textures;
    wxString effect_texture_folder;
};
