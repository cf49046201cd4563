// Binding one pass of an effect for one owner: textures, parameter values
// and built-in values.
#include <algorithm>
#include <array>
#include <cmath>
#include <exception>

#include "clips/kvn_clip.h"
#include "foundation/gl/kvn_gl_limits.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/report/kvn_report.h"
#include "foundation/system/kvn_shell_state.h"
#include "media/cache/kvn_cached_media.h"
#include "media/textures/kvn_texture_pool.h"
#include "render/kvn_effect_environment.h"
#include "render/kvn_effectbase.h"
#include "widgetkinds/kvn_colorpicker.h"
#include "widgets/kvn_widget.h"

namespace {

bool binding_name_starts(const wxString& name, const char* prefix) { return name.StartsWith(prefix); }

// Null when the owner is a widget of another kind than a clip, such as the master output. Each
// caller deals with that null itself: frame textures stay unbound, framenumber becomes 0, and a
// picture file is loaded with a null clip.
kvn_clip* binding_clip_of(const kvn_wptr<kvn_widget>& owner) { return dynamic_cast<kvn_clip*>(owner.target()); }

// Loads the frame (its index in, its texture out); false, with the failure
// logged once per text, when the media threw.
bool binding_load_frame(kvn_cached_media& media, unsigned& frame, kvn_clip* clip, int offset, const wxString& effect,
                        const wxString& uniform) {
    // Exceptions derived from std::exception become false; others pass on to the caller of the
    // binding. Both callers then put the black texture on the unit, so one failing picture or
    // frame does not end the pass.
    try {
        media.loadFrameIntoTexture(frame, kvn_cached_media::clip_ref(clip), offset);
        return true;
    } catch (const std::exception& failure) {
        log_info_once("shader frame not loaded: " + effect + " " + uniform + " " + wxString::FromUTF8(failure.what()));
        return false;
    }
}

}  // namespace

// Textures come first, then parameters, then built-in values. The order matters: builtin_value can
// take the footage size from texture_sizes, which bind_textures fills. The caller must have its
// framebuffer bound already, because glDrawBuffers and the attachment of accumulation textures act
// on whichever framebuffer is current.
bool kvn_effectbase::bind_uniforms(kvn_cached_media* media, GLuint input_texture, const kvn_wptr<kvn_widget>& owner,
                                   std::pair<double, double> size) {
    texture_sizes.clear();
    if ((!media && input_texture == 0) || !owner) return abort_binding();
    // What is kept per owner is keyed by the widget's address, and a new widget can be allocated
    // where a dead one stood. This has to run before any lookup by owner, or the new owner would
    // take over the dead one's widgets and buffers.
    forget_earlier_owner(owner);
    // Entry i of the list receives fragment output i. An effect without accumulation buffers
    // leaves the framebuffer's own selection as it is.
    if (!draw_buffers.empty()) glDrawBuffers(static_cast<GLsizei>(draw_buffers.size()), draw_buffers.data());
    // glUniform calls write to the program in use, so it has to be current before any value is
    // set.
    use(true);
    if (!bind_textures(media, input_texture, owner, size)) return abort_binding();
    bind_parameters(owner);
    bind_builtins(media, owner);
    return true;
}

bool kvn_effectbase::bind_textures(kvn_cached_media* media, GLuint input_texture, const kvn_wptr<kvn_widget>& owner,
                                   std::pair<double, double> size) {
    const int unit_limit = get_max_texture_coords();
    for (std::size_t unit = 0; unit < textures.size() && static_cast<int>(unit) < unit_limit; ++unit) {
        t_kvn_effect_texture& record = textures[unit];
        // A missing texture uniform ends the pass. That includes a sampler that is declared but
        // not used, since the GLSL compiler may drop it and its location is then -1. Missing
        // parameters and built-in values are only logged.
        const GLint location = get_uniform_location(record.uniform_name, true);
        if (location == -1) return false;
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        gl_enable(GL_TEXTURE_2D);
        glUniform1i(location, static_cast<GLint>(unit));
        // These tests mirror the parser: only picture files carry a media, and both prefixes are
        // ones grammar_read_texture tests too. Whatever is left is a frame-offset texture. A new
        // kind of texture needs a branch in both places.
        if (record.media) {
            if (!bind_file_texture(record, owner)) return false;
        } else if (binding_name_starts(record.uniform_name, "kvn_tex_render_")) {
            bind_output_texture(record);
        } else if (binding_name_starts(record.uniform_name, "kvn_accum_buffer_")) {
            // The number indexes the owner's slot list and selects attachment 1 + number. With 8
            // draw buffers the accepted range is 0 to 6, so the highest attachment is 7.
            if (record.number < 0 || record.number > get_max_draw_buffers() - 2) return false;
            bind_accumulation_texture(record, owner, size);
        } else if (!bind_frame_texture(record, media, input_texture, owner)) {
            return false;
        }
    }
    return true;
}

