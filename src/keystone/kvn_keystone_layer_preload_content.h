// kvn_keystone_layer_preload_content: a preload clip (kvn_layer_preload) as
// the content of a mapping element: its preview texture, the opacity of its
// own layer settings, and its preview render. A preload without a preview
// (not a kvn_previewable) shows black and renders nothing. Lives for one
// request; the preload outlives it.
//
// GUI thread only.
#pragma once
#include "keystone/kvn_keystone_preload_content.h"

class kvn_layer_preload;

class kvn_keystone_layer_preload_content : public kvn_keystone_preload_content {
public:
    explicit kvn_keystone_layer_preload_content(kvn_layer_preload& preload) : preload_(preload) {}

    GLuint content_preview_texture() override;
    float content_opacity() override;
    void render_content_preview(kvn_preview_size size) override;

private:
    kvn_layer_preload& preload_;
};
