// A layer's preview shading drawn for real: a square checker through the
// layer into a 16:9 preview, read back and compared with where each scale
// mode, repeat mode and turn puts the picture.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "clips/kvn_clip.h"
#include "clips/kvn_preview_fixture.h"
#include "clips/layers/kvn_layer.h"
#include "foundation/config/kvn_config.h"
#include "kvn_layer_fixture.h"
#include "support/kvn_fake_clip_services.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_working_folder.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_lo_osc_fakes.h"
#include "widgets/kvn_main_frame_scope.h"

namespace {

using kvn_layer_test::sized_media;

// A square picture shown at full height covers 90 of the 160 columns, which leaves 35 border
// columns on either side.
constexpr int preview_w = 160;
constexpr int preview_h = 90;
constexpr int cells = 4;  // the checker is 4 x 4 texels

enum class seen { white, red, border };

// A clip whose output is a given texture.
class textured_clip : public kvn_clip {
public:
    using kvn_clip::kvn_clip;
    void show(GLuint texture) { output_texture = texture; }
};

// Used both to fill the texture and to predict the picture, so the two cannot drift apart. Cell
// (0, 0) is white and (1, 0) is red.
seen checker_cell(int i, int j) { return (i + j) % 2 == 0 ? seen::white : seen::red; }

// What the checker shows at texture point (s, t); nullopt near a cell edge.
std::optional<seen> expected_at(double s, double t, bool repeat_s, bool repeat_t) {
    // Repeating keeps the fraction alone, so -0.25 becomes 0.75. Without it the value passes
    // unchanged and may lie outside 0..1.
    auto axis = [](double v, bool repeat) -> std::optional<double> {
        if (repeat) v -= std::floor(v);
        return v;
    };
    const auto ws = axis(s, repeat_s);
    const auto wt = axis(t, repeat_t);
    const double fs = *ws * cells;
    const double ft = *wt * cells;
    // A point within 0.15 of a cell edge has no certain colour, as rounding in the drawing may put
    // it on either side. 1.9 is skipped, 1.8 is judged.
    const auto near_edge = [](double f) { return std::fabs(f - std::round(f)) < 0.15; };
    if (near_edge(fs) || near_edge(ft)) return std::nullopt;
    // Only an axis that does not repeat can get here out of range. The test must come before the
    // cast, which truncates towards zero and would turn -0.3 into cell 0.
    if (fs < 0 || fs >= cells || ft < 0 || ft >= cells) return seen::border;
    return checker_cell(static_cast<int>(fs), static_cast<int>(ft));
}

// Whatever is neither clear white nor clear red counts as border, including a half dimmed white of
// about 128. The result is therefore useful only at full opacity.
seen classify(const kvn_preview_test::rgba& p) {
    if (p[0] > 200 && p[1] > 200) return seen::white;
    if (p[0] > 200 && p[1] < 60) return seen::red;
    return seen::border;
}

class LayerPreview : public kvn_preview_test::preview_test {
protected:
    // A fatal failure in the base's SetUp returns from that function alone, so it has to be
    // checked here. Both service objects get their store before the clip and the layer are built
    // on them.
    void SetUp() override {
        preview_test::SetUp();
        if (HasFatalFailure()) return;
        frame = std::make_unique<kvn_test::main_frame_scope>();
        cfg = std::make_unique<kvn_test::scratch_config>();
        services.store = &**cfg;
        layer_services.store = &**cfg;
        registry = std::make_unique<kvn_widgetregistry>();
        checker = make_checker();
        clip = std::make_unique<textured_clip>(services);
        clip->set_media(&picture, true);
        clip->show(checker);
        layer = std::make_unique<kvn_layer>(layer_services);
        // The fixture's unique_ptr stays the owner of the clip; the layer gets a handle made from
        // the raw pointer.
        layer->set_clip(kvn_wptr<kvn_clip>(clip.get()));
    }
    // The layer goes before the clip it shows, and the clip gives up the picture before it is
    // destroyed. GoogleTest calls this even after a failed SetUp, hence the null check on the
    // clip.
    void TearDown() override {
        layer.reset();
        if (clip) clip->set_media(nullptr, true);
        clip.reset();
        glDeleteTextures(1, &checker);
        registry.reset();
        frame.reset();
        preview_test::TearDown();
    }

