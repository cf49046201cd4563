// The keystone editor's mapping pass under Xvfb, the target read back: the
// elements through the mask, a black level in front of the result, the
// pen's circle while the operator paints the mask, storage that follows
// the render size, and the multisample count clamped to the driver's
// limit.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "foundation/config/kvn_config.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_shadow.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/system/kvn_shell_state.h"
#include "keystone/domeprojection/kvn_domeprojection_maps.h"
#include "keystone/elements/kvn_bitmask.h"
#include "keystone/elements/kvn_bitmask_painter.h"
#include "keystone/kvn_dome_map_files.h"
#include "keystone/kvn_keystone2_fixture.h"
#include "keystone/outputs/kvn_keystone2_output_pass.h"
#include "media/textures/kvn_texture_pool.h"
#include "media/textures/kvn_texture_pool_store.h"
#include "support/kvn_fake_keystone_content.h"
#include "support/kvn_test_gl.h"
#include "support/kvn_test_pixels.h"
#include "support/kvn_test_working_folder.h"

namespace {

using kvn_test::rgba;

// Each channel is either 0 or 255, so a mixed, masked or half covered pixel cannot be taken for
// one of these.
constexpr rgba pass_red{255, 0, 0, 255};
constexpr rgba pass_green{0, 255, 0, 255};
constexpr rgba pass_blue{0, 0, 255, 255};
constexpr rgba pass_white{255, 255, 255, 255};
constexpr rgba pass_black{0, 0, 0, 255};
constexpr rgba pass_yellow{255, 255, 0, 255};

// A black level of its own kind: a yellow band over the left quarter of
// the output, counting its draws.
class pass_black_level : public kvn_keystone2element {
public:
    // The area and the 2 x 2 grid only satisfy the base class; draw_output below ignores them.
    // What counts is type_blacklevel, by which the pass tells this element from the others.
    explicit pass_black_level(kvn_keystone_editor_link& editor)
        : kvn_keystone2element(editor, {-0.5f, -0.5f, 0.5f, 0.5f}, {0.0f, 0.0f, 1.0f, 1.0f}, 2, 2, type_blacklevel) {}
    wxString get_type_label() const override { return "Black Level"; }
    void draw_output() override {
        ++draws;
        // Saves the texture enables of the units and the current colour, so the yellow and the
        // switched-off texturing do not leak into later draws. The active unit is not among these
        // bits, so the code ends on unit 0.
        glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
        // Texturing goes off on both units, or a texture still bound there would tint the yellow.
        glActiveTexture(GL_TEXTURE1);
        glDisable(GL_TEXTURE_2D);
        glActiveTexture(GL_TEXTURE0);
        glDisable(GL_TEXTURE_RECTANGLE);
        glDisable(GL_TEXTURE_2D);
        glColor4f(1.0f, 1.0f, 0.0f, 1.0f);
        // Covers x from 0 to 0.25 over the full height: columns 0 to 7 of a 32 pixel output. The
        // samples at 0.1 and 0.6 therefore fall inside and outside it.
        glBegin(GL_TRIANGLE_FAN);
        glVertex2f(0.0f, 0.0f);
        glVertex2f(0.0f, 1.0f);
        glVertex2f(0.25f, 1.0f);
        glVertex2f(0.25f, 0.0f);
        glEnd();
        glPopAttrib();
    }
    // Counts calls, not pixels, so a draw in the elements pass is noticed even when the mask hides
    // it.
    int draws = 0;
};

class Keystone2Pass : public kvn_test::keystone2_widget_test {
protected:
    void SetUp() override {
        ASSERT_TRUE(window.ok()) << "no GL 3.2 compatibility context (is DISPLAY set?)";
        // Reset before the first state call, since the recorded state must match a context that
        // has just been made.
        gl_shadow() = kvn_gl_shadow{};
        kvn_shell::set_shutting_down(false);
        // The pool works on the store registered here, so this comes before it is cleared and
        // before the editor is made.
        pool_registration.emplace(store);
        clear_texture_pool();
        program_folder.emplace(KVN_TEST_PROGRAM_FOLDER);
        // The base SetUp makes the editor from these services, so the size and the sources must be
        // in place by then.
        services.size = {32, 32};
        services.sources = &sources;
        keystone2_widget_test::SetUp();
        // Rows run bottom-up: red and blue are the lower left and right quarters, green and white
        // the upper ones. Four different corners give away a flip in either direction.
        checker = texture(2, 2, {pass_red, pass_blue, pass_green, pass_white});
        sources.master_texture = checker;
        gl_disable(GL_DEPTH_TEST);
        gl_disable(GL_BLEND);
    }

