/*
 * Picks the texture and opacity for a keystone element's content choice and refreshes the chosen
 * source before drawing. A loadable helper picture takes precedence in all three steps. Otherwise
 * the track number decides: negative means the preload, zero the master output, positive a track
 * or one of its layers. Where a source is missing, the texture falls back to blacktex().
 */
#include "keystone/kvn_keystone2_element_content.h"

#include "clips/kvn_previewable.h"
#include "keystone/kvn_keystone_content_sources.h"
#include "media/kvn_texture_pool.h"
#include "widgets/kvn_skin_load_texture.h"

namespace {

// Types outside this set show black, even when a helper picture is chosen. Of these four,
// before_draw_and_render refreshes only 0 and 4.
bool content_type_has_source(int type) { return type == 0 || type == 4 || type == 5 || type == 7; }

}  // namespace

bool kvn_keystone2_element_content::has_helper_image(const wxString& helper_texture) {
    // "Video" is a reserved name that means no helper picture, so it never reaches the skin
    // loader.
    return !helper_texture.empty() && helper_texture != "Video";
}

GLuint kvn_keystone2_element_content::helper_image_texture(const kvn_keystone2_content_choice& choice) {
    if (!has_helper_image(choice.helper_texture)) return 0;
    const wxString key = choice.helper_texture_size + "/" + choice.helper_texture;
    // A picture that failed to load is not tried again on each call. Only the last failed key is
    // kept, and it includes the size, so the same name in another size still gets its own attempt.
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

GLuint kvn_keystone2_element_content::source_texture(const kvn_keystone2_content_choice& choice) {
    const int track = choice.video_track_number;
    if (track < 0) return choice.preload != nullptr ? choice.preload->get_preview_texture() : blacktex();
    if (sources_ == nullptr) return blacktex();
    if (track == 0) return sources_->master_output_texture();
    // Layer numbers count from 1; anything lower selects the whole track.
    if (choice.video_layer_number >= 1) {
        kvn_previewable* layer = sources_->layer(track, choice.video_layer_number);
        return layer != nullptr ? layer->get_preview_texture() : blacktex();
    }
    kvn_previewable* whole = sources_->track(track);
    return whole != nullptr ? whole->get_preview_texture() : blacktex();
}

GLuint kvn_keystone2_element_content::get_content_texture(const kvn_keystone2_content_choice& choice) {
    if (!content_type_has_source(choice.type)) return blacktex();
    if (const GLuint helper = helper_image_texture(choice); helper != 0) return helper;
    return source_texture(choice);
}

float kvn_keystone2_element_content::get_content_opacity(const kvn_keystone2_content_choice& choice) {
    if (helper_image_texture(choice) != 0) return 1.0f;
    const int track = choice.video_track_number;
    // A negative track without a preload is fully transparent, whereas a missing positive track
    // below stays opaque and so shows as solid black.
    if (track < 0) return choice.preload != nullptr ? choice.preload_opacity : 0.0f;
    if (track == 0 || sources_ == nullptr) return 1.0f;
    if (sources_->track(track) == nullptr) return 1.0f;
    if (choice.video_layer_number == 0) return sources_->master_opacity();
    return sources_->layer_opacity(track, choice.video_layer_number);
}

void kvn_keystone2_element_content::before_draw_and_render(const kvn_keystone2_content_choice& choice) {
    if (choice.type != 0 && choice.type != 4) return;
    if (helper_image_texture(choice) != 0) return;
    const int track = choice.video_track_number;
    // The master output is only read as a texture, so there is no previewable to update.
    if (track == 0) return;
    kvn_previewable* source = nullptr;
    if (track < 0) {
        source = choice.preload;
    } else if (sources_ != nullptr) {
        source = choice.video_layer_number >= 1 ? sources_->layer(track, choice.video_layer_number)
                                                : sources_->track(track);
    }
    if (source == nullptr) return;
    // The default size lets a preload update even when no sources are set.
    const kvn_preview_size size = sources_ != nullptr ? sources_->render_size() : kvn_default_preview_size;
    source->update_preview(size, true);
}
