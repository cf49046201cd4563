// The layer's texture matrix on the CPU: output points mapped to texture
// points against the closed forms of each scale mode, and the presets.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "clips/layers/kvn_layer_matrix.h"

namespace {

using point = std::array<double, 2>;

// The matrix is column-major, so elements 0, 4 and 12 form the x row and 1, 5 and 13 the y row.
// The point counts as (x, y, 0, 1) and nothing divides by w, which holds only while the matrix
// stays affine.
point map_point(const kvn_mat4& m, point c) {
    return {m[0] * c[0] + m[4] * c[1] + m[12], m[1] * c[0] + m[5] * c[1] + m[13]};
}

// Fields not set here keep the struct's defaults. The fill case expects the identity from just
// these five, so the defaults must mean no shift, no turn and actual size.
kvn_layer_matrix_input hd_input(double mw, double mh, int mode) {
    kvn_layer_matrix_input in;
    in.media_width = mw;
    in.media_height = mh;
    in.render_width = 1920;
    in.render_height = 1080;
    in.scale_mode = mode;
    return in;
}

// The matrix leads from the output to the texture, the inverse of what is seen: a picture twice as
// large halves the distances from the centre.
TEST(LayerMatrix, ScaleModesMapOutputPointsAsTheirClosedFormsSay) {
    using namespace kvn_layer_scale_mode;
    struct matrix_case {
        const char* what;
        kvn_layer_matrix_input in;
        // texture point for an output point c and the translation t
        point (*expected)(point c);
    };
    auto translated = hd_input(1280, 720, fill);
    translated.translation_x = 0.75;  // u = 0.5
    translated.translation_y = 0.25;  // v = -0.5
    // Scale 0.2 is actual size, so s = 0.4 / 0.2 = 2, and the output corner (1, 1) reads the
    // texture at 0.5 + 0.5 / 2 = 0.75.
    auto doubled = hd_input(1920, 1080, fill);
    doubled.scale = 0.4;  // s = 2
    auto placed = hd_input(640, 480, pixelwise);
    placed.px = 100;
    placed.py = 200;
    placed.sx = 320;
    placed.sy = 240;
    const matrix_case cases[] = {
        {"fill: the identity", hd_input(640, 480, fill), [](point c) { return c; }},
        {"fill translated: c + t", translated,
         [](point c) {
             return point{c[0] + 0.5, c[1] - 0.5};
         }},
        {"scale 2 about the centre", doubled,
         [](point c) {
             return point{0.5 + (c[0] - 0.5) / 2, 0.5 + (c[1] - 0.5) / 2};
         }},
        {"aspect, square media: border columns", hd_input(1080, 1080, aspect),
         [](point c) {
             // The square picture covers 1080 of 1920 columns, from c = 0.21875 to 0.78125. At c =
             // 0 this gives about -0.39, outside the texture, which is the border.
             return point{0.5 + (c[0] - 0.5) * (16.0 / 9.0), c[1]};
         }},
        {"aspect, tall output ratio below the media's", hd_input(3840, 1080, aspect),
         [](point c) {
             // The ratio 3.556 over 1.778 is 2, so the picture fills the width and only the rows
             // from 0.25 to 0.75.
             return point{c[0], 0.5 + (c[1] - 0.5) * (3840.0 / 1080.0) / (1920.0 / 1080.0)};
         }},
        {"1:1: one media pixel per output pixel", hd_input(960, 540, one_to_one),
         [](point c) {
             return point{0.5 + (c[0] - 0.5) * 2, 0.5 + (c[1] - 0.5) * 2};
         }},
        {"pixelwise: the placed rectangle", placed,
         [](point c) {
             return point{(1920 * c[0] - 100) / 320, (1080 * c[1] - 200) / 240};
         }},
    };
    // Three points off one line fix an affine map, and (0, 0), (1, 1) and (0.25, 0.75) are such;
    // the points off the diagonal also show swapped axes.
    const point probes[] = {{0, 0}, {1, 1}, {0.25, 0.75}, {0.5, 0.5}, {0.9, 0.1}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const kvn_mat4 m = kvn_layer_texture_matrix(k.in);
        for (const point& c : probes) {
            const point got = map_point(m, c);
            const point want = k.expected(c);
            EXPECT_NEAR(got[0], want[0], 1e-4) << "at " << c[0] << "," << c[1];
            EXPECT_NEAR(got[1], want[1], 1e-4) << "at " << c[0] << "," << c[1];
        }
    }
}

TEST(LayerMatrix, AQuarterTurnOnAWideOutputKeepsRightAnglesAndLengths) {
    auto in = hd_input(1080, 1080, kvn_layer_scale_mode::aspect);
    in.rotation = 0.75;
    const kvn_mat4 m = kvn_layer_texture_matrix(in);
    // Output steps of equal pixel length along x and y.
    const point o = map_point(m, {0.5, 0.5});
    const point x = map_point(m, {0.5 + 100.0 / 1920, 0.5});
    const point y = map_point(m, {0.5, 0.5 + 100.0 / 1080});
    const point dx{x[0] - o[0], x[1] - o[1]};
    const point dy{y[0] - o[0], y[1] - o[1]};
    EXPECT_NEAR(dx[0] * dy[0] + dx[1] * dy[1], 0.0, 1e-6);
    // The lengths may be compared because the media is square: one texture unit is 1080 pixels
    // along both axes.
    EXPECT_NEAR(std::hypot(dx[0], dx[1]), std::hypot(dy[0], dy[1]), 1e-5);
    EXPECT_NEAR(o[0], 0.5, 1e-5);
    EXPECT_NEAR(o[1], 0.5, 1e-5);
}

// The sizes agree with halving until the width is at most 512: 3840, 1920, 960, 480. A width of
// exactly 512 stays.
TEST(LayerMatrix, ARestingPreloadWorksAtTheReducedRenderSize) {
    EXPECT_EQ(kvn_resting_preload_size(3840, 2160), std::make_pair(480.0, 270.0));
    EXPECT_EQ(kvn_resting_preload_size(512, 288), std::make_pair(512.0, 288.0));
    EXPECT_EQ(kvn_resting_preload_size(1024, 576), std::make_pair(512.0, 288.0));

    kvn_layer_matrix_input in;
    in.media_width = 240;
    in.media_height = 135;
    in.render_width = 3840;
    in.render_height = 2160;
    in.scale_mode = kvn_layer_scale_mode::one_to_one;
    in.resting_preload = true;
    // 1:1 against 480 x 270: the media covers half of the reduced output.
    const point corner = map_point(kvn_layer_texture_matrix(in), {0, 0});
    // 480 / 240 = 2 puts the corner at -0.5. The full render size would give 3840 / 240 = 16 and
    // -7.5.
    EXPECT_NEAR(corner[0], 0.5 - 0.5 * 2, 1e-5);
    EXPECT_NEAR(corner[1], 0.5 - 0.5 * 2, 1e-5);
}

TEST(LayerMatrix, SizelessMediaGiveTheIdentityAndAnEmptyPlacementShowsNothing) {
    for (const auto& [w, h] : {std::pair{0.0, 1080.0}, std::pair{1920.0, 0.0}, std::pair{0.0, 0.0}}) {
        const kvn_mat4 m = kvn_layer_texture_matrix(hd_input(w, h, kvn_layer_scale_mode::aspect));
        EXPECT_EQ(m, mat4_identity());
    }
    // Each size is zero once on its own, since a division by either one would put infinities into
    // the matrix.
    for (const auto& [sx, sy] : {std::pair{0, 240}, std::pair{320, 0}}) {
        auto in = hd_input(640, 480, kvn_layer_scale_mode::pixelwise);
        in.sx = sx;
        in.sy = sy;
        const kvn_mat4 m = kvn_layer_texture_matrix(in);
        for (float e : m) EXPECT_TRUE(std::isfinite(e));
        for (const point& c : {point{0, 0}, point{0.5, 0.5}, point{1, 1}}) {
            const point got = map_point(m, c);
            // One coordinate outside 0..1 is enough for a point to miss the picture.
            EXPECT_TRUE(got[0] < 0 || got[0] > 1 || got[1] < 0 || got[1] > 1) << "inside the texture";
        }
    }
}

TEST(LayerMatrix, PresetLinesGiveFourNumbersOrNone) {
    using numbers = std::array<int, 4>;
    // The label has a digit of its own, which must not count as a fifth number.
    EXPECT_EQ(kvn_parse_layer_preset("1920, 0, 1920, 1080 / FHD 2"), (numbers{1920, 0, 1920, 1080}));
    EXPECT_EQ(kvn_parse_layer_preset("10,20,30,40"), (numbers{10, 20, 30, 40})) << "no label";
    // The count is taken after the bad pieces are dropped: five pieces, of which x goes, leave the
    // four required.
    EXPECT_EQ(kvn_parse_layer_preset(" -5, x, 7, 8, 9 / pieces that are not numbers drop"), (numbers{-5, 7, 8, 9}));
    EXPECT_FALSE(kvn_parse_layer_preset("0, 0, 1920 / three"));
    EXPECT_FALSE(kvn_parse_layer_preset("1, 2, 3, 4, 5"));
    EXPECT_FALSE(kvn_parse_layer_preset("/ 1, 2, 3, 4")) << "the numbers after the slash are only a label";
}

}  // namespace
