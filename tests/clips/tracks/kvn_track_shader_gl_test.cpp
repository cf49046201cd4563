// The generated programs compiled by Mesa and drawn: the shipped wipes at
// their fader ends and on the way, and the shipped layer modes stacking
// solid layers. Read back from a 64 x 36 target (16:9, like an output).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kvn_track_shader_fixture.h"

namespace {

using namespace kvn_track_shader_test;

// 8-bit channels of the results: GL rounds once on the way out.
constexpr int tolerance = 2;

const rgba red{255, 0, 0, 255};
const rgba green{0, 255, 0, 255};
// Not premultiplied: the blue channel stays at 255 while alpha is 128. The fadealpha cases and the
// alpha checks need a texel whose transparency shows in alpha alone.
const rgba half_blue{0, 0, 255, 128};
const rgba white{255, 255, 255, 255};
const rgba nothing{0, 0, 0, 0};

// Scales all four channels, alpha included, because the output shader multiplies the whole sampled
// vec4 by the wipe's factor. Adding 0.5 before the cast rounds to nearest: 255 * 0.5 + 0.5 gives
// 128, and half_blue's alpha gives 64. f has to lie in 0..1, or a channel leaves the range of a
// byte.
rgba scaled(const rgba& c, double f) {
    rgba out{};
    for (std::size_t i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(c[i] * f + 0.5);
    return out;
}

class TrackShaderMesa : public gl_shader_test {
protected:
    // Draws the track picture (red, green below; half-transparent blue,
    // white above) through a wipe's output shader at a fader value.
    void draw_wipe(const std::string& wipe, float fader) {
        std::string log;
        const GLuint program = build_program(track_output_shader_source(shipped_wipes().wipe_source, wipe), &log);
        // ASSERT_ macros only work in functions returning void, so draw_wipe returns nothing and
        // the tests fetch the result through drawn_at.
        ASSERT_NE(program, 0u) << wipe << ": " << log;
        glUseProgram(program);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, track_picture);
        glUniform1i(glGetUniformLocation(program, "track_texture"), 0);
        glUniform1f(glGetUniformLocation(program, "opacity"), fader);
        // A uniform that is never set reads as 0, and at width 0 the shader discards every
        // fragment, so this has to be set before drawing.
        glUniform2f(glGetUniformLocation(program, "framebuffer_size"), float(target_w), float(target_h));
        draw_quad();
        glUseProgram(0);
    }

    // The picture at a point (fractions of the output), away from the
    // borders between its four texels.
    static rgba picture_at(double fx, double fy) {
        const rgba corners[4] = {red, green, half_blue, white};
        // Row offset plus column offset, in the order make_texture takes its colours. The point
        // (0.7, 0.3) gives 0 + 1, green; (0.3, 0.7) gives 2 + 0, half_blue. fy counts from the
        // bottom, as the rows read back do.
        return corners[(fy < 0.5 ? 0 : 2) + (fx < 0.5 ? 0 : 1)];
    }

    void SetUp() override {
        gl_shader_test::SetUp();
        // A failed ASSERT_ in the base SetUp only leaves that function. Without this check the
        // texture below would be made even when there is no GL context.
        if (HasFatalFailure()) return;
        track_picture = make_texture({red, green, half_blue, white});
    }

    // Also listed in the base class's textures, whose TearDown deletes it; do not delete it here.
    GLuint track_picture = 0;
};

TEST_F(TrackShaderMesa, EveryShippedProgramCompilesAndLinks) {
    for (const named_texts& program : shipped_programs()) {
        std::string log;
        // EXPECT_ rather than ASSERT_, so one refused program does not hide the others, and the
        // log names each one that fails.
        EXPECT_NE(build_program(program.texts, &log), 0u) << program.what << ": " << log;
    }
}

TEST_F(TrackShaderMesa, NoLayersOrAnUnknownWipeFailsToCompile) {
    std::string log;
    // The layer count is the size of the arrays tex_mat and tex_coord, and GLSL does not allow an
    // array of size 0.
    EXPECT_EQ(build_program(track_composition_source(0, {}, shipped_layer_modes().layer_mode_code), &log), 0u);
    EXPECT_FALSE(log.empty());
    // build_program appends to the log, so without clearing it the search below would also look
    // through the messages of the first program.
    log.clear();
    EXPECT_EQ(build_program(track_output_shader_source(shipped_wipes().wipe_source, "dissolve"), &log), 0u);
    EXPECT_NE(log.find("coord_dissolve"), std::string::npos) << log;
}

TEST_F(TrackShaderMesa, EveryWipeShowsThePictureAtOneAndNothingAtZero) {
    // Two points on each side of the middle, so the 16 combinations put four in each texel and
    // none on a border. On the 64 pixels of a row they fall on pixels 3, 19, 44 and 60.
    const double points[] = {0.05, 0.3, 0.7, 0.95};
    for (const wxString& name : standard_wipe_mode_names()) {
        const std::string wipe = name.utf8_string();
        draw_wipe(wipe, 1.0f);
        for (double fx : points) {
            for (double fy : points) {
                EXPECT_TRUE(near_rgba(drawn_at(fx, fy), picture_at(fx, fy), tolerance))
                    << wipe << " at 1, point " << fx << "," << fy;
            }
        }
        // The expected transparent black has to be written by the shader. The target is cleared to
        // 51, 102, 153, 204 first, so a wipe that discarded its fragments instead would fail here.
        draw_wipe(wipe, 0.0f);
        for (double fx : points) {
            for (double fy : points) {
                EXPECT_TRUE(near_rgba(drawn_at(fx, fy), nothing, tolerance))
                    << wipe << " at 0, point " << fx << "," << fy;
            }
        }
    }
}

// Each case checks one pixel of one wipe at one fader value. The two circular cases near the edge
// prove roundness: (0.18, 0.5) is about 20 pixels from the centre and outside, (0.55, 0.93) about
// 16 pixels and inside. Measured in fractions of the output, the first would be the nearer one
// (0.32 against 0.43).
TEST_F(TrackShaderMesa, WipesOnTheWay) {
    struct way_case {
        const char* wipe;
        float fader;
        double fx, fy;
        // The colour after the wipe's factor, alpha included: half_blue scaled by 0.5 is 0, 0,
        // 128, 64.
        rgba want;
    } const cases[] = {
        {"fade", 0.5f, 0.25, 0.25, scaled(red, 0.5)},
        {"fade", 0.5f, 0.75, 0.75, scaled(white, 0.5)},
        {"wiperight", 0.5f, 0.25, 0.25, red},
        {"wiperight", 0.5f, 0.75, 0.25, nothing},
        {"wipeleft", 0.5f, 0.25, 0.25, nothing},
        {"wipeleft", 0.5f, 0.75, 0.25, green},
        // The pushes move the picture: its right half shows on the left.
        {"pushright", 0.5f, 0.25, 0.25, green},
        {"pushright", 0.5f, 0.75, 0.25, nothing},
        {"pushleft", 0.5f, 0.75, 0.75, half_blue},
        {"pushleft", 0.5f, 0.25, 0.75, nothing},
        {"pushrightfade", 0.5f, 0.25, 0.75, scaled(white, 0.5)},
        {"pushleftfade", 0.5f, 0.75, 0.25, scaled(red, 0.5)},
        // Circles are round on the 16:9 output.
        {"circular", 0.5f, 0.45, 0.45, red},
        {"circular", 0.5f, 0.05, 0.05, nothing},
        {"circular", 0.5f, 0.18, 0.5, nothing},
        {"circular", 0.5f, 0.55, 0.93, white},
        {"circularinverse", 0.5f, 0.45, 0.45, nothing},
        {"circularinverse", 0.5f, 0.05, 0.05, red},
        // A band at the centre shows the whole picture squeezed.
        {"flip", 0.5f, 0.4, 0.25, red},
        {"flip", 0.5f, 0.6, 0.25, green},
        {"flip", 0.5f, 0.1, 0.25, nothing},
        // Opaque parts lead, half-transparent ones follow.
        {"fadealpha", 0.25f, 0.25, 0.25, scaled(red, 0.5)},
        {"fadealpha", 0.25f, 0.25, 0.75, nothing},
        {"fadealpha", 0.5f, 0.25, 0.25, red},
        {"fadealpha", 0.5f, 0.25, 0.75, scaled(half_blue, 0.5)},
    };
    // Each case builds its program anew, even for a repeated wipe, so no uniform value carries
    // over from the case before.
    for (const way_case& c : cases) {
        draw_wipe(c.wipe, c.fader);
        EXPECT_TRUE(near_rgba(drawn_at(c.fx, c.fy), c.want, tolerance))
            << c.wipe << " at " << c.fader << ", point " << c.fx << "," << c.fy;
    }
}

TEST_F(TrackShaderMesa, FramebufferWidthZeroDiscardsEveryFragment) {
    const GLuint program = build_program(track_output_shader_source(shipped_wipes().wipe_source, "fade"));
    ASSERT_NE(program, 0u);
    glUseProgram(program);
    glBindTexture(GL_TEXTURE_2D, track_picture);
    // Fully open, and the height below is real, so only the zero width can keep the picture from
    // showing.
    glUniform1f(glGetUniformLocation(program, "opacity"), 1.0f);
    glUniform2f(glGetUniformLocation(program, "framebuffer_size"), 0.0f, float(target_h));
    draw_quad();
    glUseProgram(0);
    EXPECT_TRUE(near_rgba(drawn_at(0.5, 0.5), {51, 102, 153, 204}, tolerance)) << "the clear colour stays";
}

TEST_F(TrackShaderMesa, FadeCrossfadesTwoTracksInTheMasterComposition) {
    const GLuint program = build_program(master_composition_texts(shipped_wipes().wipe_source, {"fade", "fade"}));
    ASSERT_NE(program, 0u);
    glUseProgram(program);
    const rgba blue{0, 0, 255, 255};
    const GLuint tracks[2] = {make_solid_texture(red), make_solid_texture(blue)};
    const float faders[2] = {0.25f, 0.75f};
    for (int i = 0; i < 2; ++i) {
        glActiveTexture(GL_TEXTURE0 + i);
        glBindTexture(GL_TEXTURE_2D, tracks[i]);
        // A sampler uniform takes the plain unit number i, not the constant GL_TEXTURE0 + i.
        glUniform1i(glGetUniformLocation(program, ("TSAMP" + std::to_string(i)).c_str()), i);
        glUniform1f(glGetUniformLocation(program, ("TSTAT" + std::to_string(i)).c_str()), faders[i]);
    }
    glActiveTexture(GL_TEXTURE0);
    glUniform2f(glGetUniformLocation(program, "framebuffer_size"), float(target_w), float(target_h));
    // The master shader multiplies the sum by gl_Color, so any current colour other than opaque
    // white would tint the result.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    draw_quad();
    glUseProgram(0);
    // The two faders sum to one: the picture stays opaque.
    EXPECT_TRUE(near_rgba(drawn_at(0.5, 0.5), {64, 0, 191, 255}, tolerance));
}

// A track's composition of solid layers: slot -> colour, opacity, mode.
struct solid_layer {
    // Serves three times: as the layer's place in the stack, as the number in its uniform names
    // (L2, opacityL2, tex_mat[2]) and as its texture unit.
    int slot;
    rgba colour;
    float opacity;
    const char* mode;
};

class TrackCompositionMesa : public gl_shader_test {
protected:
    // Builds the track's program for the given layers, draws it and returns the middle pixel,
    // which is enough because every layer is one solid colour. The layers may come in any order,
    // but each slot has to be below layer_count to get its uniforms and statement.
    rgba compose(int layer_count, const std::vector<solid_layer>& layers) {
        std::vector<kvn_occupied_slot> slots;
        for (const solid_layer& layer : layers) {
            const int mode = shipped_layer_mode(layer.mode);
            // The test has failed at this point but goes on: a mode of -1 makes the generator use
            // its last statement.
            EXPECT_GE(mode, 0) << layer.mode << " is not shipped";
            slots.push_back({layer.slot, mode});
        }
        std::string log;
        const GLuint program =
            build_program(track_composition_source(layer_count, slots, shipped_layer_modes().layer_mode_code), &log);
        EXPECT_NE(program, 0u) << log;
        if (!program) return nothing;
        glUseProgram(program);
        const GLfloat identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        for (const solid_layer& layer : layers) {
            const std::string i = std::to_string(layer.slot);
            glActiveTexture(GL_TEXTURE0 + layer.slot);
            // The texture is made while its own unit is active, so any binding done in the making
            // stays on this unit, and this call has the last word.
            glBindTexture(GL_TEXTURE_2D, make_solid_texture(layer.colour));
            glUniform1i(glGetUniformLocation(program, ("L" + i).c_str()), layer.slot);
            glUniform1f(glGetUniformLocation(program, ("opacityL" + i).c_str()), layer.opacity);
            // Only occupied slots get a matrix. The vertex shader also fills tex_coord for empty
            // slots, but the fragment shader does not sample with them.
            glUniformMatrix4fv(glGetUniformLocation(program, ("tex_mat[" + i + "]").c_str()), 1, GL_FALSE, identity);
        }
        glActiveTexture(GL_TEXTURE0);
        draw_quad();
        glUseProgram(0);
        return drawn_at(0.5, 0.5);
    }
};

// Tolerance 0, because the start colour vec4(0,0,0,1) goes out without any arithmetic and maps
// exactly to bytes.
TEST_F(TrackCompositionMesa, EmptyTrackIsOpaqueBlack) { EXPECT_TRUE(near_rgba(compose(4, {}), {0, 0, 0, 255}, 0)); }

// The first case lists the upper slot first, so the slot and not the list order decides what lies
// on top. In the third, the white weighs 128 / 255 * 0.5, about 0.25, over the black start colour,
// which gives 64.
TEST_F(TrackCompositionMesa, NormalStacksBottomSlotFirstWithOpacity) {
    const rgba blue{0, 0, 255, 255};
    // Blue at half opacity over red in the slots 0 and 2.
    EXPECT_TRUE(
        near_rgba(compose(3, {{2, blue, 0.5f, "normal"}, {0, red, 1.0f, "normal"}}), {128, 0, 128, 255}, tolerance));
    // The other way round, the red on top covers the blue.
    EXPECT_TRUE(near_rgba(compose(3, {{0, blue, 0.5f, "normal"}, {2, red, 1.0f, "normal"}}), red, tolerance));
    // A half-transparent layer counts its alpha too; the track stays opaque.
    EXPECT_TRUE(near_rgba(compose(2, {{1, {255, 255, 255, 128}, 0.5f, "normal"}}), {64, 64, 64, 255}, tolerance));
    // Opacity 0 leaves what lies below.
    EXPECT_TRUE(near_rgba(compose(2, {{0, red, 1.0f, "normal"}, {1, green, 0.0f, "normal"}}), red, tolerance));
}

// The values follow from the fractions, clamped to 0..1. In blue, add gives 0.4 + 0.8 = 1.2, so
// 255; in green, subtract gives 0.2 - 0.6, so 0. In red, multiply gives 0.6 * 0.2 = 0.12, so 31,
// and screen gives 1 - 0.4 * 0.8 = 0.68, so 173.
TEST_F(TrackCompositionMesa, ShippedBlendModesOverAColour) {
    // Bottom (0.6, 0.2, 0.4), top (0.2, 0.6, 0.8), both opaque, opacity 1.
    const rgba below{153, 51, 102, 255};
    const rgba above{51, 153, 204, 255};
    struct mode_case {
        const char* mode;
        rgba want;
    } const cases[] = {
        {"normal", above},
        {"add", {204, 204, 255, 255}},
        {"subtract", {102, 0, 0, 255}},
        {"multiply", {31, 31, 82, 255}},
        {"screen", {173, 173, 224, 255}},
        {"lighten", {153, 153, 204, 255}},
        {"darken", {51, 51, 102, 255}},
        {"difference", {102, 102, 102, 255}},
    };
    for (const mode_case& c : cases) {
        // The bottom layer is laid with normal in every case, so only the top layer's mode changes
        // the result.
        EXPECT_TRUE(near_rgba(compose(2, {{0, below, 1.0f, "normal"}, {1, above, 1.0f, c.mode}}), c.want, tolerance))
            << c.mode;
    }
}

}  // namespace
