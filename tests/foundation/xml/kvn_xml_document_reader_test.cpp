// Reading an XML file the safe way: text the parser would choke on (nested
// past the stack, larger than the reader allows, no XML) is refused with a
// reason and leaves the document empty; good text is read as the parser's
// own file loading reads it.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <limits>
#include <string>

#include "foundation/xml/kvn_xml_document_reader.h"
#include "support/kvn_test_env.h"

namespace {

TEST(XmlDocumentReader, RefusesWhatTheParserMustNotSeeAndLeavesTheDocumentEmpty) {
    const kvn_test::temp_home home;
    const struct {
        const char* name;
        std::string text;  // empty: no file
        std::size_t max_bytes;
        std::string why;  // the start of the reason
    } rows[] = {
        {"missing", "", 1024, "the file cannot be read"},
        {"deep", "<a>" + kvn_test::nested_xml(100000) + "</a>", 1 << 20, "its elements nest deeper than 256 levels"},
        {"large", "<a>" + std::string(2000, 'x') + "</a>", 1024, "it is larger than 1024 bytes"},
        {"words", "no xml at all", 1024, ""},
        {"cut", "<a><b x=\"1\"", 1024, ""},
    };
    for (const auto& row : rows) {
        const std::string path = (home.root() / row.name).string();
        if (!row.text.empty()) kvn_test::write_file(path, row.text);
        TiXmlDocument document;
        document.Parse("<kept/>");
        const std::string why = kvn_xml_document_reader::load_file(path, row.max_bytes, document);
        EXPECT_FALSE(why.empty()) << row.name;
        EXPECT_EQ(why.rfind(row.why, 0), 0u) << row.name << ": " << why;
        EXPECT_EQ(document.FirstChild(), nullptr) << row.name;
    }
}

TEST(XmlDocumentReader, ReadsLineEndsAsTheParsersFileLoading) {
    const kvn_test::temp_home home;
    const std::string path = (home.root() / "lines.xml").string();
    kvn_test::write_file(path, "<a v=\"one\r\ntwo\rthree\">four\r\n<b/>\r</a>\r\n");
    TiXmlDocument ours;
    ASSERT_EQ(kvn_xml_document_reader::load_file(path, 1024, ours), "");
    TiXmlDocument parsers;
    ASSERT_TRUE(parsers.LoadFile(path.c_str()));
    TiXmlPrinter ours_printed;
    ours.Accept(&ours_printed);
    TiXmlPrinter parsers_printed;
    parsers.Accept(&parsers_printed);
    EXPECT_STREQ(ours_printed.CStr(), parsers_printed.CStr());
}

// The text takes the file's size, not the bound's: a bound far past any
// memory reads a small file (a whole bound taken at once, 256 MB for a
// keystone file, made every read slow and large). A file one byte past the
// bound is still refused as too large.
TEST(XmlDocumentReader, ASmallFileIsReadUnderAnyBoundAndOneBytePastTheBoundIsRefused) {
    const kvn_test::temp_home home;
    const std::string path = (home.root() / "small.xml").string();
    const std::string text = "<a>" + std::string(100000, 'x') + "</a>";
    kvn_test::write_file(path, text);
    TiXmlDocument document;
    EXPECT_EQ(kvn_xml_document_reader::load_file(path, std::numeric_limits<std::size_t>::max() / 2, document), "");
    ASSERT_NE(document.FirstChildElement("a"), nullptr);
    EXPECT_EQ(kvn_xml_document_reader::load_file(path, text.size(), document), "");
    const std::string why = kvn_xml_document_reader::load_file(path, text.size() - 1, document);
    EXPECT_EQ(why.rfind("it is larger than", 0), 0u) << why;
}

}  // namespace
