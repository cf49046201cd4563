// Widget drawing tests under Xvfb: a widget registry and a shown GL window
// of Width x Height pixels per test, registered as the main canvas, with the
// program's UI font for labels and the pointer parked in the top right
// corner. prepare_frame sets the layout projection (17 units across, y up),
// clears to black and draws in blue; pixels reads the window back.
#pragma once
#include <gtest/gtest.h>

#include <wx/glcanvas.h>

#include <memory>
#include <optional>
#include <vector>

#include "foundation/gl/kvn_gl_blend_scopes.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_shadow.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/text/kvn_gltext_renderer.h"
#include "kvn_dispatch_test_support.h"
#include "kvn_widget_test_support.h"
#include "support/kvn_scoped_install.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_gl.h"
#include "support/kvn_test_pixels.h"
#include "support/kvn_test_working_folder.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/kvn_label_text_renderer.h"
#include "widgets/kvn_screen_rects.h"

namespace kvn_test {

// Outside the template: g++ 12 fails on this assignment inside one.
inline void forget_gl_shadow() { gl_shadow() = kvn_gl_shadow{}; }

template <int Width, int Height>
class widget_drawing_test : public registry_test {
protected:
    void SetUp() override {
        ASSERT_TRUE(require_gui()) << "needs a display (run under xvfb-run)";
        window = std::make_unique<gl_window>(Width, Height);
        ASSERT_TRUE(window->ok()) << "no GL 3.2 compatibility context";
        registry_test::SetUp();
        forget_gl_shadow();
        kvn_shell::set_canvas_size(Width, Height);
        kvn_shell::set_main_windows(window->canvas()->GetParent(), window->canvas());
        program_folder.emplace(KVN_TEST_PROGRAM_FOLDER);  // the UI font lives there
        renderer = std::make_unique<gltext_renderer>();
        renderer_installed.emplace(*renderer);
        reset_screen_rects();
        track_hovered_widget({});
        point_at(Width - 1, Height - 1);  // the pointer away from the widgets
    }
    void TearDown() override {
        if (!window || !window->ok()) return;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        track_hovered_widget({});
        reset_screen_rects();
        renderer_installed.reset();
        renderer.reset();
        program_folder.reset();
        registry_test::TearDown();
        kvn_shell::set_main_windows(nullptr, nullptr);
        kvn_shell::set_canvas_size(0, 0);
        window.reset();
    }

    static void prepare_frame() { begin_layout_frame(Width, Height, 0.0f, 0.0f, 1.0f, 1.0f); }

    // RGBA rows bottom-up, and one pixel of them (x, y from the lower left).
    static std::vector<unsigned char> pixels() { return read_back_buffer(Width, Height); }
    static rgba at(const std::vector<unsigned char>& p, int x, int y) { return pixel_at(p, Width, x, y); }

    std::unique_ptr<gl_window> window;
    std::unique_ptr<gltext_renderer> renderer;
    std::optional<kvn_scoped_install<gltext_renderer>> renderer_installed;
    std::optional<scoped_cwd> program_folder;
};

}  // namespace kvn_test
