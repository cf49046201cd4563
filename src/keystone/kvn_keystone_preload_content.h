// kvn_keystone_preload_content: a preload clip as the content of a mapping
// element it plays onto. The preload clip implements it; the element holds
// it through its content preload reference.
//
// GUI thread only.
#pragma once
#include <GL/glew.h>

#include "clips/kvn_previewable.h"

class kvn_keystone_preload_content {
public:
    virtual ~kvn_keystone_preload_content() = default;

    // The texture of the preload's preview.
    virtual GLuint content_preview_texture() = 0;
    // The preload's opacity.
    virtual float content_opacity() = 0;
    // Renders its preview at size (kvn_previewable::update_preview with
    // shading).
    virtual void render_content_preview(kvn_preview_size size) = 0;
};
