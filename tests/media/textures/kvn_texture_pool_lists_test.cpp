// The pool's free and in-use lists: reuse of the lowest matching name,
// usage tags, the per-frame return of one-frame textures, trimming,
// clearing with the byte total, and textures prepared for the tracks.
#include <array>
#include <set>

// The foundation's view of the pool declares the same acquire and release:
// both headers together must leave every call unambiguous.
#include "foundation/gldraw/kvn_texture_pool.h"
#include "media/textures/kvn_texture_pool_budget.h"
#include "media/textures/kvn_texture_pool_fixture.h"

namespace {

using kvn_texture_pool_test::bytes;
using kvn_texture_pool_test::pool_test;
using PoolLists = pool_test;

// Moves pool textures between in use and free and tells reuse from creation by comparing GL names.
// Most tests take same-sized textures through acquire_vga, give them back by explicit release, by
// tag or by the per-frame return, then acquire again or ask GL whether a name still exists. The
// fixture empties the pool around each test, so byte totals start at zero. Since a reuse shows
// only as an equal name, the order of acquires and releases in a test is part of what it checks.
constexpr std::array<float, 4> pool_red{1.0f, 0.0f, 0.0f, 1.0f};
constexpr int pool_no_pressure = 0;
// The pressure test also passes 1, to pin that the level just below this one deletes nothing.
constexpr int pool_budget_reached = 2;

// Size and kind are the same in each call, so only the format decides whether a free texture
// matches. The tag takes no part in matching: a texture released as kept comes back for a
// one_frame request.
GLuint acquire_vga(int tag, GLenum format = GL_RGBA8) {
    return acquire_pooled_texture(640, 480, tag, kvn_texture_kind::uncompressed, format);
}

// Tells a deleted texture from one that is merely free: glIsTexture stays true for a free texture,
// because its GL object still exists.
bool pool_gl_knows(GLuint texture) { return glIsTexture(texture) == GL_TRUE; }

TEST_F(PoolLists, ReleasedTextureComesBackWithItsContentForTheSameDescriptionOnly) {
    GLuint texture = acquire_vga(kvn_texture_usage::kept);
    // The release below sets texture to 0, so the name is copied first for the later comparisons.
    const GLuint name = texture;
    EXPECT_EQ(bound_2d(), name) << "a new texture is left bound";
    clear_texture(texture, pool_red.data());
    release_pooled_texture(texture);
    EXPECT_EQ(texture, 0u) << "the caller's variable is cleared";

    // Asked for while the GL_RGBA8 texture is free, so a match that ignored the format would hand
    // that one out here.
    GLuint other_format = acquire_vga(kvn_texture_usage::one_frame, GL_RGBA);
    EXPECT_NE(other_format, name) << "GL_RGBA is another description than GL_RGBA8";
    // The new GL_RGBA texture was left bound; without this reset the check for binding 0 below
    // would see that texture instead.
    glBindTexture(GL_TEXTURE_2D, 0);
    const GLuint again = acquire_vga(kvn_texture_usage::one_frame);
    EXPECT_EQ(again, name);
    EXPECT_EQ(bound_2d(), 0u) << "a reused texture is not bound";
    const bytes pixels = kvn_test::read_texture(again, 640, 480);
    EXPECT_EQ(kvn_test::pixel_at(pixels, 640, 320, 240), (kvn_test::rgba{255, 0, 0, 255}))
        << "a reused texture keeps what it last held (exact)";

    // Its tag is now 1: the per-frame return frees it again.
    return_one_frame_textures(pool_no_pressure);
    EXPECT_EQ(acquire_vga(kvn_texture_usage::kept), name);
}

TEST_F(PoolLists, TheLowestMatchingFreeNameIsReusedFirst) {
    GLuint first = acquire_vga(kvn_texture_usage::kept);
    GLuint second = acquire_vga(kvn_texture_usage::kept);
    // GL promises no order for generated names, so the lower one is computed. With ascending
    // names, the release order below would make a pool that reuses the first one returned give
    // back the higher name.
    const GLuint lowest = std::min(first, second);
    release_pooled_texture(second);  // the higher one goes back first
    release_pooled_texture(first);
    EXPECT_EQ(acquire_vga(kvn_texture_usage::kept), lowest);
}

TEST_F(PoolLists, ReleasingZeroOrAForeignTextureChangesNothing) {
    GLuint none = 0;
    release_pooled_texture(none);
    EXPECT_EQ(none, 0u);
    GLuint foreign = 0;
    glGenTextures(1, &foreign);
    // A separate copy goes to the release, so foreign still holds the name for the comparison and
    // for glDeleteTextures.
    GLuint variable = foreign;
    release_pooled_texture(variable);
    EXPECT_EQ(variable, foreign) << "the variable keeps a name the pool did not make";
    EXPECT_FALSE(is_pooled_texture(foreign));
    glDeleteTextures(1, &foreign);

    GLuint pooled = acquire_vga(kvn_texture_usage::kept);
    // The first release clears pooled, so the second needs its own copy of the name to reach a
    // texture that is already free.
    GLuint copy = pooled;
    release_pooled_texture(pooled);
    release_pooled_texture(copy);
    EXPECT_EQ(copy, 0u) << "releasing a free texture again only clears the variable";
    // One texture of 1,228,800 bytes: a free texture stays in the total, and the second release
    // does not subtract it.
    EXPECT_EQ(pooled_texture_bytes(), 640 * 480 * 4);
}

TEST_F(PoolLists, ByteTotalCountsBlocksAndPixelsAndTrimDeletesFreeFrameTextures) {
    const GLuint dxt5 =
        acquire_pooled_texture(1920, 1080, kvn_texture_usage::one_frame, kvn_texture_kind::dxt5, 0x83F3);
    const GLuint rgb =
        acquire_pooled_texture(1920, 1080, kvn_texture_usage::one_frame, kvn_texture_kind::uncompressed, GL_RGB);
    // DXT5 takes 16 bytes for each 4 x 4 block: 480 * 270 * 16 = 2,073,600. GL_RGB counts 3 bytes
    // a pixel: 1920 * 1080 * 3 = 6,220,800.
    EXPECT_EQ(pooled_texture_bytes(), 2073600 + 6220800);

    // Released on its own before the tag return below, so it is free with tag 0 while the 32 x 32
    // texture becomes free with tag 2. That difference decides which of the two the trim deletes.
    GLuint released = acquire_pooled_texture(64, 64, kvn_texture_usage::kept, kvn_texture_kind::uncompressed, GL_BGRA);
    const GLuint released_name = released;
    release_pooled_texture(released);  // free with tag 0
    const GLuint kept = acquire_pooled_texture(32, 32, kvn_texture_usage::kept, kvn_texture_kind::dxt1, 0x83F0);
    release_pooled_textures_with_tag(kvn_texture_usage::kept);  // free with tag 2
    const GLuint held =
        acquire_pooled_texture(16, 16, kvn_texture_usage::one_frame, kvn_texture_kind::uncompressed, GL_BGR);
    // Free and in-use textures both count: 16,384 for GL_BGRA, 512 for DXT1 at half a byte a
    // pixel, and 768 for GL_BGR at 3 bytes.
    EXPECT_EQ(pooled_texture_bytes(), 2073600 + 6220800 + 64 * 64 * 4 + 32 * 32 / 2 + 16 * 16 * 3);

    // The trim takes free textures only, so the three one-frame textures must go back first.
    release_pooled_textures_with_tag(kvn_texture_usage::one_frame);
    trim_free_textures();
    EXPECT_FALSE(pool_gl_knows(dxt5));
    EXPECT_FALSE(pool_gl_knows(rgb));
    EXPECT_FALSE(pool_gl_knows(held));
    EXPECT_FALSE(pool_gl_knows(released_name)) << "an explicitly released texture (tag 0) is trimmed too";
    EXPECT_TRUE(pool_gl_knows(kept)) << "a free texture with tag 2 stays";
    EXPECT_FALSE(is_pooled_texture(dxt5));
    EXPECT_EQ(pooled_texture_bytes(), 32 * 32 / 2);

    clear_texture_pool();
    EXPECT_FALSE(pool_gl_knows(kept));
    EXPECT_EQ(pooled_texture_bytes(), 0);
}

TEST_F(PoolLists, OnlyOneFrameTexturesAreFreeAfterThePerFrameReturn) {
    // The three textures differ only in their tags, so any of them that became free could answer
    // the acquires below.
    const GLuint frame_texture = acquire_vga(kvn_texture_usage::one_frame);
    const GLuint kept = acquire_vga(kvn_texture_usage::kept);
    const GLuint effect = acquire_vga(kvn_texture_usage::effect_pass);
    return_one_frame_textures(pool_no_pressure);

    // Two acquires, because only one texture should be free: the first takes it and the second has
    // to make a new name. Had another been freed as well, the second would have returned it.
    std::set<GLuint> taken{acquire_vga(kvn_texture_usage::kept)};
    taken.insert(acquire_vga(kvn_texture_usage::kept));
    EXPECT_TRUE(taken.count(frame_texture)) << "the one-frame texture was free";
    EXPECT_FALSE(taken.count(kept));
    EXPECT_FALSE(taken.count(effect)) << "tag 0 goes back only when the effect renderer returns it";
}

TEST_F(PoolLists, UnderPressureTheFrameReturnTrimsBeforeItFreesThisFramesTextures) {
    GLuint released = acquire_vga(kvn_texture_usage::kept);
    const GLuint released_name = released;
    release_pooled_texture(released);
    // GL_RGBA keeps this from picking up the free GL_RGBA8 texture, which has to stay free for the
    // trim.
    const GLuint frame_texture = acquire_vga(kvn_texture_usage::one_frame, GL_RGBA);

    return_one_frame_textures(1);
    EXPECT_TRUE(pool_gl_knows(released_name)) << "below the budget nothing is deleted";

    // Puts the texture back in use, so that the next return meets it as one of the current
    // frame's.
    const GLuint next_frame = acquire_vga(kvn_texture_usage::one_frame, GL_RGBA);
    EXPECT_EQ(next_frame, frame_texture);
    // The trim runs while frame_texture is still in use, and only then is it freed. In the other
    // order it would be deleted and made anew each frame under pressure.
    return_one_frame_textures(pool_budget_reached);
    EXPECT_FALSE(pool_gl_knows(released_name)) << "the free texture is trimmed";
    EXPECT_TRUE(pool_gl_knows(frame_texture)) << "this frame's texture is returned after the trim and stays";
    EXPECT_EQ(acquire_vga(kvn_texture_usage::one_frame, GL_RGBA), frame_texture);
}

TEST_F(PoolLists, PreparedTrackTexturesAreReusedByTheTracksAfterTheFrameReturn) {
    constexpr int tracks = 3;
    prealloc_track_textures(tracks, 320, 180);
    const std::int64_t bytes_after = pooled_texture_bytes();
    EXPECT_EQ(bytes_after, tracks * 320 * 180 * 4);

    // After this the prepared textures must be free, or the loop would make new ones and raise the
    // byte total above 3 * 230,400 = 691,200.
    return_one_frame_textures(pool_no_pressure);
    std::set<GLuint> names;
    for (int track = 0; track < tracks; ++track) {
        names.insert(
            acquire_pooled_texture(320, 180, kvn_texture_usage::one_frame, kvn_texture_kind::uncompressed, GL_RGBA8));
    }
    // The set drops duplicates, so three names mean that no two tracks share a texture.
    EXPECT_EQ(names.size(), static_cast<std::size_t>(tracks));
    EXPECT_EQ(pooled_texture_bytes(), bytes_after) << "the tracks made no texture of their own";
    for (GLuint name : names) EXPECT_TRUE(pool_gl_knows(name));
}

}  // namespace
