/*
 * Composites the track's layers into one texture and shades that texture for the preview. The
 * needs_compile and needs_wipe_shader flags put off building the two programs until the next
 * render, which then gives each occupied slot its texture unit and uniforms and draws a single
 * quad. A track without layers shows a kept black picture instead. Either way output_texture holds
 * the result that update_preview and apply_preview_shading read, so render has to come before
 * them.
 */
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "clips/layers/kvn_layer.h"
#include "clips/tracks/kvn_track.h"
#include "clips/tracks/kvn_track_draw_pass.h"
#include "clips/tracks/kvn_track_services.h"
#include "clips/tracks/kvn_track_shader_source.h"
#include "clips/tracks/kvn_trackmanager.h"
#include "foundation/gl/kvn_gl_capability_guard.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/gldraw/kvn_textured_quad.h"
#include "foundation/report/kvn_report.h"
#include "foundation/report/kvn_translation.h"
#include "media/textures/kvn_texture_pool.h"

namespace {

// The output render size, at least 1 x 1.
std::pair<int, int> track_render_size(kvn_render_size_source& sizes) {
    const std::pair<int, int> size = sizes.render_size();
    // A source that reports 0 or less would otherwise ask for a texture without pixels.
    return {std::max(1, size.first), std::max(1, size.second)};
}

shader_stage_set track_stages(kvn_shader_texts texts) {
    shader_stage_set stages;
    stages.source[0] = std::move(texts.vertex);
    stages.source[1] = std::move(texts.fragment);
    return stages;
}

GLint track_uniform(kvn_glslproxy& program, const std::string& name) {
    return program.get_uniform_location(wxString::FromUTF8(name), true);
}

}  // namespace

float kvn_track::get_fader_value() const { return Fader.get_value(); }

int kvn_track::get_fade_mode_index() const { return Mode.get_selection(); }

// Unlike select_fade_mode, this also requests a composition rebuild, even when the text matches no
// wipe mode.
void kvn_track::set_fade_mode(const wxString& text) {
    select_fade_mode(text);
    services.request_composition_rebuild();
}

void kvn_track::select_fade_mode(const wxString& text) {
    // Mode's entries are the manager's wipe-mode names; the match ignores case.
    const int found = owner.get_wipe_mode_names().Index(text, false);
    // An unknown name leaves the selection as it was.
    if (found != wxNOT_FOUND) Mode.set_selection(found);
}

// The combo shows translated text, while the wipe shader source is looked up by the untranslated
// name.
wxString kvn_track::get_wipe_name() const { return untranslate(Mode.get_text()); }

void kvn_track::compile() {
    const int n = layer_count();
    std::vector<kvn_occupied_slot> occupied;
    for (int i = 0; i < std::min(n, slot_count()); ++i) {
        if (const kvn_layer* layer = layer_slots[static_cast<std::size_t>(i)].target())
            occupied.push_back({i, layer->get_layer_mode()});
    }
    bool missing = false;
    kvn_shader_texts texts = track_composition_source(n, occupied, owner.get_layer_mode_code(), &missing);
    if (missing)
        log_info_once("No layer mode statements: the occupied layers of the track are left out of its picture");
    // Cleared before compiling, so a program that fails to build is not tried again on each
    // render.
    needs_compile = false;
    // Uniform locations belong to one linked program and mean nothing in the next.
    slot_uniform_cache.clear();
    compileProgram("track::compile", track_stages(std::move(texts)));
}

const std::array<GLint, 3>& kvn_track::slot_uniforms(int slot) {
    constexpr GLint unknown = -2;  // never a location GL answers
    if (slot_uniform_cache.size() < layer_slots.size())
        slot_uniform_cache.resize(layer_slots.size(), {unknown, unknown, unknown});
    std::array<GLint, 3>& cached = slot_uniform_cache[static_cast<std::size_t>(slot)];
    // The three locations are filled together, so the first one tells for all. A uniform that GL
    // does not find is cached as -1, which differs from unknown, and is not asked for again.
    if (cached[0] == unknown) {
        const std::string n = std::to_string(slot);
        // Slot 2 asks for "L2", "tex_mat[2]" and "opacityL2".
        cached = {track_uniform(*this, "L" + n), track_uniform(*this, "tex_mat[" + n + "]"),
                  track_uniform(*this, "opacityL" + n)};
    }
    return cached;
}

void kvn_track::on_change_wipemode() {
    services.request_composition_rebuild();
    const std::string source = owner.get_wipe_source();
    needs_wipe_shader = false;
    output_shader.compileProgram("kvn_track::on_change_wipemode",
                                 track_stages(track_output_shader_source(source, get_wipe_name().ToStdString())));
}