    void TearDown() override {
        keystone2_widget_test::TearDown();  // the editor's GL objects go while the context is current
        // These are the test's own textures, the checker and each frame's target; the error check
        // after it covers the editor's clean-up too.
        if (!textures.empty()) glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        program_folder.reset();
        // The pool is emptied and its framebuffer released while the store is still registered;
        // ending the registration first would leave these calls without their store.
        clear_texture_pool();
        release_texture_pool_framebuffer();
        pool_registration.reset();
    }

    GLuint texture(int width, int height, const std::vector<rgba>& texels) {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // With no texels GL only reserves storage, whose contents are undefined. That is enough
        // for a render target, but a picture must bring width * height texels.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     texels.empty() ? nullptr : texels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        // TearDown deletes what is listed here, so callers never free a texture themselves.
        textures.push_back(name);
        return name;
    }

    // One frame of the master output's mapping step at the services' size;
    // the target's pixels, rows bottom-up.
    std::vector<rgba> frame() {
        const auto [w, h] = services.size;
        // A new target for each frame, so pixels of an earlier frame cannot pass for this one's.
        // The pass has to write every pixel a test looks at.
        const GLuint target = texture(w, h, {});
        set_viewport_int(0, 0, w, h);
        matrix_mode_projection();
        load_identity_matrix();
        // The elements, the mask and the test's own black level are drawn in this unit square,
        // whatever the size in pixels.
        set_ortho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
        matrix_mode_modelview();
        load_identity_matrix();
        EXPECT_TRUE(editor().render_output(target));
        // Sized from the same w and h as the target, because the read back fills the whole texture
        // without checking the room.
        std::vector<rgba> pixels(static_cast<std::size_t>(w * h));
        glBindTexture(GL_TEXTURE_2D, target);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return pixels;
    }

    // The pixel at (u, v) of the unit square.
    rgba at(const std::vector<rgba>& pixels, double u, double v) const {
        const auto [w, h] = services.size;
        // Truncates to a pixel: at 32 x 32, (0.1, 0.9) is column 3 of row 28, index 899. Both
        // values must stay below 1; u = 1 would land in the next row without an error, and only an
        // index past the end throws.
        return pixels.at(static_cast<std::size_t>(static_cast<int>(v * h) * w + static_cast<int>(u * w)));
    }

    // Mask value value over the columns below fraction of the width.
    void mask_left(double fraction, std::uint8_t value) {
        kvn_bitmask& mask = editor().bitmask();
        for (int y = 0; y < mask.height(); ++y) {
            // The limit is cut to whole columns: half of 32 is 16, so columns 0 to 15 change and
            // the rest keep their value.
            for (int x = 0; x < static_cast<int>(fraction * mask.width()); ++x) {
                // Four bytes per pixel. Only the three colour bytes are set; the fourth is left as
                // it was.
                const std::size_t at = static_cast<std::size_t>((y * mask.width() + x) * 4);
                mask.pixels()[at] = mask.pixels()[at + 1] = mask.pixels()[at + 2] = value;
            }
        }
        // The loop changes only the copy in memory; the pass samples the texture, which stays as
        // it was until this upload.
        mask.upload_all();
    }

    void ask_samples(int samples) {
        // The editor already exists when a test calls this, so the new count takes effect with a
        // following frame().
        services.config().set_int("/performance/", "keystone_multisampling_size", samples);
    }

