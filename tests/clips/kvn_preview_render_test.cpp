// Rendering into a preview: no texture without a size, mirrored and
// upside-down sizes, a new texture after a size change, the shading hook
// and the one framebuffer all previews share.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/gldraw/kvn_framebuffer_object.h"
#include "foundation/gldraw/kvn_texture_pool.h"
#include "kvn_preview_fixture.h"
#include "media/textures/kvn_texture_pool_store.h"

namespace {

using namespace kvn_preview_test;

class PreviewRender : public preview_test {};

TEST_F(PreviewRender, WithoutASizeOrARealSourceThereIsNoTextureAndNothingIsAcquired) {
    preview_owner owner;
    // Taken before any render, so the comparison at the end shows that none of the refused calls
    // took memory from the pool.
    const auto pool_bytes = pooled_texture_bytes();
    EXPECT_FALSE(owner.has_preview_texture());
    EXPECT_EQ(owner.get_preview_texture(), blacktex());

    const std::pair<GLuint, kvn_preview_size> nothing_to_draw[] = {
        {0, {128, 128}}, {blacktex(), {128, 128}}, {source, {0, 128}}, {source, {-64, 0}}};
    for (const auto& [texture, size] : nothing_to_draw) {
        owner.render_preview(texture, size, false);
        // A refused render does not store its size either: the first two rows ask for 128 and the
        // width stays 0.
        EXPECT_EQ(owner.preview_width(), 0);
        EXPECT_EQ(owner.get_preview_texture(), blacktex());
    }
    owner.bind_preview_texture();
    EXPECT_EQ(bound_2d(), blacktex());
    EXPECT_EQ(pooled_texture_bytes(), pool_bytes);
    // Without a texture the result is an empty span, not a picture of the black texture.
    EXPECT_TRUE(owner.encode_preview_image().empty());
}

TEST_F(PreviewRender, NegativeSizesMirrorAndFlipButStoreTheAbsoluteSize) {
    struct render_case {
        const char* what;
        kvn_preview_size size;
        corners expected;
    };
    // A negative width swaps the corners within each row, a negative height swaps the rows, and
    // both together reverse the order of all four.
    const render_case cases[] = {
        {"upright", {64, 32}, upright},
        {"mirrored", {-64, 32}, {green, red, white, blue}},
        {"upside down", {64, -32}, {blue, white, red, green}},
        {"both", {-64, -32}, {white, blue, green, red}},
    };
    // One owner goes through all the cases. Their absolute size is the same, so each render has to
    // replace the picture the one before left behind.
    preview_owner owner;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        owner.render_preview(source, c.size, false);
        EXPECT_EQ(owner.preview_width(), 64);
        EXPECT_EQ(owner.preview_height(), 32);
        EXPECT_TRUE(owner.has_preview_texture());
        // Exact colours can be expected because the source uses nearest filtering and the corners
        // are read one pixel in from the edges.
        EXPECT_EQ(preview_corners(owner), c.expected);
    }
}

TEST_F(PreviewRender, ASizeChangeGivesTheTextureBackAndAcquiresOneOfTheNewSize) {
    preview_owner owner;
    owner.source = source;
    // The default size is 128 x 128, as the next checks show, so asking for it by number must not
    // change the texture.
    owner.update_preview_default();
    const GLuint first = owner.get_preview_texture();
    EXPECT_EQ(pooled_texture_size(GL_TEXTURE_2D, first), std::make_pair(128, 128));
    owner.update_preview({128, 128}, false);
    EXPECT_EQ(owner.get_preview_texture(), first) << "the same size keeps its texture";

    owner.update_preview({256, 64}, false);
    const GLuint second = owner.get_preview_texture();
    EXPECT_NE(second, first);
    EXPECT_EQ(pooled_texture_size(GL_TEXTURE_2D, second), std::make_pair(256, 64));
    EXPECT_EQ(preview_corners(owner), upright);
    // The old texture waits on the free list for the next taker of its size.
    EXPECT_EQ(acquire_pooled_texture(128, 128, kvn_texture_usage::kept, kvn_texture_kind::uncompressed, GL_RGBA8),
              first);

    // Gives the texture back but keeps the size. That is why the next get_preview_texture acquires
    // a 256 x 64 texture, where an owner that had no size returns the black one.
    owner.release_preview_texture();
    EXPECT_FALSE(owner.has_preview_texture());
    const GLuint third = owner.get_preview_texture();
    EXPECT_TRUE(owner.has_preview_texture());
    EXPECT_EQ(pooled_texture_size(GL_TEXTURE_2D, third), std::make_pair(256, 64));
}