void kvn_track::render() {
    if (needs_compile) compile();
    if (needs_wipe_shader) on_change_wipemode();

    const auto [w, h] = track_render_size(services);
    if (!has_composited_layer()) {
        show_empty_picture(w, h);
        return;
    }
    // The kept picture goes back to the pool as soon as a layer is there to draw.
    release_empty_picture();

    // Taken before the layers' textures are bound: a new pooled texture is
    // left bound to the active unit.
    output_texture =
        acquire_pooled_texture(w, h, kvn_texture_usage::one_frame, kvn_texture_kind::uncompressed, GL_RGBA8);
    // glUniform calls act on the program in use, so it must be active before the loop and stay so
    // until the quad is drawn.
    use(true);
    for (int i = 0; i < layer_count() && i < slot_count(); ++i) {
        kvn_layer* layer = layer_slots[static_cast<std::size_t>(i)].target();
        if (!layer) continue;
        const auto& [sampler, matrix_location, opacity] = slot_uniforms(i);
        // Slot and texture unit share one number: slot 2 samples from GL_TEXTURE2 and its sampler
        // is set to 2.
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
        glUniform1i(sampler, i);
        const kvn_mat4 matrix = layer->get_texture_matrix();
        glUniformMatrix4fv(matrix_location, 1, GL_FALSE, matrix.data());
        glUniform1f(opacity, static_cast<float>(layer->get_opacity()));
    }
    // Back to unit 0, so that later texture calls do not touch the unit of the last layer.
    glActiveTexture(GL_TEXTURE0);

    kvn_track_draw_pass(*framebuffer, output_texture, {0, 0, w, h}, true, [] {
        set_color(kvn_colors::black);
        draw_multitextured_quad(1, kvn_rect(0.0f, 0.0f, 1.0f, 1.0f), kvn_rect(0.0f, 0.0f, 1.0f, 1.0f));
    });
    use(false);
}

bool kvn_track::has_composited_layer() const {
    for (int i = 0; i < std::min(layer_count(), slot_count()); ++i) {
        if (layer_slots[static_cast<std::size_t>(i)].target()) return true;
    }
    return false;
}

void kvn_track::show_empty_picture(int w, int h) {
    // Drawn once for a given size and then reused on each render until the size changes or a layer
    // appears.
    if (empty_texture == 0 || empty_width != w || empty_height != h) {
        release_empty_picture();
        // Asked for as kept rather than one_frame, because the picture has to outlast this render.
        empty_texture = acquire_pooled_texture(w, h, kvn_texture_usage::kept, kvn_texture_kind::uncompressed, GL_RGBA8);
        empty_width = w;
        empty_height = h;
        // The pass's clear colour is what the program gives without layers.
        kvn_track_draw_pass(*framebuffer, empty_texture, {0, 0, w, h}, true, [] {});
    }
    // Both names now mean the same texture; release_empty_picture is what gives it back.
    output_texture = empty_texture;
}

// Does nothing without a picture, so callers need not check. output_texture may still hold the
// released name afterwards; render and show_empty_picture both assign it anew.
void kvn_track::release_empty_picture() {
    if (empty_texture == 0) return;
    release_pooled_texture(empty_texture);
    empty_texture = 0;
    empty_width = 0;
    empty_height = 0;
}

void kvn_track::update_preview(kvn_preview_size size, bool with_shading) {
    // The preview shows what the track adds to the output, which sums the
    // shaded colours as they come: they replace the preview's pixels
    // instead of blending over them by their alpha.
    const gl_capability_guard unblended(GL_BLEND, false);
    render_preview(output_texture, size, with_shading);
}

// Called in pairs: begin sets up the output shader with the track's picture on unit 0, and the
// call with false takes both away.
void kvn_track::apply_preview_shading(bool begin) {
    glActiveTexture(GL_TEXTURE0);
    if (!begin) {
        output_shader.use(false);
        glBindTexture(GL_TEXTURE_2D, 0);
        return;
    }
    output_shader.use(true);
    glBindTexture(GL_TEXTURE_2D, output_texture);
    const auto [w, h] = track_render_size(services);
    glUniform1i(track_uniform(output_shader, "track_texture"), 0);
    // The fader acts here and not in render, so the composited texture itself stays at full
    // strength.
    glUniform1f(track_uniform(output_shader, "opacity"), get_fader_value());
    glUniform2f(track_uniform(output_shader, "framebuffer_size"), static_cast<float>(w), static_cast<float>(h));
}
