// The look at XML text before the parser reads it: nesting is counted as
// the parser builds it (never shallower), text nested beyond the cap or
// larger than its reader allows is refused, and anything the parser takes
// whole passes.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <string>
#include <vector>

#include "foundation/xml/kvn_xml_precheck.h"
#include "support/kvn_test_env.h"

namespace {

// The deepest element nesting of a parsed document, walked without
// recursion.
std::size_t parsed_depth(const TiXmlDocument& document) {
    std::size_t deepest = 0;
    std::vector<std::pair<const TiXmlNode*, std::size_t>> pending;
    for (const TiXmlNode* node = document.FirstChild(); node; node = node->NextSibling()) pending.emplace_back(node, 1);
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        if (!node->ToElement()) continue;
        deepest = std::max(deepest, depth);
        for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling())
            pending.emplace_back(child, depth + 1);
    }
    return deepest;
}

TEST(XmlPrecheck, DepthAroundTheCap) {
    constexpr std::size_t cap = kvn_xml_precheck::max_depth;
    const struct {
        std::size_t depth;
        bool accepted;
    } rows[] = {{1, true}, {cap - 1, true}, {cap, true}, {cap + 1, false}, {50000, false}};
    for (const auto& row : rows) {
        const std::string text = kvn_test::nested_xml(row.depth);
        const std::string refusal = kvn_xml_precheck::refusal(text, text.size());
        EXPECT_EQ(refusal.empty(), row.accepted) << row.depth << ": " << refusal;
        if (!row.accepted) {
            EXPECT_EQ(refusal, "its elements nest deeper than 256 levels");
            continue;
        }
        TiXmlDocument document;
        document.Parse(text.c_str());
        EXPECT_FALSE(document.Error()) << row.depth;
        EXPECT_EQ(parsed_depth(document), row.depth);
    }
    EXPECT_EQ(kvn_xml_precheck::nesting_depth(kvn_test::nested_xml(50000), cap), cap + 1)
        << "the scan stops above the limit";
}

// Markup that does not nest, and markup that hides elements from a careless
// scan: the count is the parser's own.
TEST(XmlPrecheck, CountsNestingAsTheParserBuildsIt) {
    const struct {
        const char* what;
        std::string text;
        std::size_t depth;
    } rows[] = {
        {"empty elements", "<r><a/><b /><c x=\"1\"/></r>", 2},
        {"comment", "<r><!-- <a><b><c> --></r>", 1},
        {"CDATA", "<r><![CDATA[<a><b><c>]]></r>", 1},
        {"quoted values", "<r a=\"<b><c>\" b='>' c='<d>'><e/></r>", 2},
        {"declaration and doctype", "<?xml version=\"1.0\" ?><!DOCTYPE r><r><a></a></r>", 2},
        {"unknown markup", "<r><1bad><2bad></r>", 1},
        {"text", "<r>a &lt; b<a>x</a>y</r>", 2},
        {"siblings", "<r><a><b/></a><a><b/></a></r>", 3},
        {"elements after a processing instruction's '>'", "<r><?pi > <a><b><c/></b></a> ?></r>", 4},
        {"elements after an unknown node's '>'", "<r><!x > <a><b/></a></r>", 3},
        {"names beyond ASCII", "<r><\xC3\xA4><\xC3\xB6/></\xC3\xA4></r>", 3},
        {"underscore names", "<r><_a><_b/></_a></r>", 3},
        {"names starting with DEL", "<r><\x7F><\x7F/></\x7F></r>", 3},
    };
    for (const auto& row : rows) {
        TiXmlDocument document;
        document.Parse(row.text.c_str(), nullptr, TIXML_ENCODING_UTF8);
        ASSERT_FALSE(document.Error()) << row.what << ": " << document.ErrorDesc();
        ASSERT_EQ(parsed_depth(document), row.depth) << row.what;
        EXPECT_EQ(kvn_xml_precheck::nesting_depth(row.text, kvn_xml_precheck::max_depth), row.depth) << row.what;
    }
}

// Text cut short counts what it opened; nothing reads past the end.
TEST(XmlPrecheck, TextCutShortIsCountedToItsEnd) {
    const struct {
        const char* text;
        std::size_t depth;
    } rows[] = {{"", 0},      {"<", 0},  {"<a", 1},   {"<a b=\"", 1}, {"<a><!--", 1}, {"<a><![CDATA[", 1},
                {"<a><b", 2}, {"</", 0}, {"<a><?", 1}};
    for (const auto& row : rows)
        EXPECT_EQ(kvn_xml_precheck::nesting_depth(row.text, kvn_xml_precheck::max_depth), row.depth) << row.text;
}

TEST(XmlPrecheck, SizeCap) {
    const std::string text = "<r>" + std::string(100, ' ') + "</r>";
    EXPECT_EQ(kvn_xml_precheck::refusal(text, text.size()), "");
    EXPECT_EQ(kvn_xml_precheck::refusal(text, text.size() - 1), "it is larger than 106 bytes");
}

}  // namespace
