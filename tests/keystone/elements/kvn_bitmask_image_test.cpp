// The keystone mask as an image file: an export whose bytes are the mask's
// (checked with ImageMagick) and equal the "Bitmask" element's data, an
// import scaled to the mask with its alpha in byte 3, and the files that
// are refused with the mask left as it was.
#include <tinyxml.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/xml/kvn_xml_blob.h"
#include "keystone/elements/kvn_bitmask.h"
#include "keystone/elements/kvn_bitmask_image.h"
#include "keystone/kvn_keystone2_fixture.h"
#include "support/kvn_test_env.h"

namespace {

// The standard output of a shell command; empty when it failed.
std::string image_command_output(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    std::size_t read = 0;
    while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, read);
    if (pclose(pipe) != 0) output.clear();
    return output;
}

bool image_logged(const kvn_test::log_recorder& log, const std::string& part) {
    for (const kvn_test::log_record& record : log.records()) {
        if (record.text.find(part) != std::string::npos) return true;
    }
    return false;
}

class KeystoneBitmaskImage : public kvn_test::keystone2_widget_test {
protected:
    void SetUp() override {
        keystone2_widget_test::SetUp();
        mask().set_size(16, 16);
        for (std::size_t i = 0; i < mask().byte_size(); ++i)
            mask().pixels()[i] = static_cast<std::uint8_t>(i * 7 % 251);
    }
    kvn_bitmask& mask() { return editor().bitmask(); }
    std::string path(const char* name) const { return (home.root() / name).string(); }
};

TEST_F(KeystoneBitmaskImage, AnExportHoldsTheMaskBytesAsTheBitmaskElementDoes) {
    const std::string png = path("mask.png");
    ASSERT_TRUE(bitmask_export_image(mask(), wxString::FromUTF8(png)));
    EXPECT_EQ(image_command_output("identify -format '%w %h %[channels]' '" + png + "'"), "16 16 srgba");
    // ImageMagick writes the rows from the top; the mask holds them from the bottom.
    const std::string top_down = image_command_output("convert '" + png + "' -depth 8 bgra:-");
    ASSERT_EQ(top_down.size(), mask().byte_size());
    std::vector<std::uint8_t> bottom_up(mask().byte_size());
    for (int row = 0; row < 16; ++row) {
        std::copy_n(top_down.begin() + (15 - row) * 64, 64, bottom_up.begin() + row * 64);
    }
    EXPECT_EQ(bottom_up, mask().pixels());

    TiXmlElement root("KovantaKeystone2File");
    mask().save(&root);
    std::vector<std::uint8_t> stored(mask().byte_size());
    ASSERT_TRUE(xml_get_compressed_blob(stored.size(), stored.data(), "data", *root.FirstChildElement("Bitmask")));
    EXPECT_EQ(stored, bottom_up) << "the keystone file's data are the PNG's bytes";
}

TEST_F(KeystoneBitmaskImage, ExportThroughTheFileDialogsPathReportsTheSavesResult) {
    ASSERT_TRUE(mask().save_to_path(wxString::FromUTF8(path("saved.png"))));
    EXPECT_EQ(image_command_output("identify -format '%w %h' '" + path("saved.png") + "'"), "16 16");
    // A folder that does not exist: the save fails, and says so.
    const kvn_test::log_recorder log;
    EXPECT_FALSE(mask().save_to_path(wxString::FromUTF8(path("no_such_folder/saved.png"))));
    EXPECT_TRUE(image_logged(log, "cannot save image format "));
    EXPECT_FALSE(std::filesystem::exists(home.root() / "no_such_folder"));
}

TEST_F(KeystoneBitmaskImage, AnImportIsScaledToTheMaskAndKeepsItsAlphaInByteThree) {
    mask().store_undo_state(0);
    history.commit_pending();
    const std::string png = path("wide.png");
    // 32 x 8, red 200 and alpha 100 everywhere: scaling keeps a flat picture flat.
    ASSERT_FALSE(
        image_command_output("convert -size 32x8 'xc:rgba(200,10,20,0.392157)' '" + png + "' && echo ok").empty());
    ASSERT_TRUE(mask().load_from(wxString::FromUTF8(png)));
    for (std::size_t i = 0; i < mask().byte_size(); i += 4) {
        ASSERT_NEAR(mask().pixels()[i], 20, 1) << "blue first";
        ASSERT_NEAR(mask().pixels()[i + 2], 200, 1);
        ASSERT_NEAR(mask().pixels()[i + 3], 100, 1) << "the file's alpha";
    }
    history.commit_pending();
    history.undo_last();
    EXPECT_EQ(mask().pixels()[5], 35) << "the import was one undo step";
}

TEST_F(KeystoneBitmaskImage, RefusedFilesLeaveTheMaskAsItWasAndSaySo) {
    const std::vector<std::uint8_t> before = mask().pixels();
    kvn_test::write_file(home.root() / "broken.png", "not a picture at all");
    kvn_test::write_file(home.root() / "notes.nothing", "words");
    // One row wider than a rectangle texture may be (ImageMagick's limits
    // refuse to make it): a grey PNG written by hand.
    const std::string huge_png =
        "import struct, sys, zlib\n"
        "def chunk(kind, data):\n"
        "    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))\n"
        "header = struct.pack('>IIBBBBB', 16385, 1, 8, 0, 0, 0, 0)\n"
        "rows = zlib.compress(b'\\0' + b'\\xff' * 16385)\n"
        "open(sys.argv[1], 'wb').write(b'\\x89PNG\\r\\n\\x1a\\n' + chunk(b'IHDR', header) + chunk(b'IDAT', rows)"
        " + chunk(b'IEND', b''))\n";
    kvn_test::write_file(home.root() / "huge.py", huge_png);
    ASSERT_FALSE(
        image_command_output("python3 '" + path("huge.py") + "' '" + path("huge.png") + "' && echo ok").empty());
    struct refused_case {
        const char* name;
        const char* message;
    };
    const refused_case cases[] = {
        {"notes.nothing", "unknown image format "},
        {"broken.png", "cannot open image format "},  // named a PNG, unreadable as one
        {"missing.png", "cannot open image format "},
        {"huge.png", "image too large for the bitmask: "},
    };
    for (const refused_case& c : cases) {
        SCOPED_TRACE(c.name);
        const kvn_test::log_recorder log;
        EXPECT_FALSE(bitmask_import_image(mask(), wxString::FromUTF8(path(c.name))));
        EXPECT_TRUE(image_logged(log, c.message));
        EXPECT_EQ(mask().pixels(), before);
    }

    const kvn_test::log_recorder log;
    EXPECT_FALSE(bitmask_export_image(mask(), wxString::FromUTF8(path("mask.nothing"))));
    EXPECT_TRUE(image_logged(log, "unknown image format "));
    EXPECT_FALSE(std::filesystem::exists(home.root() / "mask.nothing"));
}

}  // namespace