bool kvn_effectbase::bind_file_texture(t_kvn_effect_texture& record, const kvn_wptr<kvn_widget>& owner) {
    // Goes in as the frame index, here the first frame, and comes back as the texture to bind.
    unsigned texture = 0;
    // A picture that throws leaves its unit black.
    if (!binding_load_frame(*record.media, texture, binding_clip_of(owner), 0, effect_name, record.uniform_name))
        texture = blacktex();
    glBindTexture(GL_TEXTURE_2D, texture);
    texture_sizes.emplace_back(record.media->frame_width(), record.media->frame_height());
    return true;
}

void kvn_effectbase::bind_output_texture(const t_kvn_effect_texture& record) {
    // A null environment and an output that gives texture 0 both end in the transparent texture.
    // The number keeps its sign: a "minus_2" name passes -2.
    GLuint texture = environment ? environment->output_texture_delayed(record.number) : 0;
    if (texture == 0) texture = transparent_texture();
    glBindTexture(GL_TEXTURE_2D, texture);
    texture_sizes.push_back(pooled_texture_size(GL_TEXTURE_2D, texture));
}

void kvn_effectbase::bind_accumulation_texture(t_kvn_effect_texture& record, const kvn_wptr<kvn_widget>& owner,
                                               std::pair<double, double> size) {
    // The lookup creates the owner's entry on its first pass. Slot n holds the texture of buffer
    // n, and 0 means none yet. The variable texture below refers into this list, so what is
    // acquired is found again on the owner's next pass.
    std::vector<unsigned>& slots = record.owner_textures[owner.target()];
    if (slots.empty()) slots.assign(static_cast<std::size_t>(get_max_draw_buffers()), 0);
    unsigned& texture = slots[static_cast<std::size_t>(record.number)];
    // A size below one pixel still gets a texture of one pixel.
    const std::pair<int, int> wanted{std::max(1, static_cast<int>(std::trunc(size.first))),
                                     std::max(1, static_cast<int>(std::trunc(size.second)))};
    // A buffer of another size than the pass would clip the drawing to the
    // smaller of the two: the owner's buffer follows the pass size.
    if (texture != 0 && pooled_texture_size(GL_TEXTURE_2D, texture) != wanted) release_pooled_texture(texture);
    // Reached with 0 on first use and after a change of size, so a resize also starts the
    // accumulation again from empty.
    if (texture == 0) {
        texture = acquire_pooled_texture(wanted.first, wanted.second, kvn_texture_usage::kept,
                                         kvn_texture_kind::uncompressed, GL_BGRA);
        // A pooled texture keeps what its last user drew: a new buffer
        // starts empty, not with another owner's picture.
        constexpr std::array<float, 4> empty_buffer{0.0f, 0.0f, 0.0f, 0.0f};
        clear_texture(texture, empty_buffer.data());
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    texture_sizes.push_back(pooled_texture_size(GL_TEXTURE_2D, texture));
    // Attachment 1 + number has to match the entry that grammar_read_accumulation put into
    // draw_buffers: buffer 2 goes to attachment 3. Attachment 0 is left untouched.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1 + static_cast<GLenum>(record.number), GL_TEXTURE_2D,
                           texture, 0);
}

