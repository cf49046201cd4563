// The OBJ reader: shapes, vertices and indices of written files, negative
// references, faces cut into fans, normals and texture coordinates lined up
// across shapes, and the lines and files it leaves out or refuses.
#include "keystone/models/kvn_obj_file_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/kvn_test_env.h"

namespace {

// A cube with no normals or texture coordinates: eight corners and six quads. Each quad is cut
// into two triangles, so a clean read gives one shape with 8 vertices and 12 triangles, the
// numbers the cube row and the file test below expect.
const char* const obj_cube =
    "# a unit cube of quads\n"
    "o cube\n"
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n"
    "f 1 2 3 4\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n";

// One text and what its read must give. The totals run over all shapes, and a corner used by two
// shapes counts once in each: "two objects" holds four v lines but expects 3 + 3 = 6 vertices. The
// three flags apply to the whole read, so every shape of a row must have, or lack, the same
// attributes.
struct obj_case {
    const char* name;
    std::string text;
    std::size_t shapes;
    std::size_t vertices;   // positions / 3 over all shapes
    std::size_t triangles;  // indices / 3 over all shapes
    bool normals;
    bool texcoords;
    bool warns;
};

// Both arrays are flat, with three indices to a triangle and three floats to a vertex, hence the
// division by 3 in either case.
std::size_t obj_total(const kvn_obj_file_contents& c, bool triangles) {
    std::size_t n = 0;
    for (const kvn_obj_shape& s : c.shapes) n += triangles ? s.mesh.indices.size() / 3 : s.mesh.positions.size() / 3;
    return n;
}

}  // namespace

TEST(ObjFileReader, ReadsTheShapesOfEachKindOfFile) {
    // The pentagon's five corners make a fan of 5 - 2 = 3 triangles. A face with too few corners
    // or a reference past the last vertex costs only that face, while a zero reference empties the
    // whole read, including the good face before it. Vertices without a face make no shape and no
    // warning. The binary row gives its length explicitly because a string built from the literal
    // alone would end at the first zero byte.
    const std::vector<obj_case> cases = {
        {"cube of quads", obj_cube, 1, 8, 12, false, false, false},
        {"triangle with normals and uvs",
         "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nvn 0 0 1\nf 1/1/1 2/2/1 3/3/1\n", 1, 3, 1, true, true,
         false},
        {"normals without uvs", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//1 3//1\n", 1, 3, 1, true, false, false},
        {"negative references", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf -3 -2 -1\nv 5 5 5\nf -4 -3 -1\n", 1, 4, 2, false, false,
         false},
        {"two objects", "o a\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\no b\nv 0 0 1\nf 1 2 4\n", 2, 6, 2, false, false,
         false},
        {"pentagon as a fan", "v 0 0 0\nv 1 0 0\nv 2 1 0\nv 1 2 0\nv 0 1 0\nf 1 2 3 4 5\n", 1, 5, 3, false, false,
         false},
        {"bad faces are left out", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2\nf 1 2 9\nf 1 2 3\nfoo bar\n\n", 1, 3, 1, false,
         false, true},
        {"a zero reference refuses the file", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nf 1 2 0\n", 0, 0, 0, false, false,
         true},
        {"nothing but vertices", "v 0 0 0\nv 1 0 0\n", 0, 0, 0, false, false, false},
        {"truncated in a face", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nf 1 2", 1, 3, 1, false, false, true},
        {"binary bytes", std::string("\x7f\x45\x4c\x46\x02\x00\x01\x00", 8), 0, 0, 0, false, false, false},
    };
    for (const obj_case& c : cases) {
        SCOPED_TRACE(c.name);
        const kvn_obj_file_contents read = kvn_obj_file_reader::parse(c.text);
        EXPECT_EQ(read.shapes.size(), c.shapes);
        EXPECT_EQ(obj_total(read, false), c.vertices);
        EXPECT_EQ(obj_total(read, true), c.triangles);
        for (const kvn_obj_shape& s : read.shapes) {
            const std::size_t vertices = s.mesh.positions.size() / 3;
            // An attribute array is either empty or parallel to the positions: three floats per
            // vertex for normals, two for texture coordinates. Anything in between would let an
            // index reach past its end.
            EXPECT_EQ(s.mesh.normals.size(), c.normals ? 3 * vertices : 0u);
            EXPECT_EQ(s.mesh.texcoords.size(), c.texcoords ? 2 * vertices : 0u);
            // Indices count within their own shape, not within the file. In "two objects" the
            // second face names file vertex 4, yet its shape holds just three vertices, so the
            // reader has to renumber it below 3.
            for (std::uint32_t i : s.mesh.indices) EXPECT_LT(i, vertices);
        }
        // Rows without a warning need an entirely empty message, so even a harmless note from the
        // reader would fail them.
        EXPECT_EQ(!read.message.empty(), c.warns) << read.message;
    }
}

TEST(ObjFileReader, NegativeReferencesCountBackFromTheLinesReadSoFar) {
    // The first face sees three vertices, so -3 -2 -1 means 0 1 2. The second comes after a fourth
    // v line, so -4 -3 -1 means 0 1 3. Resolving references at the end of the file instead would
    // shift the first face by one.
    const kvn_obj_file_contents read =
        kvn_obj_file_reader::parse("v 0 0 0\nv 1 0 0\nv 0 1 0\nf -3 -2 -1\nv 5 5 5\nf -4 -3 -1\n");
    ASSERT_EQ(read.shapes.size(), 1u);
    const kvn_obj_mesh& m = read.shapes[0].mesh;
    EXPECT_EQ(m.indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 1, 3}));
    // Nine floats are the first three vertices, so the rest must be the fourth alone; vertices
    // shared by the two faces are not stored twice.
    EXPECT_EQ(std::vector<float>(m.positions.begin() + 9, m.positions.end()), (std::vector<float>{5, 5, 5}));
}