    static GLuint make_checker() {
        std::vector<kvn_preview_test::rgba> texels;
        for (int j = 0; j < cells; ++j) {
            // The row index j is the outer loop, so texel (i, j) lands at j * 4 + i and i runs
            // along s, as expected_at assumes.
            for (int i = 0; i < cells; ++i) {
                texels.push_back(checker_cell(i, j) == seen::white ? kvn_preview_test::white : kvn_preview_test::red);
            }
        }
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // The default minifying filter needs mipmaps, and just level 0 is uploaded here. Nearest
        // filtering also keeps the cells from blending into each other.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, cells, cells, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return texture;
    }

    // Updates the preview with the controls as they are now, so a test can change a control and
    // simply measure again.
    kvn_texture_pool_test::bytes render() {
        layer->update_preview({preview_w, preview_h}, true);
        return kvn_test::read_texture(layer->get_preview_texture(), preview_w, preview_h);
    }

    // Pixels that differ from the closed form (output point c to texture).
    int mismatches(const std::function<std::pair<double, double>(double, double)>& texture_point, bool repeat_s,
                   bool repeat_t) {
        // The closed form gets the centre of each pixel in 0..1 output coordinates, so column 0 is
        // 0.5 / 160 = 0.003125.
        const kvn_texture_pool_test::bytes pixels = render();
        int wrong = 0;
        // Each third row and column gives 30 x 54 = 1620 samples, spread over the whole preview.
        for (int y = 0; y < preview_h; y += 3) {
            for (int x = 0; x < preview_w; x += 3) {
                const auto [s, t] = texture_point((x + 0.5) / preview_w, (y + 0.5) / preview_h);
                const auto want = expected_at(s, t, repeat_s, repeat_t);
                // Points without a certain colour are left out, so 0 means that each judged sample
                // agreed.
                if (want && classify(kvn_test::pixel_at(pixels, preview_w, x, y)) != *want) ++wrong;
            }
        }
        return wrong;
    }

    // Picture (not border) pixels along row y and along column x.
    std::pair<int, int> picture_extent(int x, int y) {
        // One rendering serves both counts. They are totals of picture pixels and do not show
        // whether these are contiguous.
        const kvn_texture_pool_test::bytes pixels = render();
        int across = 0;
        int down = 0;
        for (int i = 0; i < preview_w; ++i)
            across += classify(kvn_test::pixel_at(pixels, preview_w, i, y)) != seen::border;
        for (int j = 0; j < preview_h; ++j)
            down += classify(kvn_test::pixel_at(pixels, preview_w, x, j)) != seen::border;
        return {across, down};
    }

