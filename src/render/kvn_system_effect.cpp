/*
 * Compiles a system effect from its pack and feeds it for one pass. Loading collects the uniforms
 * that the stage texts declare, then builds the program; binding walks those records, setting
 * textures first and built-in values second. The order matters, since bind_textures fills
 * texture_sizes and the footage size of a pass without media is read from there. A binding that
 * fails goes through abort_binding, and the caller then draws nothing.
 */
#include "render/kvn_system_effect.h"

#include <string>

#include "clips/kvn_clip.h"
#include "clips/kvn_layermanager.h"
#include "foundation/gl/kvn_gl_limits.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/gl/kvn_gl_texture_units.h"
#include "foundation/report/kvn_report.h"
#include "media/kvn_cached_media.h"
#include "media/kvn_texture_pool.h"
#include "render/kvn_system_effect_pack.h"

// The loaded flag rises only when the program compiles, so after a failure the next call reads the
// pack and parses its stages again.
bool kvn_system_effect::load(const wxString& pack_file) {
    if (loaded) return true;
    shader_stage_set stages = read_effect_pack_stages(pack_file);
    // A retry reads every stage again from scratch.
    uniforms = {};
    const std::string name = effect_name.utf8_string();
    for (const std::string& source : stages.source) {
        std::string error;
        if (!parse_system_effect_uniforms(uniforms, source, name, error)) {
            // Parsing can fail with an empty error; the load then ends just the same, but nothing
            // is logged here.
            if (!error.empty()) KVN_INFO(wxString::FromUTF8(error) + pack_file);
            return false;
        }
    }
    loaded = compileProgram(effect_name, stages);
    return loaded;
}

bool kvn_system_effect::bind_uniforms(kvn_cached_media* media, GLuint input_texture, kvn_clip* clip) {
    texture_sizes.clear();
    if (!media && input_texture == 0) return abort_binding();
    // glUniform calls act on the program in use, so it has to be current before textures and
    // values are set.
    use(true);
    if (!bind_textures(media, input_texture, clip)) return abort_binding();
    bind_builtins(media, clip);
    return true;
}

// Record i goes to texture unit i. Declarations beyond the unit limit are left out, while a
// texture uniform absent from the program fails the whole binding.
bool kvn_system_effect::bind_textures(kvn_cached_media* media, GLuint input_texture, kvn_clip* clip) {
    const int unit_limit = get_max_texture_coords();
    for (int unit = 0; unit < static_cast<int>(uniforms.textures.size()) && unit < unit_limit; ++unit) {
        const kvn_system_effect_texture& record = uniforms.textures[static_cast<std::size_t>(unit)];
        const GLint location = get_uniform_location(wxString::FromUTF8(record.uniform_name), true);
        if (location == -1) return false;
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        gl_enable(GL_TEXTURE_2D);
        glUniform1i(location, unit);
        // Must come before frame_texture, which dereferences the clip whenever there is a media.
        // The sampler is already set, but the unit adds no entry to texture_sizes.
        if (media && !clip) continue;
        const GLuint texture = frame_texture(media, input_texture, clip, record.offset);
        glBindTexture(GL_TEXTURE_2D, texture);
        if (!media) {
            texture_sizes.push_back(pooled_texture_size(GL_TEXTURE_2D, texture));
            continue;
        }
        if (texture == 0 || texture == blacktex() || texture == transparent_texture()) return false;
        texture_sizes.emplace_back(media->frame_width(), media->frame_height());
    }
    return true;
}

// With a media, the variable carries the wrapped frame index into the load call and is returned as
// the texture name. At current frame 10 with offset 1, frame 11 is what gets wrapped.
GLuint kvn_system_effect::frame_texture(kvn_cached_media* media, GLuint input_texture, kvn_clip* clip, int offset) {
    if (!media) return input_texture;
    unsigned texture = media->wrap_frame_index(clip->get_current_frame() + static_cast<float>(offset));
    media->loadFrameIntoTexture(texture, kvn_wptr<kvn_clip>(clip), offset);
    return texture;
}

void kvn_system_effect::bind_builtins(kvn_cached_media* media, kvn_clip* clip) {
    for (const kvn_system_effect_builtin& record : uniforms.builtins) {
        const GLint location = get_uniform_location(wxString::FromUTF8(record.uniform_name), true);
        if (location == -1)
            KVN_INFO("shader corrupt: (uniform not found in compiled shader / possibly unused) " + effect_name + " " +
                     wxString::FromUTF8(record.uniform_name));
        // OpenGL ignores a write to location -1, so a built-in missing from the program is logged
        // and the pass goes on, unlike a missing texture.
        glUniform1f(location, builtin_value(record.builtin, media, clip));
    }
}

float kvn_system_effect::builtin_value(int builtin, kvn_cached_media* media, kvn_clip* clip) const {
    // Without media the footage size is that of the texture on the last unit bound, or 0 by 0 when
    // none was.
    const std::pair<int, int> last_size = texture_sizes.empty() ? std::pair<int, int>{0, 0} : texture_sizes.back();
    switch (builtin) {
        case kvn_effect_builtin::frame_number: return media && clip ? clip->get_current_frame() : 0.0f;
        case kvn_effect_builtin::footage_size_x:
            return static_cast<float>(media ? media->frame_width() : last_size.first);
        case kvn_effect_builtin::footage_size_y:
            return static_cast<float>(media ? media->frame_height() : last_size.second);
        case kvn_effect_builtin::footage_frame_length:
            return media ? static_cast<float>(media->get_frame_count()) : 0.0f;
        default: return 1.0f;  // maxU, maxV, reciprocalU, reciprocalV
    }
}

bool kvn_system_effect::abort_binding() {
    use(false);
    glBindTexture(GL_TEXTURE_2D, blacktex());
    return false;
}

// Also needed after a failed binding: if unit 1 fails, unit 0 has already been enabled and bound.
void kvn_system_effect::unbind() {
    reset_texture_units(kvn_layermanager::layer_count());
    use(false);
}
