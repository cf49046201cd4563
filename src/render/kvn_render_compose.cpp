// The master output's composition: generating the program from the tracks'
// wipe modes and binding it with the track textures once a frame.
#include <string>
#include <utility>
#include <vector>

#include "clips/layers/kvn_layer.h"
#include "clips/tracks/kvn_track.h"
#include "clips/tracks/kvn_trackmanager.h"
#include "foundation/glsl/kvn_shader_stage_set.h"
#include "render/kvn_render.h"
#include "render/kvn_render_composition_source.h"

namespace {

kvn_track& composed_track(const kvn_trackmanager& tracks, int i) {
    return *tracks.get_track(static_cast<unsigned>(i));  // an empty reference throws "Null pointer"
}

}  // namespace

void kvn_render::compile() {
    needs_recompile = false;
    const int n = composed_track_count();
    std::vector<std::string> wipe_names;
    for (int i = 0; i < n; ++i) wipe_names.push_back(composed_track(tracks, i).get_wipe_name().ToStdString());
    kvn_shader_texts texts = composition_source(wipe_names, wipe_functions_text.ToStdString(wxConvUTF8));
    shader_stage_set stages;
    stages.source[0] = std::move(texts.vertex);
    stages.source[1] = std::move(texts.fragment);
    composition_program.compileProgram("kvn_render::compile", stages);

    track_uniforms.clear();
    framebuffer_size_location = composition_program.get_uniform_location("framebuffer_size", false);
    for (int i = 0; i < n; ++i) {
        const wxString index = wxString::Format("%d", i);
        track_uniforms.push_back({composition_program.get_uniform_location("TSAMP" + index, true),
                                  composition_program.get_uniform_location("TSTAT" + index, true)});
    }
}

void kvn_render::compose_tracks(int track_count, int width, int height) {
    if (needs_recompile) compile();
    // Every layer's clip renders its effects before any track composes.
    for (int i = 0; i < track_count; ++i) {
        kvn_track& track = composed_track(tracks, i);
        for (int j = 0; j < kvn_track::layer_count(); ++j) {
            if (kvn_layer* layer = track.get_layer(static_cast<unsigned>(j)).target()) layer->render_clip();
        }
    }
    for (int i = 0; i < track_count; ++i) composed_track(tracks, i).render();

    composition_program.use(true);
    if (framebuffer_size_location >= 0)
        glUniform2f(framebuffer_size_location, static_cast<float>(width), static_cast<float>(height));
    // A track count that changed without a new program binds what the
    // program knows.
    const int bound = std::min(track_count, static_cast<int>(track_uniforms.size()));
    for (int i = 0; i < bound; ++i) {
        kvn_track& track = composed_track(tracks, i);
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
        glBindTexture(GL_TEXTURE_2D, track.get_output_texture());
        const auto [sampler, fader] = track_uniforms[static_cast<std::size_t>(i)];
        if (sampler >= 0) glUniform1i(sampler, i);
        if (fader >= 0) glUniform1f(fader, track.get_fader_value());
    }
    glActiveTexture(GL_TEXTURE0);
}
