// The file-information record on disk: its bytes, read back by the test
// itself; and damaged or foreign records, which are deleted when read.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "browser/kvn_fileinfo.h"
#include "kvn_filebrowser_fixtures.h"

namespace {

using kvn_filebrowser_test::temp_folder;
namespace fs = std::filesystem;

// Checks the record file from both sides: what save() writes is unpacked and walked field by field
// with the test's own reader, and hand-made files are given to load_header(). A sample record with
// a known value in nearly every field feeds the tests. Reading takes two steps, first
// load_header(), which fills the fields and notes where the pixels begin, then load(), which
// fetches the pixels. The damage cases alter single bytes of a good encoding, so they depend on
// the sample's text lengths.
kvn_fileinfo sample_record(const std::string& record_file) {
    kvn_fileinfo record;
    record.valid = true;
    record.version = kvn_fileinfo::current_version;
    // The letter ä takes two bytes in UTF-8, so the stored length counts bytes, 24 here, not
    // characters.
    record.media_path = "/media/shows/clip \xC3\xA4.mov";
    record.thumbnail_path = record_file;
    // A negative time checks that the sign survives the unsigned 64-bit field: it is stored as all
    // one bits and must come back as -1.
    record.modified = -1;
    record.width = 1920;
    record.height = 1080;
    record.frame_rate = 25;
    record.frame_count = 3725;
    record.video_codec = "h264";
    record.audio_codec = "aac";
    record.thumbnail_width = 256;
    record.thumbnail_height = 256;
    record.size_text = "1.5 MB";
    record.thumbnail_size = kvn_fileinfo::thumbnail_bytes;
    std::vector<std::uint8_t> pixels(kvn_fileinfo::thumbnail_bytes);
    // Wraps modulo 256, so byte 37 holds 259 - 256 = 3. Because 7 is odd, neighbouring bytes
    // always differ, and pixels read one byte off would not match.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7);
    record.set_thumbnail(std::move(pixels));
    return record;
}

std::vector<std::uint8_t> inflate_file(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> packed{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // uncompress() cannot grow its target. One MiB leaves ample room for the 196608 pixel bytes
    // and a short header; plain_size goes in as the capacity and comes back as the length used.
    std::vector<std::uint8_t> plain(1 << 20);
    uLongf plain_size = static_cast<uLongf>(plain.size());
    EXPECT_EQ(Z_OK, uncompress(plain.data(), &plain_size, packed.data(), static_cast<uLong>(packed.size())));
    plain.resize(plain_size);
    return plain;
}

// compressBound() gives the worst-case size and compress() lowers packed_size to the real one, so
// just that many bytes are written. The function returns void because ASSERT_EQ needs that.
void write_packed(const std::string& file, const std::vector<std::uint8_t>& plain) {
    std::vector<std::uint8_t> packed(compressBound(static_cast<uLong>(plain.size())));
    uLongf packed_size = static_cast<uLongf>(packed.size());
    ASSERT_EQ(Z_OK, compress(packed.data(), &packed_size, plain.data(), static_cast<uLong>(plain.size())));
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(packed_size));
}

// Reads the fields of the decompressed record as the layout lays them out.
struct byte_cursor {
    // Held by reference, so the buffer has to outlive the cursor.
    const std::vector<std::uint8_t>& bytes;
    std::size_t at = 0;
    // Eight bytes, lowest first. The loop starts at the highest byte and shifts down: 5014 is
    // 0x1396, stored as 96 13 and six zeros.
    std::uint64_t number() {
        std::uint64_t value = 0;
        for (int i = 7; i >= 0; --i) value = (value << 8) | bytes.at(at + static_cast<std::size_t>(i));
        at += 8;
        return value;
    }
    std::string text() {
        // Four length bytes, lowest first, followed by the text without a terminator. The top byte
        // is widened to unsigned before the shift, since moving it by 24 in a signed int could
        // reach the sign bit.
        const std::uint32_t length = bytes.at(at) | (bytes.at(at + 1) << 8) | (bytes.at(at + 2) << 16) |
                                     (static_cast<std::uint32_t>(bytes.at(at + 3)) << 24);
        at += 4;
        std::string value(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                          bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
        return value;
    }
};

TEST(FileinfoRecordFile, SavedBytesFollowTheLayoutAndReadBack) {
    temp_folder folder;
    const std::string file = folder / "1234.thumbnail";
    const kvn_fileinfo record = sample_record(file);
    ASSERT_TRUE(record.save());

    const std::vector<std::uint8_t> plain = inflate_file(file);
    // The cursor moves on with every read, so the checks below must keep the order of the layout;
    // one skipped field would shift all that follow.
    byte_cursor in{plain};
    EXPECT_EQ(5014u, in.number());
    EXPECT_EQ(record.media_path, in.text());
    EXPECT_EQ(file, in.text());
    EXPECT_EQ(0xFFFFFFFFFFFFFFFFull, in.number());
    EXPECT_EQ(1920u, in.number());
    EXPECT_EQ(1080u, in.number());
    EXPECT_EQ(25u, in.number());
    EXPECT_EQ(3725u, in.number());
    EXPECT_EQ("h264", in.text());
    EXPECT_EQ("aac", in.text());
    // The sample leaves this text empty, but the field is still there and takes the four bytes of
    // its length.
    EXPECT_EQ("", in.text());
    EXPECT_EQ(256u, in.number());
    EXPECT_EQ(256u, in.number());
    EXPECT_EQ(0u, in.number());
    EXPECT_EQ("1.5 MB", in.text());
    EXPECT_EQ(196608u, in.number());
    const std::size_t header = in.at;
    // The pixels must run to the very end of the data, with nothing after them. Being fatal, this
    // also guards the comparison below against running past the buffer.
    ASSERT_EQ(header + 196608, plain.size());
    EXPECT_TRUE(std::equal(record.thumbnail->begin(), record.thumbnail->end(),
                           plain.begin() + static_cast<std::ptrdiff_t>(header)));

    kvn_fileinfo back;
    // The header comes first because load() takes up a record whose header has been read; the
    // pixels stay absent until then.
    ASSERT_TRUE(back.load_header(file));
    EXPECT_EQ(header, back.header_length);
    EXPECT_EQ(record.media_path, back.media_path);
    EXPECT_EQ(-1, back.modified);
    EXPECT_EQ(3725u, back.frame_count);
    EXPECT_FALSE(back.thumbnail);
    ASSERT_TRUE(back.load());
    ASSERT_TRUE(back.thumbnail);
    EXPECT_EQ(*record.thumbnail, *back.thumbnail);
}

TEST(FileinfoRecordFile, AGzipStreamAndARecordWithoutThumbnailAreRead) {
    temp_folder folder;
    const std::string file = folder / "1.thumbnail";
    kvn_fileinfo record = sample_record(file);
    // Drops just the pixels and leaves thumbnail_size set, unlike free_thumbnail(), which also
    // zeroes the size.
    record.thumbnail.reset();
    const std::vector<std::uint8_t> plain = record.encode();
    // gzopen() wraps the data in a gzip header and trailer instead of the zlib ones that
    // compress() writes, so the reader has to accept both.
    gzFile out = gzopen(file.c_str(), "wb");
    ASSERT_NE(nullptr, out);
    gzwrite(out, plain.data(), static_cast<unsigned>(plain.size()));
    gzclose(out);

    kvn_fileinfo back;
    ASSERT_TRUE(back.load_header(file));
    EXPECT_TRUE(back.load());
    EXPECT_FALSE(back.thumbnail);
    EXPECT_EQ("aac", back.audio_codec);
}

TEST(FileinfoRecordFile, DamagedOrForeignRecordsAreDeletedWhenRead) {
    temp_folder folder;
    const std::string file = folder / "9.thumbnail";
    const std::vector<std::uint8_t> good = sample_record(file).encode();
    // Works on a copy, so each case carries one damage and the good bytes stay intact for the
    // next.
    const auto changed = [&](std::size_t at, std::uint8_t value) {
        std::vector<std::uint8_t> bytes = good;
        bytes.at(at) = value;
        return bytes;
    };
    // Offsets of the header fields in the sample's encoding.
    const std::size_t media_length_at = 8;
    // Counted back from the end: the pixels, their 8-byte size, the text "1.5 MB" as 4 + 6 bytes,
    // then three 8-byte numbers, of which the width is the first. A size text of another length
    // would move this offset.
    const std::size_t thumbnail_width_at = good.size() - 196608 - 8 - 4 - 6 - 8 - 8 - 8;
    // The size is 0x030000, so setting its lowest byte to 1 gives 196609. In the same way, a 1 in
    // the third length byte of the media path adds 65536 to its 24.
    const std::size_t thumbnail_size_at = good.size() - 196608 - 8;
    struct damaged_case {
        const char* what;
        std::vector<std::uint8_t> plain;
        bool packed;
    };
    // The 40 bytes of the shortened header end after the version (8), the media path (4 + 24) and
    // the length of the next text (4), just before that text itself.
    const std::vector<damaged_case> cases = {
        {"empty file", {}, false},
        {"not a zlib stream", {'n', 'o', 't', ' ', 'z', 'l', 'i', 'b'}, false},
        {"version 5013", changed(0, 0x95), true},
        {"header cut short", std::vector<std::uint8_t>(good.begin(), good.begin() + 40), true},
        {"text longer than 64 KiB", changed(media_length_at + 2, 0x01), true},
        {"thumbnail width 128", changed(thumbnail_width_at, 128), true},
        {"thumbnail size 196609", changed(thumbnail_size_at, 0x01), true},
    };
    for (const damaged_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Packed cases unpack without error, so the fault must be noticed in the fields; the
        // others are written raw and must fail as streams.
        if (c.packed) {
            write_packed(file, c.plain);
        } else {
            kvn_filebrowser_test::write_bytes(file, std::string(c.plain.begin(), c.plain.end()));
        }
        if (!c.packed && c.plain.empty()) kvn_filebrowser_test::write_bytes(file, "");
        kvn_fileinfo record;
        EXPECT_FALSE(record.load_header(file));
        EXPECT_FALSE(record.valid);
        EXPECT_FALSE(fs::exists(file));
    }
    // An absent file gives the same plain refusal as a damaged one.
    kvn_fileinfo missing;
    EXPECT_FALSE(missing.load_header(folder / "absent.thumbnail"));
}

TEST(FileinfoRecordFile, ACopySharesThePixelsAndFreeingDropsOnlyItsOwnReference) {
    kvn_fileinfo record = sample_record("unused");
    const kvn_fileinfo copy = record;
    record.free_thumbnail();
    EXPECT_EQ(0u, record.thumbnail_size);
    EXPECT_FALSE(record.thumbnail);
    ASSERT_TRUE(copy.thumbnail);
    EXPECT_EQ(196608u, copy.thumbnail->size());
    // Byte 1 of the pattern is 1 * 7, so the copy still sees the original pixels.
    EXPECT_EQ(7, (*copy.thumbnail)[1]);
}

}  // namespace