    // Declared first and so destroyed last, after the members whose clean-up may need the context.
    kvn_test::gl_window window{64, 64};
    kvn_texture_pool_store store;
    // Optional, so that TearDown can end the registration at the right moment and not leave it to
    // the order of the members.
    std::optional<kvn_texture_pool_registration> pool_registration;
    std::optional<kvn_test::scoped_cwd> program_folder;
    kvn_fake_keystone_content_sources sources;
    std::vector<GLuint> textures;
    GLuint checker = 0;
};

TEST_F(Keystone2Pass, TheDefaultGridShowsThePictureAndTheMaskHidesWhatItPaintsBlack) {
    ask_samples(0);
    std::vector<rgba> pixels = frame();
    // The points fall in pixel 3 or 28 of 32, well inside a quarter and away from the boundaries
    // at 16.
    struct corner {
        double u, v;
        rgba want;
    };
    const corner corners[] = {
        {0.1, 0.1, pass_red}, {0.9, 0.1, pass_blue}, {0.1, 0.9, pass_green}, {0.9, 0.9, pass_white}};
    for (const corner& c : corners) {
        SCOPED_TRACE(testing::Message() << c.u << ", " << c.v);
        EXPECT_TRUE(kvn_test::near_rgba(at(pixels, c.u, c.v), c.want, 2)) << "the element as composed, 2 LSB";
    }

    mask_left(0.5, 0);
    pixels = frame();
    // No tolerance: anything multiplied by a mask of 0 is exactly 0, while the coloured samples
    // are allowed 2 levels of rounding.
    EXPECT_TRUE(kvn_test::near_rgba(at(pixels, 0.1, 0.1), pass_black, 0)) << "masked";
    EXPECT_TRUE(kvn_test::near_rgba(at(pixels, 0.4, 0.9), pass_black, 0)) << "masked";
    EXPECT_TRUE(kvn_test::near_rgba(at(pixels, 0.9, 0.1), pass_blue, 2)) << "the mask's white half passes";
    // Overwrites the black half. Red 255 times 128/255 gives 128, and the alpha stays 255, so the
    // mask dims the colour only.
    mask_left(0.5, 128);
    pixels = frame();
    EXPECT_TRUE(kvn_test::near_rgba(at(pixels, 0.1, 0.1), rgba{128, 0, 0, 255}, 2)) << "grey halves the picture";

    editor().clear_elements();
    pixels = frame();
    // Alpha 0 is the sign of the cleared texture; an opaque black would mean that something had
    // still been drawn.
    EXPECT_TRUE(kvn_test::near_rgba(at(pixels, 0.9, 0.9), rgba{0, 0, 0, 0}, 0))
        << "no elements: the cleared element texture, through the mask";
}

TEST_F(Keystone2Pass, ABlackLevelIsDrawnOnlyInTheFinalPassInFrontOfTheResult) {
    ask_samples(0);
    auto& level = editor().make_element<pass_black_level>(editor());
    // The default picture element stays in the list, so the frame has both a masked picture and
    // the black level in front of it.
    editor().append_element(kvn_wptr<kvn_keystone2element>(&level));
    mask_left(1.0, 0);  // everything the elements pass drew is hidden
    const std::vector<rgba> pixels = frame();
    EXPECT_EQ(level.draws, 1) << "not in the elements pass";
    EXPECT_TRUE(kvn_test::near_rgba(at(pixels, 0.1, 0.5), pass_yellow, 0)) << "in front of the masked result";
    // Outside the yellow quarter the mask still hides the picture, so the black level covers no
    // more than it draws.
    EXPECT_TRUE(kvn_test::near_rgba(at(pixels, 0.6, 0.5), pass_black, 0));

    // The element stays in the editor and only its type leaves the set. The count below stays at 1
    // after a second frame, so it was skipped and not just covered.
    editor().output_types.erase(kvn_keystone2element::type_blacklevel);
    frame();
    EXPECT_EQ(level.draws, 1) << "a type outside the output types is not drawn";
}

TEST_F(Keystone2Pass, WhileTheOperatorPaintsOnTheKeystoneTabTheOutputShowsThePenCircle) {
    ask_samples(0);
    frame();
    mask_left(1.0, 0);  // a black output, so only the pen shows
    kvn_bitmask_painter& painter = editor().bitmask_painter();
    // The pen's dark red, apart from the picture.
    const auto pen_red = [](const rgba& pixel) { return pixel[0] > 120 && pixel[0] < 190 && pixel[1] == 0; };
    // Both conditions, the section being open and the tab showing, are needed for the pen; the
    // last two cases each take one away. The tool makes no difference.
    struct pen_case {
        const char* what;
        bool bitmask_mode;
        bool keystone_tab;
        std::int32_t tool;
        bool shows;
    };
    const pen_case cases[] = {
        {"painting on the Keystone tab", true, true, kvn_bitmask_painter::tool_brush, true},
        {"the Polygon too: the output always shows the pen", true, true, kvn_bitmask_painter::tool_polygon, true},
        {"another tab is showing", true, false, kvn_bitmask_painter::tool_brush, false},
        {"the Bitmap section is closed", false, true, kvn_bitmask_painter::tool_brush, false},
    };
    for (const pen_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round sets the mode, the tab, the tool and the size again, so no case depends on
        // the one before it.
        editor().bitmask_mode = c.bitmask_mode;
        services.keystone_tab_active = c.keystone_tab;
        painter.set_tool(c.tool);
        painter.pen().size = 16;  // a circle of 8 pixels around the pointer, which rests in the middle
        const std::vector<rgba> pixels = frame();
        // The pointer is at pixel (16, 16) and the radius is 8, so 0.75 of 32 is column 24,
        // exactly on the circle. The sample at 0.25 of the height is row 8, as far below.
        EXPECT_EQ(pen_red(at(pixels, 0.75, 0.5)), c.shows) << "on the circle, right of the pointer";
        EXPECT_EQ(pen_red(at(pixels, 0.5, 0.25)), c.shows) << "on the circle, below the pointer";
        EXPECT_TRUE(kvn_test::near_rgba(at(pixels, 0.1, 0.1), pass_black, 0)) << "away from the circle";
        // Pixel (19, 19) is about 4 pixels from the pointer, inside the radius of 8. Black there
        // shows that the pen is an outline and not a filled disc.
        EXPECT_TRUE(kvn_test::near_rgba(at(pixels, 0.6, 0.6), pass_black, 0)) << "inside the circle";
    }
}

TEST_F(Keystone2Pass, StorageFollowsTheRenderSizeAndIsMadeOncePerSize) {
    ask_samples(4);
    // Two frames at one size: the first allocates, and the second must make do with what is there
    // for the count to stay at 1.
    frame();
    frame();
    EXPECT_EQ(editor().output_pass().allocation_count(), 1);
    // Not square, so a width and height that changed places would show up in the size and in the
    // samples below.
    services.size = {20, 12};
    std::vector<rgba> pixels = frame();
    // A second frame at the new size, so an allocation repeated for each frame would raise the
    // count to 3.
    pixels = frame();
    EXPECT_EQ(editor().output_pass().allocation_count(), 2) << "one reallocation for the new size";
    EXPECT_EQ(editor().output_pass().size(), (std::pair<int, int>{20, 12}));
    EXPECT_TRUE(kvn_test::near_rgba(at(pixels, 0.9, 0.9), pass_white, 2)) << "the picture at the new size";
    EXPECT_TRUE(kvn_test::near_rgba(at(pixels, 0.1, 0.1), pass_red, 2));
}

TEST_F(Keystone2Pass, TheSampleCountIsClampedToTheDriverAndZeroMakesNoMultisampleBuffers) {
    GLint max_samples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
    // Twelve more than the driver allows is out of range on any driver, whatever its limit.
    ask_samples(max_samples + 12);
    const std::vector<rgba> pixels = frame();
    EXPECT_EQ(editor().sample_count(), max_samples);
    {
        // The fallback of -1 cannot be a clamped count, so a setting that was never written does
        // not pass by accident.
        EXPECT_EQ(services.config().get_int("/performance/", "keystone_multisampling_size", -1), max_samples)
            << "the setting is written back clamped";
    }
    // With a limit of 0 the clamped count is 0 as well, and there are no multisample objects to
    // expect.
    if (max_samples > 0) {
        EXPECT_TRUE(editor().output_pass().has_multisample_objects());
        EXPECT_TRUE(editor().output_pass().multisampling()) << "llvmpipe completes the multisample framebuffer";
    }
    // The point is far from the edge between the colours, so all samples of the pixel agree and
    // resolving them gives plain blue.
    EXPECT_TRUE(kvn_test::near_rgba(at(pixels, 0.9, 0.1), pass_blue, 2)) << "the multisampled picture";
}

TEST_F(Keystone2Pass, ZeroSamplesMakeNoMultisampleBuffers) {
    ask_samples(0);
    frame();
    EXPECT_EQ(editor().sample_count(), 0);
    // This asks whether the objects exist at all, not merely whether multisampling is in use.
    EXPECT_FALSE(editor().output_pass().has_multisample_objects());
}

}  // namespace

