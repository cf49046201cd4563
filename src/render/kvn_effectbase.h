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
// What an effect keeps per owner: an owner is the widget on whose behalf the
// effect renders (a clip, a preload clip or the master output); every owner
// has its own parameter widgets (sliders and colour pickers, children of
// the owner) and its own accumulation textures, so one effect runs with
// different values on many owners at once.
//
// Every pass: bind_uniforms for one owner, draw, unbind. Binding puts the
// texture uniforms on units 0, 1, ... in declaration order (up to the unit
// limit; the rest stay unbound): picture files of the pack, the master
// output of this or an earlier frame, the owner's accumulation buffers
// (attached to the bound framebuffer as colour attachment 1 + n), and the
// input texture or the media frames at the owner clip's current frame plus
// the uniform's offset. Then the parameter widgets' values and the built-in
// values (engine time, frame number, footage and viewport sizes, output
// luminance, frame counter).
//
// Derived classes make the program ready (load).
//
// GUI thread only, with the program's GL context current.
#pragma once
#include <GL/glew.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "foundation/glsl/kvn_glslproxy.h"
#include "foundation/refs/kvn_wptr.h"
#include "render/kvn_effect_records.h"

class TiXmlElement;
class kvn_cached_media;
class kvn_clip;
class kvn_effect_environment;
class kvn_widget;

class kvn_effectbase : public kvn_glslproxy {
public:
    // name: the effect's name; texture_folder: where the effect's pictures
    // are unpacked, with a separator at its end; environment: the render
    // size and the master output's pictures, may be null (see
    // kvn_effect_environment.h), must outlive the effect.
    kvn_effectbase(wxString name, wxString texture_folder, kvn_effect_environment* environment = nullptr);
    // Deletes every owner's parameter widgets and returns every owner's
    // accumulation textures (release_all_owners).
    virtual ~kvn_effectbase();
    kvn_effectbase(const kvn_effectbase&) = delete;
    kvn_effectbase& operator=(const kvn_effectbase&) = delete;

    // Makes the program ready; true on success.
    virtual bool load() = 0;
    // Binds program, textures and values for one pass of owner, whose
    // output measures size (width, height; the accumulation textures are
    // made at that size). False, with program 0 and the black texture
    // bound on the active unit, when there is neither a media nor an input
    // texture, when the owner is empty, when the program lacks a texture
    // uniform, or when a media frame is not ready.
    virtual bool bind_uniforms(kvn_cached_media* media, GLuint input_texture, const kvn_wptr<kvn_widget>& owner,
                               std::pair<double, double> size);
    // Returns the owner's accumulation textures and deletes the parameter
    // widgets made for it; a later use makes new ones.
    virtual void drop_owner_parameters(const kvn_wptr<kvn_widget>& owner);
    // Returns the owner's accumulation textures (a clip changed its media);
    // other owners keep theirs.
    virtual void detach_owner(const kvn_wptr<kvn_widget>& owner);
    // Texture units off and program 0.
    void unbind();
    // drop_owner_parameters for every owner (a rescan replaces the effect);
    // without a texture pool the textures are only forgotten.
    void release_all_owners();

    // Reads one stage text (a private copy: what is compiled is never
    // changed) and appends the records of the uniforms it declares. False
    // at the first error, after one message has been appended to error;
    // the records appended before it stay. File textures are opened from
    // effect_texture_folder + effect_name + "<base>.<extension>" through
    // the application's media opener.
    bool parse_uniforms(std::string stage_text, wxString& error);

    // ---- parameter widgets of an owner ---------------------------------
    // Makes the owner's widgets, one per parameter in order, when it has
    // none: sliders (kvn_slider_ext) and colour pickers (kvn_colorpicker),
    // children of the owner by their label.
    void ensure_parameter_widgets(const kvn_wptr<kvn_widget>& owner);
    // Parameter index's widget; empty when out of range.
    kvn_wptr<kvn_widget> get_parameter_widget(const kvn_wptr<kvn_widget>& owner, int index);
    // The owner's colour picker (slider) number index, counting pickers
    // (sliders) only; empty when out of range.
    kvn_wptr<kvn_widget> get_colour_widget(const kvn_wptr<kvn_widget>& owner, int index);
    kvn_wptr<kvn_widget> get_slider_widget(const kvn_wptr<kvn_widget>& owner, int index);
    // Draws the owner's widgets side by side, 1.1 units apart.
    void draw_parameter_widgets(const kvn_wptr<kvn_widget>& owner);
    // Every parameter widget of the owner writes itself into element, in
    // parameter order.
    void store_parameters_xml(const kvn_wptr<kvn_widget>& owner, TiXmlElement& element);
    // Parameter index's widget reads itself from element.
    void load_parameter_xml(const kvn_wptr<kvn_widget>& owner, int index, const TiXmlElement& element,
                            std::int32_t load_mode);
    // values[prefix + "/param/<n>"] = the normalised value of slider n
    // (from 1); a colour picker adds its sliders below that key.
    void collect_parameter_values(const std::string& prefix, std::map<std::string, float>& values,
                                  const kvn_wptr<kvn_widget>& owner);