bool kvn_effectbase::bind_frame_texture(t_kvn_effect_texture& record, kvn_cached_media* media, GLuint input_texture,
                                        const kvn_wptr<kvn_widget>& owner) {
    // Without media there are no neighbouring frames to choose from, so each frame-offset sampler
    // reads the same input texture whatever its offset.
    if (!media) {
        glBindTexture(GL_TEXTURE_2D, input_texture);
        texture_sizes.push_back(pooled_texture_size(GL_TEXTURE_2D, input_texture));
        return true;
    }
    kvn_clip* clip = binding_clip_of(owner);
    if (!clip) return true;  // an owner without frames: the unit stays unbound
    // A preload clip that others still play reads no earlier frames.
    if (record.number < 0 && clip->drop_reference()) record.number = 0;
    // The offset is added to the clip's current frame and the media wraps the sum: frame 10 with
    // offset -3 asks for 7. After the load the same variable holds the texture.
    unsigned texture = media->wrap_frame_index(clip->get_current_frame() + static_cast<float>(record.number));
    if (!binding_load_frame(*media, texture, clip, record.number, effect_name, record.uniform_name)) {
        // The pass goes on with this unit black.
        glBindTexture(GL_TEXTURE_2D, blacktex());
        texture_sizes.emplace_back(media->frame_width(), media->frame_height());
        return true;
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    // The load returned normally but gave a placeholder, so the frame is not ready and the whole
    // pass is aborted. After an exception, in contrast, the pass goes on with black.
    if (texture == 0 || texture == blacktex() || texture == transparent_texture()) return false;
    texture_sizes.emplace_back(media->frame_width(), media->frame_height());
    return true;
}

void kvn_effectbase::bind_parameters(const kvn_wptr<kvn_widget>& owner) {
    for (int index = 0; index < static_cast<int>(parameters.size()); ++index) {
        const t_kvn_effect_parameter& parameter = parameters[static_cast<std::size_t>(index)];
        const GLint location = get_uniform_location(parameter.uniform_name, true);
        // A log entry is enough here: OpenGL ignores glUniform calls with location -1, so the loop
        // can go on with the other parameters.
        if (location == -1)
            KVN_INFO("shader corrupt: (param not found in compiled shader) " + effect_name + " " +
                     parameter.uniform_name);
        const kvn_wptr<kvn_widget> widget = get_parameter_widget(owner, index);
        if (!widget) continue;
        // The widget's class picks the uniform call. This agrees with the parser, which accepts
        // colour controls only as vec4 and sliders only as float; a call of the wrong size would
        // raise a GL error and leave the value unset.
        if (auto* picker = dynamic_cast<kvn_colorpicker*>(widget.get())) {
            const std::array<float, 4> colour = picker->get_colour();
            glUniform4f(location, colour[0], colour[1], colour[2], colour[3]);
        } else {
            glUniform1f(location, widget->get_scaled_value());
        }
    }
}

void kvn_effectbase::bind_builtins(kvn_cached_media* media, const kvn_wptr<kvn_widget>& owner) {
    for (const t_kvn_effect_builtin& record : builtins) {
        const GLint location = get_uniform_location(record.uniform_name, true);
        if (location == -1)
            KVN_INFO("shader corrupt: (uniform not found in compiled shader / possibly unused) " + effect_name + " " +
                     record.uniform_name);
        glUniform1f(location, builtin_value(record.builtin, media, owner));
    }
}

float kvn_effectbase::builtin_value(int builtin, kvn_cached_media* media, const kvn_wptr<kvn_widget>& owner) {
    // Replaces the footage size when there is no media: a single input texture of 1280 by 720
    // gives 1280 and 720. It is 0 by 0 when no size was recorded.
    const std::pair<int, int> last_size = texture_sizes.empty() ? std::pair<int, int>{0, 0} : texture_sizes.back();
    const std::pair<int, int> render_size = environment ? environment->render_size() : std::pair<int, int>{0, 0};
    switch (builtin) {
        case t_kvn_effect_builtin::millis: return static_cast<float>(kvn_shell::engine_time_ms());
        case t_kvn_effect_builtin::framenumber: {
            const kvn_clip* clip = binding_clip_of(owner);
            return media && clip ? clip->get_current_frame() : 0.0f;
        }
        case t_kvn_effect_builtin::footagesize_x:
            return static_cast<float>(media ? media->frame_width() : last_size.first);
        case t_kvn_effect_builtin::footagesize_y:
            return static_cast<float>(media ? media->frame_height() : last_size.second);
        case t_kvn_effect_builtin::footageframelength:
            return media ? static_cast<float>(media->get_frame_count()) : 0.0f;
        case t_kvn_effect_builtin::viewportsize_x: return static_cast<float>(render_size.first);
        case t_kvn_effect_builtin::viewportsize_y: return static_cast<float>(render_size.second);
        case t_kvn_effect_builtin::output_luminance_1x1:
            return environment ? environment->output_luminance_average() : 0.0f;
        case t_kvn_effect_builtin::framecounterenvironment: return static_cast<float>(kvn_shell::frame_counter());
        default: return 1.0f;  // maxU, maxV, reciprocalU, reciprocalV
    }
}

// The result is false in each case, so bind_uniforms can hand it straight back. Which unit gets
// the black texture depends on how far bind_textures came.
bool kvn_effectbase::abort_binding() {
    use(false);
    glBindTexture(GL_TEXTURE_2D, blacktex());
    return false;
}