namespace {

// The editor made while the render size was still unknown.
class Keystone2PassUnsized : public Keystone2Pass {
protected:
    void SetUp() override {
        Keystone2Pass::SetUp();
        // The base SetUp has already made an editor at 32 x 32; it goes first, so two editors
        // never share the services.
        editor_ref.destroy_target();
        services.size = {0, 0};
        // Built while the size reads 0 x 0, so the mask cannot take its size here. The real size
        // returns on the next line, and the first frame is the first to see it.
        editor_ref = kvn_wptr<kvn_keystone2>(new kvn_keystone2(services));
        services.size = {32, 32};
    }
};

TEST_F(Keystone2PassUnsized, AMaskNeverSizedTakesTheRenderSizeAtTheFirstPass) {
    ask_samples(0);
    // Confirms the starting point: the mask has no texture yet. Without this the test could pass
    // with a mask sized in SetUp.
    EXPECT_EQ(editor().bitmask().element().target(), nullptr);
    const std::vector<rgba> pixels = frame();
    EXPECT_EQ(editor().bitmask().width(), 32);
    // A mask that has just been sized must let the picture through, so white here also means that
    // it does not start out black.
    EXPECT_TRUE(kvn_test::near_rgba(at(pixels, 0.9, 0.9), pass_white, 2)) << "the picture, not a failing frame";
}

}  // namespace