    std::unique_ptr<kvn_test::main_frame_scope> frame;
    std::unique_ptr<kvn_test::scratch_config> cfg;
    std::unique_ptr<kvn_widgetregistry> registry;
    kvn_test::scoped_cwd program_folder{KVN_TEST_PROGRAM_FOLDER};
    kvn_layer_test::fake_layer_services layer_services;
    // An alias into layer_services, so it must be declared after it. Assigning to it changes the
    // size held by the services.
    std::pair<int, int>& render_size = layer_services.size;
    // The media size is independent of the 4 x 4 texture that the clip shows; the scale modes are
    // checked against this size.
    sized_media picture{1080, 1080};
    GLuint checker = 0;
    kvn_test::default_clip_services services;
    std::unique_ptr<textured_clip> clip;
    std::unique_ptr<kvn_layer> layer;
};

TEST_F(LayerPreview, ScaleModesPlaceTheCheckerWhereExpected) {
    using namespace kvn_layer_scale_mode;
    // The lambdas below run backwards, from output point to texture point. For a square picture x
    // = 0 gives 0.5 - 0.5 * 16 / 9 = -0.39, which is border; the picture lies between x = 0.219
    // and 0.781.
    constexpr double a = 16.0 / 9.0;

    layer->AspectMode.set_selection(fill);
    EXPECT_EQ(mismatches([](double x, double y) { return std::pair{x, y}; }, false, false), 0) << "Fill";

    layer->AspectMode.set_selection(aspect);
    EXPECT_EQ(mismatches(
                  [=](double x, double y) {
                      return std::pair{0.5 + (x - 0.5) * a, y};
                  },
                  false, false),
              0)
        << "Aspect: border columns";
    // The placement is the same as before, but s now wraps: -0.39 at the left edge becomes 0.61
    // and shows a cell instead of border.
    layer->Tiling.set_selection(1);
    EXPECT_EQ(mismatches(
                  [=](double x, double y) {
                      return std::pair{0.5 + (x - 0.5) * a, y};
                  },
                  true, false),
              0)
        << "Aspect with X rep: repeated sideways";
    // The layer keeps its controls from one section to the next, so the repetition has to be
    // switched off again.
    layer->Tiling.set_selection(0);

    // Half of a 1920 x 1080 output in each direction, hence the factor 2: the picture covers 0.25
    // to 0.75 on both axes.
    picture.set_size(960, 540);
    layer->AspectMode.set_selection(one_to_one);
    EXPECT_EQ(mismatches(
                  [](double x, double y) {
                      return std::pair{0.5 + (x - 0.5) * 2, 0.5 + (y - 0.5) * 2};
                  },
                  false, false),
              0)
        << "1:1";

    layer->AspectMode.set_selection(pixelwise);
    // PX and PY are the top left corner and SX and SY the size in output pixels. x = 0.25 is pixel
    // 480 and gives s = 0; x = 0.75 is pixel 1440 and gives s = 1.
    layer->PX.set_value(480);
    layer->PY.set_value(270);
    layer->SX.set_value(960);
    layer->SY.set_value(540);
    EXPECT_EQ(mismatches(
                  [](double x, double y) {
                      return std::pair{(1920 * x - 480) / 960, (1080 * y - 270) / 540};
                  },
                  false, false),
              0)
        << "Pixelwise";

    // On the doubled width x = 0.5 is pixel 1920 and gives s = 0, so the left half has negative s
    // and must be border.
    render_size = {3840, 1080};
    layer->AspectMode.set_selection(first_preset + 1);  // "1920, 0, 1920, 1080 / FHD 2"
    EXPECT_EQ(mismatches(
                  [](double x, double y) {
                      return std::pair{(3840 * x - 1920) / 1920, y};
                  },
                  false, false),
              0)
        << "the right output region";
}

TEST_F(LayerPreview, AQuarterTurnKeepsTheSquarePictureSquare) {
    layer->AspectMode.set_selection(kvn_layer_scale_mode::aspect);
    const auto upright = picture_extent(preview_w / 2, preview_h / 2);
    EXPECT_NEAR(upright.first, preview_h, 2);
    EXPECT_NEAR(upright.second, preview_h, 2);
    // A turn made in stretched 0..1 coordinates would give a picture of about 160 x 51 pixels.
    // Both extents must stay near 90, with 2 pixels allowed for the edges.
    layer->Rotation.setValue(0.75f);
    const auto turned = picture_extent(preview_w / 2, preview_h / 2);
    EXPECT_NEAR(turned.first, preview_h, 2);
    EXPECT_NEAR(turned.second, preview_h, 2);
}

TEST_F(LayerPreview, TheOpacityWeightsTheColour) {
    layer->AspectMode.set_selection(kvn_layer_scale_mode::fill);
    // Output point (1/8, 1/8) lies in the white cell (0, 0).
    const int x = preview_w / 8;
    // Integer division gives pixel (20, 11), close to the middle of the first cell and well away
    // from its edges.
    const int y = preview_h / 8;
    EXPECT_GT(kvn_test::pixel_at(render(), preview_w, x, y)[0], 240);
    layer->Opacity.setValue(0.5f);
    const auto dimmed = kvn_test::pixel_at(render(), preview_w, x, y);
    // Half of 255 is about 128. The pixel is read directly because classify would call such a grey
    // border.
    EXPECT_NEAR(dimmed[0], 128, 40);
    EXPECT_NEAR(dimmed[1], 128, 40);
}

TEST_F(LayerPreview, AnEmptyPlacementShowsNothingEvenWhenRepeated) {
    layer->AspectMode.set_selection(kvn_layer_scale_mode::pixelwise);
    layer->Tiling.set_selection(3);
    // A width of zero leaves nothing to divide by when mapping output to texture, and repetition
    // must not spread that over the preview.
    layer->SX.set_value(0);
    EXPECT_EQ(picture_extent(preview_w / 2, preview_h / 2), std::make_pair(0, 0));
}

TEST_F(LayerPreview, APreviewRequestIsAnsweredOnlyOnceTheLayerHasAClip) {
    kvn_preview_test::catching_sender sender;
    const kvn_test::lo_received_message request(
        "/kvn/track/1/layer/1/", [](lo_message m) { lo_message_add_string(m, "preview"); }, nullptr, &sender);
    // Built on the same services as the fixture's layer but never given a clip, so the clip is
    // what makes the difference between the two requests.
    kvn_layer never_given_a_clip{layer_services};
    never_given_a_clip.send_preview_image(request, "");
    EXPECT_TRUE(sender.sent.empty());

    layer->send_preview_image(request, "");
    EXPECT_EQ(sender.sent.size(), 1u);
}

}  // namespace