TEST(ObjFileReader, AttributesLineUpAcrossShapesWhenOnlySomeFacesHaveThem) {
    // The plain shape has no attributes of its own but gets zeros, because another shape in the
    // file has them: 3 vertices give 9 normal floats and 6 texture floats. This keeps the arrays
    // of all shapes in the same layout.
    const kvn_obj_file_contents read = kvn_obj_file_reader::parse(
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0.5 0.25\nvn 0 0 1\n"
        "o plain\nf 1 2 3\no textured\nf 1/1/1 2/1/1 3//1\n");
    ASSERT_EQ(read.shapes.size(), 2u);
    EXPECT_EQ(read.shapes[0].name, "plain");
    EXPECT_EQ(read.shapes[0].mesh.normals, std::vector<float>(9, 0.0f));
    EXPECT_EQ(read.shapes[0].mesh.texcoords, std::vector<float>(6, 0.0f));
    // The last corner, 3//1, has a normal but no texture coordinate, so its pair is filled with
    // zeros while the first two corners repeat the single vt line.
    EXPECT_EQ(read.shapes[1].mesh.texcoords, (std::vector<float>{0.5f, 0.25f, 0.5f, 0.25f, 0.0f, 0.0f}));
    EXPECT_EQ(read.shapes[1].mesh.normals, (std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1}));
}

TEST(ObjFileReader, NumbersThatAreNotFiniteReadAsZero) {
    // 1e999 is beyond the range of a float and counts as not finite, just like nan. Only the bad
    // numbers become 0: the vertex stays with its z of 1, so the references of the face still
    // hold.
    const kvn_obj_file_contents read = kvn_obj_file_reader::parse("v nan 1e999 1\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    ASSERT_EQ(read.shapes.size(), 1u);
    EXPECT_EQ(std::vector<float>(read.shapes[0].mesh.positions.begin(), read.shapes[0].mesh.positions.begin() + 3),
              (std::vector<float>{0, 0, 1}));
    EXPECT_NE(read.message.find("not finite"), std::string::npos) << read.message;
}

TEST(ObjFileReader, WarningsNameTheFirstFacesAndCountTheRest) {
    std::string text = "v 0 0 0\n";
    // With a single vertex in the text, references 2 and 3 make each of the 25 faces invalid. The
    // message names the first 10 and sums up the other 15.
    for (int i = 0; i < 25; ++i) text += "f 1 2 3\n";
    const kvn_obj_file_contents read = kvn_obj_file_reader::parse(text);
    EXPECT_TRUE(read.shapes.empty());
    // The " of" after the number matters: a search for "face 1" alone would also match face 10.
    EXPECT_NE(read.message.find("face 1 of"), std::string::npos);
    EXPECT_EQ(read.message.find("face 11 of"), std::string::npos);
    EXPECT_NE(read.message.find("15 further faces left out"), std::string::npos) << read.message;
}

TEST(ObjFileReader, FilesAreReadAndMissingOrOversizedOnesRefused) {
    // The checks below are all EXPECTs, so a failed one does not end the test before the folder is
    // removed.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kvn_obj_reader_test";
    std::filesystem::create_directories(folder);
    kvn_test::write_file(folder / "cube.obj", obj_cube);
    const kvn_obj_file_contents cube = kvn_obj_file_reader::read((folder / "cube.obj").string());
    EXPECT_EQ(obj_total(cube, true), 12u);
    EXPECT_TRUE(cube.message.empty()) << cube.message;

    const kvn_obj_file_contents missing = kvn_obj_file_reader::read((folder / "none.obj").string());
    EXPECT_TRUE(missing.shapes.empty());
    EXPECT_NE(missing.message.find("cannot be read"), std::string::npos);
    // A folder is a path that exists but is no file. Only the presence of a reason is checked
    // here, not its wording.
    const kvn_obj_file_contents folder_read = kvn_obj_file_reader::read(folder.string());
    EXPECT_TRUE(folder_read.shapes.empty());
    EXPECT_FALSE(folder_read.message.empty());

    // A material library beside the model is never opened.
    kvn_test::write_file(folder / "paint.mtl", "newmtl red\nKd 1 0 0\n");
    // The library exists and defines the material that is used, so the empty material list comes
    // from the reader passing over the mtllib line, not from a missing file. The geometry still
    // reads in full.
    kvn_test::write_file(folder / "painted.obj", std::string("mtllib paint.mtl\nusemtl red\n") + obj_cube);
    const kvn_obj_file_contents painted = kvn_obj_file_reader::read((folder / "painted.obj").string());
    EXPECT_EQ(obj_total(painted, true), 12u);
    EXPECT_TRUE(painted.materials.empty());

    // A sparse file just beyond the cap costs no disk.
    const std::filesystem::path huge = folder / "huge.obj";
    kvn_test::write_file(huge, obj_cube);
    // Growing the file fills it up with zero bytes to one byte past the cap. It still begins with
    // a valid cube, so the empty result and the reason must come from the size.
    std::filesystem::resize_file(huge, kvn_obj_file_reader::max_file_bytes + 1);
    const kvn_obj_file_contents too_big = kvn_obj_file_reader::read(huge.string());
    EXPECT_TRUE(too_big.shapes.empty());
    EXPECT_NE(too_big.message.find("larger than"), std::string::npos);
    std::filesystem::remove_all(folder);
}
