// The facet lookup image of the 3D element and the programs of its passes:
// the image holds each facet's slot at its byte (beyond the image: M007,
// slot 0), the four programs build under Mesa, and the output program shows
// each triangle with the content of its slot, at the model's texture
// coordinates or at those the UV projector's matrix gives.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_shadow.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/glsl/kvn_glslproxy.h"
#include "foundation/math/kvn_mat4.h"
#include "keystone/3d/kvn_facet_lookup.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_gl.h"
#include "support/kvn_test_working_folder.h"

namespace {

// Checks the lookup image first as a plain block of bytes and then through the shaders that sample
// it. The byte test fills a block from slot assignments and counts the M007 records in the log.
// The GL tests upload assignments to a texture, draw two triangles in one batch and read one pixel
// inside each to see which slot's texture was used. The fixture owns the window, the working
// folder and the textures, and uploads and draws need its window to be open.
int m007_lines(const kvn_test::log_recorder& log) {
    int count = 0;
    for (const kvn_test::log_record& r : log.records())
        if (r.text.find("M007") != std::string::npos) ++count;
    return count;
}

}  // namespace

TEST(FacetLookup, EachFacetHoldsItsSlotAndFacetsBeyondTheImageAreLoggedOnceEach) {
    // Prefilled with a value that is no slot used here, so a 0 read later proves that the fill
    // wrote it.
    std::vector<std::uint8_t> block(kvn_facet_lookup::byte_count, 0xAA);
    const t_facet_assignments assignments{
        {1, {0, 5}}, {3, {2048, kvn_facet_lookup::max_facet}}, {7, {-4, kvn_facet_lookup::max_facet + 1, 2000000}}};
    kvn_test::log_recorder log;
    // Of slot 7's three facets, the two past the end are counted and logged, while -4 is dropped
    // without being counted.
    EXPECT_EQ(kvn_facet_lookup::fill(assignments, block.data()), 2);
    EXPECT_EQ(m007_lines(log), 2);
    struct t_case {
        int facet;
        std::uint8_t slot;
    };
    // Facet 1 and the one just before the last are in no slot and read 0, which also shows that
    // neighbouring bytes are not touched.
    for (const t_case& c : {t_case{0, 1}, t_case{5, 1}, t_case{1, 0}, t_case{2048, 3},
                            t_case{kvn_facet_lookup::max_facet, 3}, t_case{kvn_facet_lookup::max_facet - 1, 0}})
        EXPECT_EQ(block[static_cast<std::size_t>(c.facet)], c.slot) << "facet " << c.facet;
    // Facet 2048 is the first byte of the second texel row.
    EXPECT_EQ(2048 / (4 * kvn_facet_lookup::edge_size), 1);
}

namespace {

constexpr int lookup_window = 64;

class FacetLookupGl : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(window.ok()) << "no GL 3.2 compatibility context (is DISPLAY set?)";
        gl_shadow() = kvn_gl_shadow{};
        program_folder.emplace(KVN_TEST_PROGRAM_FOLDER);
        set_viewport_int(0, 0, lookup_window, lookup_window);
        // Projection comes first, so modelview is left as the current matrix mode.
        for (int mode : {0, 1}) {
            mode == 0 ? matrix_mode_projection() : matrix_mode_modelview();
            load_identity_matrix();
        }
        // Alpha 0 keeps untouched pixels distinct from the opaque texture colours.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override {
        // Deleting before the error check lets an error from the deletion fail the test too.
        for (GLuint texture : textures) glDeleteTextures(1, &texture);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        program_folder.reset();
    }
    // A texture of w x 1 RGBA pixels with nearest filtering.
    GLuint texture(int width, const std::vector<std::uint8_t>& pixels, GLenum filter = GL_NEAREST) {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        // The default minifying filter expects mipmaps. With level 0 alone the texture would be
        // incomplete and could not be sampled properly.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(filter));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(filter));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        textures.push_back(name);
        return name;
    }
    // Starts with zero bytes, so each facet reads slot 0 until an upload. Filtering has to be
    // nearest because the bytes are slot numbers, and a blend of two neighbours would name an
    // unrelated slot.
    GLuint lookup_texture() {
        const std::vector<std::uint8_t> none(kvn_facet_lookup::byte_count, 0);
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kvn_facet_lookup::edge_size, kvn_facet_lookup::edge_size, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, none.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        textures.push_back(name);
        return name;
    }
    void uniform_int(kvn_glslproxy& program, const char* name, int value) {
        // Sets the value on the program currently in use, so the caller has to activate that
        // program first.
        glUniform1i(program.get_uniform_location(name, true), value);
    }
    // Facet 0 the left half, facet 1 the right half of the window; texture
    // coordinates (0.25, 0.5) everywhere.
    static void draw_halves() {
        // Both triangles go into one batch so that they number 0 and 1; a second batch would start
        // again at 0. At mid-height the first covers about pixels 0 to 16 and the second 48 to 64,
        // which is why the tests read columns 10 and 60.
        glBegin(GL_TRIANGLES);
        glTexCoord2f(0.25f, 0.5f);
        for (const auto& [x, y] :
             std::array<std::array<float, 2>, 6>{{{-1, -1}, {0, -1}, {-1, 1}, {0.01f, -1}, {1, -1}, {1, 1}}})
            glVertex2f(x, y);
        glEnd();
    }

    kvn_test::gl_window window{lookup_window, lookup_window};
    std::optional<kvn_test::scoped_cwd> program_folder;
    std::vector<GLuint> textures;
};

}  // namespace

