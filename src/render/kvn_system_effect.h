// kvn_system_effect: one system effect, loaded from its effect pack: the
// GLSL program of the pack's stages and the uniforms it reads (see
// kvn_system_effect_uniforms.h). Binding feeds one pass for one owner: the
// media frames at the owner clip's current frame plus the texture offsets
// (or the input texture without a media) on units 0, 1, ... in declaration
// order, and the built-in values.
//
// GUI thread only, with the program's GL context current.
#pragma once
#include <GL/glew.h>

#include <utility>
#include <vector>

#include <wx/string.h>

#include "foundation/glsl/kvn_glslproxy.h"
#include "render/kvn_system_effect_uniforms.h"

class kvn_cached_media;
class kvn_clip;

class kvn_system_effect : public kvn_glslproxy {
public:
    explicit kvn_system_effect(wxString name) : effect_name(std::move(name)) {}

    // Reads the pack's stages, their uniforms, and builds the program. True
    // when the program is ready; a loaded effect answers at once. A
    // declaration that cannot be fed is logged with the pack's path.
    bool load(const wxString& pack_file);
    bool is_loaded() const { return loaded; }

    // Binds program, textures and values for one pass: with a media, the
    // frames of the clip (null: an owner that is no clip, whose units stay
    // unbound); without, the input texture. False, with program 0 and the
    // black texture bound, when there is neither media nor input texture,
    // when the program lacks a texture uniform, or when a frame is not
    // ready (0, the black or the transparent texture).
    bool bind_uniforms(kvn_cached_media* media, GLuint input_texture, kvn_clip* clip);
    // Texture units off and program 0.
    void unbind();

    // Sizes of the textures the last binding bound, in unit order.
    const std::vector<std::pair<int, int>>& get_texture_sizes() const { return texture_sizes; }
    // The number of frames one pass reads.
    std::size_t frame_texture_count() const { return uniforms.textures.size(); }
    const wxString& get_effect_name() const { return effect_name; }

private:
    bool bind_textures(kvn_cached_media* media, GLuint input_texture, kvn_clip* clip);
    GLuint frame_texture(kvn_cached_media* media, GLuint input_texture, kvn_clip* clip, int offset);
    void bind_builtins(kvn_cached_media* media, kvn_clip* clip);
    float builtin_value(int builtin, kvn_cached_media* media, kvn_clip* clip) const;
    bool abort_binding();

    wxString effect_name;
    bool loaded = false;
    kvn_system_effect_uniforms uniforms;
    std::vector<std::pair<int, int>> texture_sizes;
};
