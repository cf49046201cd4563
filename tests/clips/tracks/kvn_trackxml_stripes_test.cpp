// Each stored track draws its picture into its own stripe of the patch's
// preview picture: stripes of width / count pixels from the left, the
// columns left over keep what they held.
#include "clips/tracks/kvn_trackxml_fixture.h"

namespace kvn_trackxml_test {
namespace {

using rgba = kvn_preview_test::rgba;

// A patch whose preview picture is 128 x 16.
class wide_preview_patch : public remembering_patch {
public:
    int get_patch_preview_width() const override { return 128; }
};

bool same_colour(const rgba& got, const rgba& want) { return kvn_test::near_rgba(got, want, 3); }

class trackxml_stripes_test : public trackxml_test {
protected:
    void TearDown() override {
        manager.reset();
        for (GLuint t : textures) glDeleteTextures(1, &t);
        trackxml_test::TearDown();
    }
    GLuint solid(const rgba& colour) {
        textures.push_back(make_source({colour, colour, colour, colour}));
        return textures.back();
    }
    std::vector<GLuint> textures;
};

TEST_F(trackxml_stripes_test, three_tracks_fill_three_stripes_of_42_pixels_and_leave_the_last_two_columns) {
    // The fixture's manager goes before the new one takes its place.
    manager.reset();
    configure(3, 2, false);
    make_manager();
    const rgba colours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {255, 255, 0, 255}};
    for (unsigned t = 0; t < 3; ++t) {
        kvn_layer& layer = *track(t).place_clip(make_clip(solid(colours[t])), 0);
        layer.AspectMode.set_selection(kvn_layer_scale_mode::fill);
        track(t).render();
    }
    manager->select_track(2);
    wide_preview_patch patch;
    const rgba before{0, 0, 255, 255};
    patch.preview = solid(before);
    glBindTexture(GL_TEXTURE_2D, patch.preview);
    std::vector<rgba> blue(128 * 16, before);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 128, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, blue.data());
    glBindTexture(GL_TEXTURE_2D, 0);

    manager->store_tracks_into_patch(kvn_wptr<kvn_track_patch>(&patch), 3);

    const auto pixels = kvn_test::read_texture(patch.preview, 128, 16);
    // Stripe k shows the k-th stored track: the active one (2), then 1, 0.
    const rgba shown[] = {colours[2], colours[1], colours[0]};
    for (int x = 0; x < 128; ++x) {
        const rgba got = kvn_test::pixel_at(pixels, 128, x, 8);
        if (x >= 126) {
            EXPECT_TRUE(same_colour(got, before)) << "column " << x << " keeps its colour";
            continue;
        }
        const int stripe = x / 42;
        // The stripe's outline may cover its first and last columns.
        if (x % 42 == 0 || x % 42 == 41) {
            EXPECT_FALSE(same_colour(got, before)) << "column " << x << " belongs to stripe " << stripe;
            continue;
        }
        EXPECT_TRUE(same_colour(got, shown[stripe])) << "column " << x << " of stripe " << stripe << ": " << int(got[0])
                                                     << "," << int(got[1]) << "," << int(got[2]) << "," << int(got[3]);
    }
}

}  // namespace
}  // namespace kvn_trackxml_test