TEST_F(FacetLookupGl, TheFourPassProgramsBuild) {
    // The paths are relative and resolve against the program folder entered in SetUp.
    for (const std::string name : {"output", "interactive", "interactive_base", "interactive_shadow"}) {
        kvn_glslproxy program;
        EXPECT_TRUE(program.load(wxString::FromUTF8("test " + name), "shaders/keystone3D_" + name + ".vert",
                                 "shaders/keystone3D_" + name + ".frag"))
            << name;
    }
}

TEST_F(FacetLookupGl, TheOutputProgramShowsEachFacetsSlotAtModelOrProjectedCoordinates) {
    kvn_glslproxy program;
    ASSERT_TRUE(program.load("test output", "shaders/keystone3D_output.vert", "shaders/keystone3D_output.frag"));
    const GLuint red = texture(1, {255, 0, 0, 255});
    const GLuint green = texture(1, {0, 255, 0, 255});
    // Two texels side by side: u below 0.5 gives red and above it blue, so the colour shows which
    // coordinates were used.
    const GLuint red_blue = texture(2, {255, 0, 0, 255, 0, 0, 255, 255});
    const GLuint lookup = lookup_texture();
    // Puts facet 1 in slot 3 and leaves facet 0 unassigned.
    ASSERT_TRUE(kvn_facet_lookup::upload(lookup, {{3, {1}}}));

    const auto draw = [&](GLuint slot0, float projector, const kvn_mat4& proj) {
        program.use(true);
        // Units 0 to 7 carry the slot textures, with green in slot 3 alone, so green on screen can
        // only come from that slot. The lookup image follows on unit 8.
        for (int slot = 0; slot < 8; ++slot) {
            glActiveTexture(GL_TEXTURE0 + slot);
            glBindTexture(GL_TEXTURE_2D, slot == 3 ? green : slot0);
            uniform_int(program, ("result_texture_" + std::to_string(slot)).c_str(), slot);
        }
        glActiveTexture(GL_TEXTURE8);
        glBindTexture(GL_TEXTURE_2D, lookup);
        uniform_int(program, "lookup_texture", 8);
        uniform_int(program, "lookup_mode_active", 0);
        uniform_int(program, "lookup_texture_edge_size", kvn_facet_lookup::edge_size);
        glUniform1f(program.get_uniform_location("use_texture_projector", true), projector);
        glUniformMatrix4fv(program.get_uniform_location("proj_matrix", true), 1, GL_FALSE, proj.data());
        glUniformMatrix4fv(program.get_uniform_location("view_matrix_inverse", true), 1, GL_FALSE,
                           mat4_identity().data());
        draw_halves();
        program.use(false);
        // Counts down so that unit 0 is the active one at the end, the state in which later
        // texture binds and uploads expect to start.
        for (int unit = 8; unit >= 0; --unit) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, 0);
        }
    };

    // Model coordinates: facet 0 in no slot shows slot 0, facet 1 slot 3.
    draw(red, 0.0f, mat4_identity());
    EXPECT_TRUE(kvn_test::near_rgba(window.read_pixel(10, 32), {255, 0, 0, 255}, 2));
    EXPECT_TRUE(kvn_test::near_rgba(window.read_pixel(60, 32), {0, 255, 0, 255}, 2));

    // Both facets in slot 0, the projector mapping world x -1..1 onto u
    // 0..1: the left half shows the red texel, the right half the blue one.
    ASSERT_TRUE(kvn_facet_lookup::upload(lookup, {}));
    // The matrix is stored by columns: element 0 scales x and element 12 shifts it, so u = 0.5x +
    // 0.5. Pixel column 10 has x of about -0.67 and u 0.16, the red texel; column 60 has x of
    // about 0.89 and u 0.95, the blue one.
    kvn_mat4 to_uv = mat4_identity();
    to_uv[0] = 0.5f;
    to_uv[12] = 0.5f;
    draw(red_blue, 1.0f, to_uv);
    EXPECT_TRUE(kvn_test::near_rgba(window.read_pixel(10, 32), {255, 0, 0, 255}, 2));
    EXPECT_TRUE(kvn_test::near_rgba(window.read_pixel(60, 32), {0, 0, 255, 255}, 2));
    // With the model's coordinates (u 0.25) both halves show the red texel.
    draw(red_blue, 0.0f, to_uv);
    // The same matrix is passed, but with the projector at 0 it has no effect, so column 60 turns
    // from blue to red.
    EXPECT_TRUE(kvn_test::near_rgba(window.read_pixel(60, 32), {255, 0, 0, 255}, 2));
}
