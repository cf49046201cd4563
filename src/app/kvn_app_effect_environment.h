// kvn_app_effect_environment: what the program's effects read around them:
// the application's render size and the master output's pictures (its
// output of this or an earlier frame and its luminance), asked of the
// master output while it exists.
//
// GUI thread only.
#pragma once
#include <functional>

#include "render/kvn_effect_environment.h"

class kvn_render;

class kvn_app_effect_environment : public kvn_effect_environment {
public:
    // render_size outlives the environment; master_output answers the
    // master output while it exists, else null.
    kvn_app_effect_environment(kvn_render_size_source& render_size, std::function<kvn_render*()> master_output)
        : render_size_(render_size), master_output_(std::move(master_output)) {}

    std::pair<int, int> render_size() override { return render_size_.render_size(); }
    GLuint output_texture_delayed(int delay) override;
    float output_luminance_average() override;

private:
    kvn_render_size_source& render_size_;
    std::function<kvn_render*()> master_output_;
};
