/*
 * Picks the texture and opacity for an element and asks the matching source to render its preview.
 * All three paths consult helper_image_texture before they look at the track number, so they agree
 * on whether a helper image covers the content. Without one, the track number selects the preload,
 * the master output or a track, and a negative layer number counts as the whole track. The only
 * state kept between calls is the last refused helper name.
 */
#include "keystone/elements/kvn_keystone2_element_content.h"

#include "keystone/kvn_keystone_content_sources.h"
#include "keystone/kvn_keystone_preload_content.h"
#include "media/textures/kvn_texture_pool.h"
#include "widgets/skin/kvn_skin_load_texture.h"

namespace {

bool content_type_has_source(int type) { return type == 0 || type == 4 || type == 5 || type == 7; }

}  // namespace

bool kvn_keystone2_element_content::has_helper_image(const wxString& helper_texture) {
    return !helper_texture.empty() && helper_texture != "Video";
}

GLuint kvn_keystone2_element_content::helper_image_texture(const kvn_keystone2_content_choice& choice) {
    if (!has_helper_image(choice.helper_texture)) return 0;
    const wxString key = choice.helper_texture_size + "/" + choice.helper_texture;
    // The size is part of the key, so the same name at another size is tried again. Only one key
    // is kept: once a second name is refused, the first goes to the loader again if it is chosen
    // later.
    if (key == refused_name_) return 0;
    const std::string size = choice.helper_texture_size.utf8_string();
    const std::string name = choice.helper_texture.utf8_string();
    const kvn_skin_texture picture = kvn_skin_load_texture("keystone", size.c_str(), name.c_str());
    if (picture.texture == 0) {
        refused_name_ = key;
        return 0;
    }
    return static_cast<GLuint>(picture.texture);
}

bool kvn_keystone2_element_content::source_exists(const kvn_keystone2_content_choice& choice, int track_number,
                                                  int layer_number) {
    kvn_keystone_content_sources* sources = choice.sources;
    if (sources == nullptr || !sources->has_track(track_number)) return false;
    return layer_number == 0 || sources->has_layer(track_number, layer_number);
}

GLuint kvn_keystone2_element_content::source_texture(const kvn_keystone2_content_choice& choice) {
    const int track = choice.video_track_number;
    if (track < 0) return choice.preload != nullptr ? choice.preload->content_preview_texture() : blacktex();
    if (track == 0) return choice.sources != nullptr ? choice.sources->master_output_texture() : blacktex();
    const int layer = choice.video_layer_number < 0 ? 0 : choice.video_layer_number;
    if (!source_exists(choice, track, layer)) return blacktex();
    return choice.sources->preview_texture(track, layer);
}

GLuint kvn_keystone2_element_content::get_content_texture(const kvn_keystone2_content_choice& choice) {
    // Tested before the helper image: for a type without a source even a valid helper name gives
    // black.
    if (!content_type_has_source(choice.type)) return blacktex();
    if (const GLuint helper = helper_image_texture(choice); helper != 0) return helper;
    return source_texture(choice);
}

float kvn_keystone2_element_content::get_content_opacity(const kvn_keystone2_content_choice& choice) {
    if (helper_image_texture(choice) != 0) return 1.0f;
    const int track = choice.video_track_number;
    if (track < 0) return choice.preload != nullptr ? choice.preload->content_opacity() : 0.0f;
    kvn_keystone_content_sources* sources = choice.sources;
    // The master output and a missing track count as fully opaque, while a missing preload above
    // gives 0.
    if (track == 0 || sources == nullptr || !sources->has_track(track)) return 1.0f;
    // A whole track takes the master opacity; only a numbered layer is asked for its own.
    if (choice.video_layer_number <= 0) return sources->master_opacity();
    return sources->layer_opacity(track, choice.video_layer_number);
}

void kvn_keystone2_element_content::before_draw_and_render(const kvn_keystone2_content_choice& choice) {
    // Types 5 and 7 also show a source but request no render here.
    if (choice.type != 0 && choice.type != 4) return;
    if (helper_image_texture(choice) != 0) return;
    const int track = choice.video_track_number;
    if (track < 0) {
        if (choice.preload == nullptr) return;
        choice.preload->render_content_preview(choice.sources != nullptr ? choice.sources->render_size()
                                                                         : kvn_default_preview_size);
        return;
    }
    const int layer = choice.video_layer_number < 0 ? 0 : choice.video_layer_number;
    // Track 0 gets no render request. The existence check also covers null sources, which the call
    // below dereferences.
    if (track == 0 || !source_exists(choice, track, layer)) return;
    choice.sources->render_preview(track, layer);
}
