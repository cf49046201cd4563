// Edge blending through the whole mapping pass under Xvfb: a 2 x 1 grid
// with soft edges and black levels made by the editor's grid creation. The
// strips fade each half across the overlap so that the two projections add
// up, and over a black picture the black levels lift everything outside
// the strips to their level.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "foundation/config/kvn_config.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_shadow.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/system/kvn_shell_state.h"
#include "keystone/kvn_keystone2element_blacklevel.h"
#include "keystone/kvn_keystone2element_softedge.h"
#include "kvn_keystone2_fixture.h"
#include "media/kvn_texture_pool.h"
#include "media/kvn_texture_pool_store.h"
#include "support/kvn_fake_keystone_content.h"
#include "support/kvn_test_gl.h"
#include "support/kvn_test_pixels.h"
#include "support/kvn_test_working_folder.h"

namespace {

using kvn_test::rgba;

constexpr int blend_width = 200;
constexpr int blend_height = 20;

class Keystone2Blend : public kvn_test::keystone2_widget_test {
protected:
    void SetUp() override {
        ASSERT_TRUE(window.ok()) << "no GL 3.2 compatibility context (is DISPLAY set?)";
        gl_shadow() = kvn_gl_shadow{};
        kvn_shell::set_shutting_down(false);
        pool_registration.emplace(store);
        clear_texture_pool();
        create_shared_textures();
        program_folder.emplace(KVN_TEST_PROGRAM_FOLDER);
        services.size = {blend_width, blend_height};
        services.sources = &sources;
        {
            kvn_config_ref config;
            config->set_int("/performance/", "keystone_multisampling_size", 0);
        }
        keystone2_widget_test::SetUp();
        gl_disable(GL_DEPTH_TEST);
        gl_disable(GL_BLEND);
    }

    void TearDown() override {
        keystone2_widget_test::TearDown();
        if (!textures.empty()) glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        program_folder.reset();
        clear_texture_pool();
        release_texture_pool_framebuffer();
        pool_registration.reset();
    }

    GLuint texture(int width, int height, const rgba* texels) {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        glBindTexture(GL_TEXTURE_2D, 0);
        textures.push_back(name);
        return name;
    }

    // One frame of the mapping pass; the target's pixels, rows bottom-up.
    std::vector<rgba> frame() {
        const GLuint target = texture(blend_width, blend_height, nullptr);
        set_viewport_int(0, 0, blend_width, blend_height);
        matrix_mode_projection();
        load_identity_matrix();
        set_ortho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
        matrix_mode_modelview();
        load_identity_matrix();
        EXPECT_TRUE(editor().render_output(target));
        std::vector<rgba> pixels(static_cast<std::size_t>(blend_width * blend_height));
        glBindTexture(GL_TEXTURE_2D, target);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return pixels;
    }

    static int grey_at(const std::vector<rgba>& pixels, int column) {
        return pixels.at(static_cast<std::size_t>(blend_height / 2 * blend_width + column))[0];
    }

    std::size_t count_kind(std::int32_t type) {
        std::size_t count = 0;
        for (const auto& element : editor().elements()) count += element->get_type() == type ? 1 : 0;
        return count;
    }

    kvn_test::gl_window window{64, 64};
    kvn_texture_pool_store store;
    std::optional<kvn_texture_pool_registration> pool_registration;
    std::optional<kvn_test::scoped_cwd> program_folder;
    kvn_fake_keystone_content_sources sources;
    std::vector<GLuint> textures;
};

TEST_F(Keystone2Blend, TwoHalvesFadeAcrossTheOverlapAndAddUpAndBlackLevelsLiftOnlyOutsideTheStrips) {
    const rgba white{255, 255, 255, 255};
    const rgba black{0, 0, 0, 255};
    sources.master_texture = texture(1, 1, &white);
    editor().grid_overlap = 10;
    editor().create_grid(2, 1, true, true);
    ASSERT_EQ(count_kind(kvn_keystone2element::type_softedge), 2u) << "one strip each side of the seam";
    ASSERT_EQ(count_kind(kvn_keystone2element::type_blacklevel), 2u);

    // The strips span 10 % of a half each: columns 90..99 left of the seam,
    // 100..109 right of it; t 0 at each strip's inner edge.
    std::vector<rgba> pixels = frame();
    EXPECT_EQ(grey_at(pixels, 40), 255);
    EXPECT_EQ(grey_at(pixels, 160), 255);
    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE(testing::Message() << "column " << k << " of the strips");
        const double f = (k + 0.5) / 10.0;
        const int left = grey_at(pixels, 90 + k);
        const int right = grey_at(pixels, 100 + k);
        EXPECT_NEAR(left, 255.0 * (1.0 - f), 3.0);
        EXPECT_NEAR(right, 255.0 * f, 3.0);
        EXPECT_NEAR(left + right, 255, 3) << "equal fractions across the two strips add up";
    }

    // A black picture: the black levels lift it to their level outside the
    // strips; the strips multiply black.
    sources.master_texture = texture(1, 1, &black);
    pixels = frame();
    const int lifted = static_cast<int>(std::lround(0.15 * 255.0));
    for (int column : {5, 45, 85, 115, 160, 195}) EXPECT_NEAR(grey_at(pixels, column), lifted, 1) << column;
    for (int column : {92, 97, 102, 107}) EXPECT_EQ(grey_at(pixels, column), 0) << column;
}

}  // namespace
