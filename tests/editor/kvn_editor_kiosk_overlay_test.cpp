// Kiosk mode in the frame: the editor and the status field made through
// their engine slots and placed by the layout pass; the shell's kiosk
// overlay hook tints the whole canvas width red from the bottom up to the
// top of the editor less one status-field height. Pixels are read back
// from the GL window.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "app/composition/kvn_composition.h"
#include "app/kvn_composition_registry.h"
#include "app/kvn_engine_objects.h"
#include "editor/kvn_editor.h"
#include "editor/kvn_linksunten.h"
#include "kvn_editor_gl_fixture.h"
#include "support/kvn_test_pixels.h"
#include "widgets/kvn_main_layout.h"
#include "widgets/kvn_main_layout_host.h"

using kvn_editor_test::canvas_h;
using kvn_editor_test::canvas_w;

namespace {

using rgb = std::array<int, 3>;

// Within 3 of each channel (blending rounds once per layer).
::testing::AssertionResult near_colour(const rgb& seen, const rgb& wanted) {
    for (int i = 0; i < 3; ++i) {
        if (std::abs(seen[i] - wanted[i]) > 3) {
            return ::testing::AssertionFailure()
                   << "pixel (" << seen[0] << ", " << seen[1] << ", " << seen[2] << "), wanted (" << wanted[0] << ", "
                   << wanted[1] << ", " << wanted[2] << ") within 3 LSB";
        }
    }
    return ::testing::AssertionSuccess();
}

class EditorKioskOverlay : public kvn_editor_test::editor_gl_test {
protected:
    kvn_composition composition;
    kvn_test::composition_registry program_registry{composition};

    void SetUp() override {
        editor_gl_test::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        registry.reset();  // the composition's takes its place
        program_registry.make();
        composition.editor_slots().install(composition);
        kvn_engine_objects& objects = composition.engine_objects();
        objects.create(kvn_engine_object::editor);
        objects.create(kvn_engine_object::status_field);
        objects.add_to_top_layer(kvn_engine_object::status_field, program_registry.get());
        objects.add_to_top_layer(kvn_engine_object::editor, program_registry.get());
    }
    void TearDown() override {
        kvn_engine_objects& objects = composition.engine_objects();
        objects.destroy(kvn_engine_object::status_field);
        objects.destroy(kvn_engine_object::editor);
        composition.editor_slots().uninstall(composition);
        program_registry.reset();
        editor_gl_test::TearDown();
    }

    // One frame as the main canvas draws it, without ImGui's own output.
    std::vector<unsigned char> draw_frame() {
        setup_2d_view();
        reset_screen_rects();
        imgui_frame(1.0f, 1.0f, false, [this] {
            draw_main_layout(composition.config());
            composition.draw_kiosk_overlay();
        });
        return kvn_test::read_back_buffer(canvas_w, canvas_h);
    }
    static rgb at(const std::vector<unsigned char>& pixels, int x, int y_up) {
        const kvn_test::rgba p = kvn_test::pixel_at(pixels, canvas_w, x, y_up);
        return {p[0], p[1], p[2]};
    }
};

TEST_F(EditorKioskOverlay, TintsTheWholeWidthUpToTheEditorAndStatusFieldHeightInKioskMode) {
    kvn_editor* editor = composition.editor();
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(composition.status_field(), nullptr);
    ASSERT_EQ(main_layout_host()->editor().target(), editor);

    const int status_px = static_cast<int>(30.0f * get_content_scale());
    const int tint_top = canvas_h - status_px;  // editor height + status field height
    const int left = 50;                        // inside the editor
    const int right = canvas_w - 3;             // right of the splitter: nothing drawn there
    const rgb black{0, 0, 0};
    const rgb editor_grey{38, 38, 38};   // 0.15
    const rgb red_on_black{77, 0, 0};    // 0.3 red over black
    const rgb red_on_grey{103, 27, 27};  // 0.3 red over 0.15 grey

    std::vector<unsigned char> pixels = draw_frame();
    EXPECT_TRUE(near_colour(at(pixels, right, 5), black)) << "no tint outside kiosk mode";
    EXPECT_TRUE(near_colour(at(pixels, left, tint_top - 20), editor_grey));

    editor->enter_kiosk_mode();
    pixels = draw_frame();
    EXPECT_TRUE(near_colour(at(pixels, right, 2), red_on_black)) << "bottom right";
    EXPECT_TRUE(near_colour(at(pixels, right, tint_top - 3), red_on_black)) << "top right";
    EXPECT_TRUE(near_colour(at(pixels, left, tint_top - 20), red_on_grey)) << "over the editor";
    EXPECT_TRUE(near_colour(at(pixels, 0, tint_top - 20), red_on_grey)) << "left edge";
    EXPECT_TRUE(near_colour(at(pixels, right, tint_top + 3), black)) << "above the tint";
    EXPECT_TRUE(near_colour(at(pixels, left, tint_top + 3), editor_grey)) << "above the tint";
}

}  // namespace