TEST_F(PreviewRender, ShadingWrapsTheDrawOnlyWhenAskedAndLeavesTheCallersStateAlone) {
    // Sets a viewport, a depth test and matrices that differ from the usual defaults, so a render
    // that resets state instead of restoring it is noticed.
    set_viewport_int(3, 4, 40, 30);
    gl_enable(GL_DEPTH_TEST);
    matrix_mode_projection();
    load_identity_matrix();
    scale_matrix(0.5f, 0.25f, 1.0f);
    matrix_mode_modelview();
    load_identity_matrix();
    translate_matrix(0.125f, 0.0f, 0.0f);
    const auto modelview = get_matrix_copy_double(GL_MODELVIEW_MATRIX);
    const auto projection = get_matrix_copy_double(GL_PROJECTION_MATRIX);
    // The depth is compared as well as the top matrix, because a push without its pop can leave an
    // equal matrix on top.
    const std::size_t modelview_depth = get_matrix_stack(GL_MODELVIEW_MATRIX).size();
    const std::size_t projection_depth = get_matrix_stack(GL_PROJECTION_MATRIX).size();
    preview_owner owner;
    owner.render_preview_default(source, false);
    EXPECT_TRUE(owner.shading.empty());
    owner.render_preview_default(source, true);
    // One call with true before the draw and one with false after it; the render without shading
    // added none.
    EXPECT_EQ(owner.shading, (std::vector<bool>{true, false}));

    // Starts at -1, so a query that writes nothing cannot pass for framebuffer 0.
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ((std::vector<GLint>(viewport, viewport + 4)), (std::vector<GLint>{3, 4, 40, 30}));
    EXPECT_EQ(get_matrix_stack(GL_MODELVIEW_MATRIX).size(), modelview_depth);
    EXPECT_EQ(get_matrix_stack(GL_PROJECTION_MATRIX).size(), projection_depth);
    EXPECT_EQ(get_matrix_copy_double(GL_MODELVIEW_MATRIX), modelview);
    EXPECT_EQ(get_matrix_copy_double(GL_PROJECTION_MATRIX), projection);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << "the depth test is back on";
    // Turned off again so that the depth test does not stay on in the context after this test.
    gl_disable(GL_DEPTH_TEST);
}

TEST_F(PreviewRender, TheSharedFramebufferIsMadeAgainAfterTheLastOwnerDies) {
    // Holds as long as no other preview is alive, so this test needs every earlier owner to be
    // gone.
    ASSERT_EQ(kvn_previewable::shared_preview_framebuffer(), nullptr);
    {
        auto a = std::make_unique<preview_owner>();
        FramebufferObject* shared = kvn_previewable::shared_preview_framebuffer();
        ASSERT_NE(shared, nullptr);
        preview_owner b;
        EXPECT_EQ(kvn_previewable::shared_preview_framebuffer(), shared);
        // The first owner goes while `b` lives, which shows that the framebuffer belongs to all
        // the owners and not to the one it was made for.
        a.reset();
        EXPECT_EQ(kvn_previewable::shared_preview_framebuffer(), shared) << "one owner still lives";
    }
    EXPECT_EQ(kvn_previewable::shared_preview_framebuffer(), nullptr);

    preview_owner again;
    ASSERT_NE(kvn_previewable::shared_preview_framebuffer(), nullptr);
    // Drawing proves that the new framebuffer works and is not just a pointer that is set; the
    // mirrored size gives a result that differs from the source.
    again.render_preview(source, {-16, 16}, false);
    EXPECT_EQ(preview_corners(again), (corners{green, red, white, blue}));
}

}  // namespace

// Owners destroyed after the media cache at shut-down: the pool has gone
// and took its textures with it; the owner must not ask it for anything.
TEST_F(PreviewRender, AnOwnerOutlivingTheTexturePoolGoesQuietly) {
    auto owner = std::make_unique<preview_owner>();
    owner->source = source;
    owner->update_preview_default();
    // The owner must hold a texture here, or its destructor would have nothing to give back and
    // the test would show nothing.
    ASSERT_NE(owner->get_preview_texture(), 0u);
    // Takes the pool away while the owner is alive, the order described above for shut-down.
    pool_registration.reset();
    owner.reset();  // a throwing destructor would end the test binary
    // Registers a pool on the same store again, so the fixture ends with one in place as it began.
    pool_registration.emplace(store);
}
