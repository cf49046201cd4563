// Byte blocks stored as one attribute: raw LZF, then strict Base64. What we
// write must decode with liblzf and a Base64 decoder alone, any block size
// must survive, and a damaged or mismatched attribute must leave the
// caller's buffer as it was.
#include "foundation/xml/kvn_xml_blob.h"

#include <lzf.h>

#include <cstring>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/base64.h>

namespace {

std::vector<char> random_bytes(size_t count, unsigned seed) {
    std::mt19937 generator(seed);
    std::vector<char> bytes(count);
    for (char& b : bytes) b = static_cast<char>(generator() & 0xFF);
    return bytes;
}

// Decodes a stored blob with nothing but the two libraries.
std::vector<char> decode_independently(const char* text, size_t byte_count) {
    const wxMemoryBuffer compressed = wxBase64Decode(text, wxNO_LEN, wxBase64DecodeMode_Strict);
    std::vector<char> output(byte_count);
    const unsigned produced = lzf_decompress(compressed.GetData(), static_cast<unsigned>(compressed.GetDataLen()),
                                             output.data(), static_cast<unsigned>(byte_count));
    EXPECT_EQ(produced, byte_count);
    return output;
}

TEST(XmlBlob, ZerosAreStoredSmallAndDecodeWithTheLibrariesAlone) {
    const std::vector<char> zeros(4096, 0);
    TiXmlElement element("bitmask");
    xml_put_compressed_blob(zeros.size(), zeros.data(), "mask", element);

    const char* text = element.Attribute("mask");
    ASSERT_NE(text, nullptr);
    EXPECT_LT(std::strlen(text), 200u) << text;
    EXPECT_EQ(std::strlen(text) % 4, 0u);
    EXPECT_EQ(decode_independently(text, zeros.size()), zeros);

    std::vector<char> back(zeros.size(), 'x');
    EXPECT_TRUE(xml_get_compressed_blob(back.size(), back.data(), "mask", element));
    EXPECT_EQ(back, zeros);
}

// LZF grows data it cannot shrink; a 1 MiB block of noise must still be
// stored whole.
TEST(XmlBlob, IncompressibleMegabyteRoundTrips) {
    const std::vector<char> noise = random_bytes(1 << 20, 1);
    TiXmlElement element("bitmask");
    xml_put_compressed_blob(noise.size(), noise.data(), "mask", element);

    const char* text = element.Attribute("mask");
    ASSERT_NE(text, nullptr);
    EXPECT_GT(std::strlen(text), noise.size() * 4 / 3);
    EXPECT_EQ(std::strspn(text, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::strlen(text));
    EXPECT_EQ(decode_independently(text, noise.size()), noise);

    std::vector<char> back(noise.size());
    EXPECT_TRUE(xml_get_compressed_blob(back.size(), back.data(), "mask", element));
    EXPECT_EQ(back, noise);
}

TEST(XmlBlob, SmallAndEmptyBlocksRoundTrip) {
    for (size_t size : {0u, 1u, 2u, 3u, 100u}) {
        const std::vector<char> bytes = random_bytes(size, static_cast<unsigned>(size));
        TiXmlElement element("e");
        xml_put_compressed_blob(size, bytes.data(), "b", element);
        std::vector<char> back(size, 'x');
        EXPECT_TRUE(xml_get_compressed_blob(size, back.data(), "b", element)) << size;
        EXPECT_EQ(back, bytes) << size;
    }
}

TEST(XmlBlob, WriterReplacesTheAttributeInPlace) {
    TiXmlElement element("e");
    element.SetAttribute("a", "1");
    element.SetAttribute("mask", "old");
    element.SetAttribute("z", "1");
    const std::vector<char> bytes(10, 'q');
    xml_put_compressed_blob(bytes.size(), bytes.data(), "mask", element);
    const TiXmlAttribute* second = element.FirstAttribute()->Next();
    EXPECT_STREQ(second->Name(), "mask");
    EXPECT_STRNE(second->Value(), "old");
    EXPECT_STREQ(second->Next()->Name(), "z");
}

// The compressor's sizes are 32-bit: a larger block is refused loudly
// before a byte of it is read, and the attribute stays as it was.
TEST(XmlBlob, BlockBeyondTheCompressorsRangeThrows) {
    TiXmlElement element("e");
    element.SetAttribute("b", "old");
    const char byte = 0;
    EXPECT_THROW(xml_put_compressed_blob(std::size_t{1} << 32, &byte, "b", element), std::length_error);
    EXPECT_STREQ(element.Attribute("b"), "old");
}

// Every bad attribute leaves the buffer untouched and answers false.
TEST(XmlBlob, DamagedOrMismatchedBlobsLeaveTheBufferUnchanged) {
    const std::vector<char> bytes = random_bytes(300, 7);
    TiXmlElement stored("e");
    xml_put_compressed_blob(bytes.size(), bytes.data(), "b", stored);
    const std::string good = stored.Attribute("b");
    const std::string not_lzf(wxBase64Encode("\xff\xff\xff\xff\xff\xff\xff\xff", 8).ToAscii());

    const struct {
        const char* what;
        std::optional<std::string> text;  // none: no attribute
        size_t byte_count;
    } cases[] = {
        {"missing attribute", std::nullopt, bytes.size()},
        {"empty attribute", "", bytes.size()},
        {"character outside the alphabet", "QUJD$A==", bytes.size()},
        {"line break inside", good.substr(0, 8) + "\n" + good.substr(8), bytes.size()},
        {"non-ASCII character", good.substr(0, 8) + "\xc3\xa4" + good.substr(8), bytes.size()},
        {"cut short", good.substr(0, good.size() - 4), bytes.size()},
        {"not an LZF stream", not_lzf, bytes.size()},
        {"expected one byte more", good, bytes.size() + 1},
        {"expected one byte less", good, bytes.size() - 1},
        {"expected nothing", good, 0},
    };
    for (const auto& c : cases) {
        TiXmlElement element("e");
        if (c.text) element.SetAttribute("b", c.text->c_str());
        std::vector<char> buffer(c.byte_count, 'x');
        EXPECT_FALSE(xml_get_compressed_blob(buffer.size(), buffer.data(), "b", element)) << c.what;
        EXPECT_EQ(buffer, std::vector<char>(c.byte_count, 'x')) << c.what;
    }
}

// Whatever stream a damaged file holds, the reader must neither crash nor
// write outside the caller's buffer.
TEST(XmlBlob, RandomStreamsAreRejectedSafely) {
    std::mt19937 generator(3);
    for (int round = 0; round < 2000; ++round) {
        const std::vector<char> stream = random_bytes(generator() % 64 + 1, static_cast<unsigned>(round));
        TiXmlElement element("e");
        element.SetAttribute("b", std::string(wxBase64Encode(stream.data(), stream.size()).ToAscii()));
        std::vector<char> buffer(48 + 16, 'x');  // a guard band of 16 bytes after the 48 the reader may fill
        const bool ok = xml_get_compressed_blob(48, buffer.data(), "b", element);
        EXPECT_EQ(std::string(buffer.data() + 48, 16), std::string(16, 'x')) << round;
        if (!ok) {
            EXPECT_EQ(std::string(buffer.data(), 48), std::string(48, 'x')) << round;
        }
    }
}

}  // namespace
