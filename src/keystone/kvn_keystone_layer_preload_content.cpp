/*
 * Answers the content calls from the preload clip, finding its preview interface by a run-time
 * cast and its opacity directly.
 */
#include "keystone/kvn_keystone_layer_preload_content.h"

#include "clips/layers/kvn_layer_preload.h"
#include "media/textures/kvn_texture_pool.h"

GLuint kvn_keystone_layer_preload_content::content_preview_texture() {
    // The pointer form of the cast gives null instead of throwing.
    auto* preview = dynamic_cast<kvn_previewable*>(&preload_);
    return preview != nullptr ? preview->get_preview_texture() : blacktex();
}

float kvn_keystone_layer_preload_content::content_opacity() { return static_cast<float>(preload_.get_layer_opacity()); }

void kvn_keystone_layer_preload_content::render_content_preview(kvn_preview_size size) {
    if (auto* preview = dynamic_cast<kvn_previewable*>(&preload_)) preview->update_preview(size, true);
}
