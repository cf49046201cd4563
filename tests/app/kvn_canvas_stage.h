// A top-layer widget for tests in the running program: each frame it sets a
// flat projection over the main canvas (canvas pixels, y up, unless the stage
// asks for other units), lets the stage draw with an identity model-view
// matrix, restores both matrices and counts the frame.
#pragma once
#include <utility>

#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/system/kvn_shell_state.h"
#include "widgets/kvn_widget.h"
#include "widgets/kvn_widget_kind.h"

namespace kvn_test {

class canvas_stage : public kvn_widget {
public:
    int get_type_id() const override { return kvn_widget_kind::panel; }
    void draw() final {
        const auto width = static_cast<float>(kvn_shell::canvas_width());
        const auto height = static_cast<float>(kvn_shell::canvas_height());
        const auto [right, top] = view_size(width, height);
        matrix_mode_projection();
        push_matrix();
        load_identity_matrix();
        set_ortho(0.0f, right, 0.0f, top, -1.0f, 1.0f);
        matrix_mode_modelview();
        push_matrix();
        load_identity_matrix();
        draw_stage(width, height);
        pop_matrix();
        matrix_mode_projection();
        pop_matrix();
        matrix_mode_modelview();
        ++frames;
    }

    int frames = 0;

protected:
    // The projection's right and top edge; canvas pixels by default.
    virtual std::pair<float, float> view_size(float canvas_width, float canvas_height) const {
        return {canvas_width, canvas_height};
    }
    virtual void draw_stage(float canvas_width, float canvas_height) = 0;
};

}  // namespace kvn_test