namespace {

// The dome correction in the pass: this frame's element picture, warped.
class Keystone2PassDome : public Keystone2Pass {
protected:
    void TearDown() override {
        // Done before the base TearDown, while the services are still in place, so the correction
        // does not stay switched on in the config.
        services.config().set_bool("/windows/domeprojection/", "open_on_start", false);
        Keystone2Pass::TearDown();
    }
};

TEST_F(Keystone2PassDome, AMirrorMapMirrorsThisFramesPictureOnlyWhileSwitchedOn) {
    ask_samples(0);
    // Maps of 32 x 32 match the render size one to one. They are written before the correction is
    // switched on, so the first corrected frame finds them.
    kvn_test::write_mirror_maps(kvn_domeprojection_maps::output_folder(), 32);
    services.config().set_bool("/windows/domeprojection/", "open_on_start", true);
    std::vector<rgba> pixels = frame();
    // Column 3 now shows what column 28 had, so the lower left turns from red to blue and the
    // upper right from white to green. Rows keep their places.
    EXPECT_TRUE(kvn_test::near_rgba(at(pixels, 0.1, 0.1), pass_blue, 2)) << "left and right change places";
    EXPECT_TRUE(kvn_test::near_rgba(at(pixels, 0.9, 0.9), pass_green, 2));

    editor().clear_elements();
    pixels = frame();
    // The warped result is opaque black, alpha 255, although the element picture is cleared to
    // alpha 0. That difference is how the check after switching off tells the two paths apart.
    EXPECT_TRUE(kvn_test::near_rgba(at(pixels, 0.1, 0.1), pass_black, 0))
        << "this frame's empty picture, not the last frame's result";

    services.config().set_bool("/windows/domeprojection/", "open_on_start", false);
    pixels = frame();
    // Alpha is back to 0, so the picture reached the target without the warp, though the maps are
    // still in the folder.
    EXPECT_TRUE(kvn_test::near_rgba(at(pixels, 0.9, 0.9), rgba{0, 0, 0, 0}, 0)) << "off: the element picture";
}

}  // namespace
