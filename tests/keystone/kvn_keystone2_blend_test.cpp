// Edge blending through the whole mapping pass under Xvfb: grids with soft
// edges and black levels made by the editor's grid creation. Each cell is
// one projector's picture; where two cells show the same texture their
// strips fade them so that the projections, laid over each other on that
// texture, add up to one picture. Over a black picture the black levels
// lift everything outside the strips to their level.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "foundation/config/kvn_config.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_shadow.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/system/kvn_shell_state.h"
#include "keystone/elements/kvn_keystone2element_blacklevel.h"
#include "keystone/elements/kvn_keystone2element_softedge.h"
#include "kvn_keystone2_fixture.h"
#include "media/textures/kvn_texture_pool.h"
#include "media/textures/kvn_texture_pool_store.h"
#include "support/kvn_fake_keystone_content.h"
#include "support/kvn_test_gl.h"
#include "support/kvn_test_pixels.h"
#include "support/kvn_test_working_folder.h"

namespace {

using kvn_test::rgba;

constexpr int blend_width = 240;
constexpr int blend_height = 240;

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
        services.config().set_int("/performance/", "keystone_multisampling_size", 0);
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

    // The red channel at (x, y) in pixels, bilinear between the pixels'
    // centres (clamped to the picture).
    static double grey_between(const std::vector<rgba>& pixels, double x, double y) {
        const auto at = [&pixels](int column, int row) {
            column = std::clamp(column, 0, blend_width - 1);
            row = std::clamp(row, 0, blend_height - 1);
            return static_cast<double>(pixels.at(static_cast<std::size_t>(row * blend_width + column))[0]);
        };
        const double cx = x - 0.5;
        const double cy = y - 0.5;
        const int x0 = static_cast<int>(std::floor(cx));
        const int y0 = static_cast<int>(std::floor(cy));
        const double fx = cx - x0;
        const double fy = cy - y0;
        return (at(x0, y0) * (1.0 - fx) + at(x0 + 1, y0) * fx) * (1.0 - fy) +
               (at(x0, y0 + 1) * (1.0 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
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

// One cell of a created grid as a projector shows it: the part of the
// output it covers and the texture range its main element maps onto it.
struct blend_cell {
    double x1, y1, x2, y2;
    double u1, v1, u2, v2;
};

TEST_F(Keystone2Blend, TheCellsOfAGridAddUpToOnePictureAcrossEveryOverlap) {
    const rgba white{255, 255, 255, 255};
    sources.master_texture = texture(1, 1, &white);
    struct grid_case {
        std::int32_t columns, rows, overlap;
    };
    for (const grid_case& grid : {grid_case{2, 1, 10}, grid_case{1, 2, 10}, grid_case{3, 1, 10}, grid_case{2, 2, 20}}) {
        const std::string what = std::to_string(grid.columns) + " x " + std::to_string(grid.rows) + ", overlap " +
                                 std::to_string(grid.overlap) + " %";
        SCOPED_TRACE(what);
        editor().grid_overlap = grid.overlap;
        editor().create_grid(grid.columns, grid.rows, true, false);

        // Cells are numbered column by column from the top row.
        std::vector<blend_cell> cells;
        for (const auto& element : editor().elements()) {
            if (element->get_type() != kvn_keystone2element::type_plain) continue;
            const auto n = static_cast<std::int32_t>(cells.size());
            const double column = n / grid.rows;
            const double row = grid.rows - 1 - n % grid.rows;
            const auto& t = element->texture_rect;
            cells.push_back({column / grid.columns, row / grid.rows, (column + 1) / grid.columns, (row + 1) / grid.rows,
                             t[0], t[1], t[2], t[3]});
        }
        ASSERT_EQ(cells.size(), static_cast<std::size_t>(grid.columns * grid.rows));
        const std::vector<rgba> pixels = frame();

        // Bilinear reading is exact where the ramps are straight: texture
        // positions within two output pixels of a cell's texture end (where
        // a ramp starts or ends) are left out.
        double margin_u = 0.0;
        double margin_v = 0.0;
        for (const blend_cell& cell : cells) {
            margin_u = std::max(margin_u, 2.0 * (cell.u2 - cell.u1) / ((cell.x2 - cell.x1) * blend_width));
            margin_v = std::max(margin_v, 2.0 * (cell.v2 - cell.v1) / ((cell.y2 - cell.y1) * blend_height));
        }
        const auto near_an_end = [&cells](double t, double margin, bool along_u) {
            for (const blend_cell& cell : cells) {
                const double low = along_u ? cell.u1 : cell.v1;
                const double high = along_u ? cell.u2 : cell.v2;
                if (std::abs(t - low) < margin || std::abs(t - high) < margin) return true;
            }
            return false;
        };

        int overlapped = 0;
        int failures = 0;
        double worst = 255.0;
        std::string worst_at;
        constexpr int steps = 120;
        for (int i = 0; i <= steps; ++i) {
            const double u = static_cast<double>(i) / steps;
            if (near_an_end(u, margin_u, true) && u > 0.0 && u < 1.0) continue;
            for (int j = 0; j <= steps; ++j) {
                const double v = static_cast<double>(j) / steps;
                if (near_an_end(v, margin_v, false) && v > 0.0 && v < 1.0) continue;
                double sum = 0.0;
                int showing = 0;
                for (const blend_cell& cell : cells) {
                    if (u < cell.u1 || u > cell.u2 || v < cell.v1 || v > cell.v2) continue;
                    const double x = cell.x1 + (u - cell.u1) / (cell.u2 - cell.u1) * (cell.x2 - cell.x1);
                    const double y = cell.y1 + (v - cell.v1) / (cell.v2 - cell.v1) * (cell.y2 - cell.y1);
                    sum += grey_between(pixels, x * blend_width, y * blend_height);
                    ++showing;
                }
                ASSERT_GT(showing, 0) << "no cell shows texture (" << u << ", " << v << ")";
                overlapped += showing > 1 ? 1 : 0;
                if (std::abs(sum - 255.0) <= 2.0) continue;
                ++failures;
                if (std::abs(sum - 255.0) > std::abs(worst - 255.0)) {
                    worst = sum;
                    worst_at = testing::PrintToString(std::make_pair(u, v)) + " shown by " + std::to_string(showing);
                }
            }
        }
        EXPECT_EQ(failures, 0) << "texture positions off 255 +- 2; the worst " << worst << " at " << worst_at;
        EXPECT_GT(overlapped, steps) << "the samples reach into the overlaps";
    }
}

TEST_F(Keystone2Blend, BlackLevelsLiftOnlyOutsideTheStrips) {
    const rgba white{255, 255, 255, 255};
    const rgba black{0, 0, 0, 255};
    sources.master_texture = texture(1, 1, &white);
    editor().grid_overlap = 10;
    editor().create_grid(2, 1, true, true);
    ASSERT_EQ(count_kind(kvn_keystone2element::type_softedge), 2u) << "one strip each side of the seam";
    ASSERT_EQ(count_kind(kvn_keystone2element::type_blacklevel), 2u);

    // Each half shows 0.55 of the texture; the strips span the shared 0.1,
    // 0.1 / 0.55 of a half each side of the seam: x 0.409..0.591.
    std::vector<rgba> pixels = frame();
    for (int column : {10, 60, 95, 145, 180, 230}) EXPECT_EQ(grey_at(pixels, column), 255) << column;
    EXPECT_NEAR(grey_at(pixels, 119), 255.0 * (0.5 / 240.0) / (0.1 / 0.55 * 0.5), 3.0) << "the left strip's outer end";
    EXPECT_NEAR(grey_at(pixels, 120), 255.0 * (0.5 / 240.0) / (0.1 / 0.55 * 0.5), 3.0) << "the right strip's outer end";

    // A black picture: the black levels lift it to their level outside the
    // strips; the strips multiply black.
    sources.master_texture = texture(1, 1, &black);
    pixels = frame();
    const int lifted = static_cast<int>(std::lround(0.15 * 255.0));
    for (int column : {5, 50, 95, 145, 190, 235}) EXPECT_NEAR(grey_at(pixels, column), lifted, 1) << column;
    for (int column : {101, 115, 125, 139}) EXPECT_EQ(grey_at(pixels, column), 0) << column;
}

}  // namespace