    // ---- what the records say ------------------------------------------
    bool get_uses_patches() const { return uses_patches; }
    bool get_has_frame_offset_texture() const { return has_frame_offset_texture; }
    bool has_accumulation_buffers() const { return !draw_buffers.empty(); }
    const wxString& get_effect_name() const { return effect_name; }
    const std::vector<t_kvn_effect_texture>& get_textures() const { return textures; }
    const std::vector<t_kvn_effect_texture>& get_frame_textures() const { return frame_textures; }
    const std::vector<t_kvn_effect_parameter>& get_parameters() const { return parameters; }
    const std::vector<t_kvn_effect_builtin>& get_builtins() const { return builtins; }
    const std::vector<unsigned>& get_draw_buffers() const { return draw_buffers; }
    // Sizes of the textures the last binding bound, in unit order.
    const std::vector<std::pair<int, int>>& get_texture_sizes() const { return texture_sizes; }
    // The number of owners the effect keeps widgets for.
    std::size_t owner_count() const { return owner_widgets.size(); }

    const wxString& get_effect_texture_folder() const { return effect_texture_folder; }

protected:
    // Empties the records, as before the first parse (a retry of a load
    // that failed reads every stage again).
    void clear_records();

    std::vector<std::pair<int, int>> texture_sizes;
    // Declaration order; the position is the texture unit.
    std::vector<t_kvn_effect_texture> textures;
    // Parameters in declaration order; the position is the parameter index.
    std::vector<t_kvn_effect_parameter> parameters;
    std::vector<t_kvn_effect_builtin> builtins;
    bool uses_patches = false;
    bool has_frame_offset_texture = false;
    wxString effect_name;
    // Colour attachments of the accumulation buffers.
    std::vector<unsigned> draw_buffers;
    // Copies of the frame-offset, accumulation and output texture records.
    std::vector<t_kvn_effect_texture> frame_textures;
    wxString effect_texture_folder;

private:
    using owner_key = const kvn_widget*;
    using widget_list = std::vector<kvn_wptr<kvn_widget>>;

    kvn_wptr<kvn_widget> get_owner_widget(const kvn_wptr<kvn_widget>& owner,
                                          const std::map<owner_key, widget_list>& widgets, int index);
    void release_owner_textures(owner_key owner);
    // Drops what is kept under the owner's address for an earlier owner
    // that died there without drop_owner_parameters.
    void forget_earlier_owner(const kvn_wptr<kvn_widget>& owner);
    void create_slider(const kvn_wptr<kvn_widget>& owner, const t_kvn_effect_parameter& parameter,
                       kvn_wptr<kvn_widget>& previous_slider);
    void create_colour_picker(const kvn_wptr<kvn_widget>& owner, const t_kvn_effect_parameter& parameter);

    // Binding (kvn_effectbase_binding.cpp).
    bool bind_textures(kvn_cached_media* media, GLuint input_texture, const kvn_wptr<kvn_widget>& owner,
                       std::pair<double, double> size);
    bool bind_file_texture(t_kvn_effect_texture& record, const kvn_wptr<kvn_widget>& owner);
    void bind_output_texture(const t_kvn_effect_texture& record);
    void bind_accumulation_texture(t_kvn_effect_texture& record, const kvn_wptr<kvn_widget>& owner,
                                   std::pair<double, double> size);
    bool bind_frame_texture(t_kvn_effect_texture& record, kvn_cached_media* media, GLuint input_texture,
                            const kvn_wptr<kvn_widget>& owner);
    void bind_parameters(const kvn_wptr<kvn_widget>& owner);
    void bind_builtins(kvn_cached_media* media, const kvn_wptr<kvn_widget>& owner);
    float builtin_value(int builtin, kvn_cached_media* media, const kvn_wptr<kvn_widget>& owner);
    bool abort_binding();

    kvn_effect_environment* environment;
    std::map<owner_key, widget_list> owner_widgets;
    std::map<owner_key, widget_list> owner_colour_widgets;
    std::map<owner_key, widget_list> owner_slider_widgets;
    // The owner each address above is kept for: empty once it died.
    std::map<owner_key, kvn_wptr<kvn_widget>> owner_refs;
};
