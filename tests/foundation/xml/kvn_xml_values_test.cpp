// XML value helpers for numbers, texts, times, lists and points: the texts
// the writers store, what the readers make of well-formed, malformed and
// missing attributes, and whole records written and read as one chain.
#include "foundation/xml/kvn_xml_values.h"

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/xml/kvn_xml_lists.h"
#include "foundation/xml/kvn_xml_points.h"
#include "foundation/xml/kvn_xml_text_values.h"
#include "foundation/xml/kvn_xml_time_values.h"

namespace {

// Reads the attribute "v" holding text (no attribute for nullptr) into a
// target that starts at initial, through one reader.
template <typename T, typename Reader>
T read_text(const char* text, T initial, Reader reader) {
    // The helpers bind to the caller's pointer variable itself, so the address of the element goes
    // into a named pointer first. An attribute holding "" and no attribute at all are different
    // cases here.
    TiXmlElement element("e");
    if (text) element.SetAttribute("v", text);
    TiXmlElement* e = &element;
    T target = initial;
    reader(e, xml_named_value<T>{"v", &target});
    return target;
}

// The text one writer stores for value.
template <typename T, typename Writer>
std::string written_text(const T& value, Writer writer) {
    // "(missing)" keeps a writer that stored nothing apart from one that stored the empty text.
    // The result is copied into a string before the local element goes away.
    TiXmlElement element("e");
    TiXmlElement* e = &element;
    writer(e, xml_named_value<const T>{"v", &value});
    const char* text = element.Attribute("v");
    return text ? text : "(missing)";
}

// Names come in the order the element holds them, which is what the tests on order and replacement
// compare.
std::vector<std::string> attribute_names(const TiXmlElement& element) {
    std::vector<std::string> names;
    for (const TiXmlAttribute* a = element.FirstAttribute(); a; a = a->Next()) names.push_back(a->Name());
    return names;
}

// wxDateTime takes milliseconds since 1970 here. The product is formed in wxLongLong, so seconds
// near the int32 limit do not overflow.
wxDateTime at_seconds(std::int64_t seconds) { return wxDateTime(wxLongLong(seconds) * 1000); }

// The write is wrapped in a function so that rows with different value types and writers fit into
// one table.
struct written_case {
    std::string expected;
    std::function<std::string()> write;
};

TEST(XmlValues, WritersStoreTheProgramsNumberTexts) {
    // Doubles keep six significant digits, so 1234567 becomes 1.23457e+06. Unsigned values are
    // stored as the signed number with the same 32 bits: 4294967295 gives -1 and 2147483648 gives
    // -2147483648. Times lose their milliseconds towards zero, so -1500 gives -1 and not -2.
    const std::vector<written_case> cases = {
        {"0.123457", [] { return written_text(0.1234567, xml_put_double); }},
        {"1.23457e+06", [] { return written_text(1234567.0, xml_put_double); }},
        {"1e+06", [] { return written_text(1e6, xml_put_double); }},
        {"1e-05", [] { return written_text(1e-5, xml_put_double); }},
        {"0.5", [] { return written_text(0.5, xml_put_double); }},
        {"1", [] { return written_text(1.0, xml_put_double); }},
        {"-600", [] { return written_text(-600.0, xml_put_double); }},
        {"0.35", [] { return written_text(0.35f, xml_put_float); }},  // widened, still six digits
        {"-7", [] { return written_text(-7, xml_put_int); }},
        {"-2147483648", [] { return written_text(INT32_MIN, xml_put_int); }},
        {"1", [] { return written_text(true, xml_put_bool); }},
        {"0", [] { return written_text(false, xml_put_bool); }},
        {"-1", [] { return written_text(std::uint32_t{4294967295u}, xml_put_uint); }},
        {"-2147483648", [] { return written_text(std::uint32_t{2147483648u}, xml_put_uint); }},
        {"2147483647", [] { return written_text(std::uint32_t{2147483647u}, xml_put_uint); }},
        {"2", [] { return written_text(std::int64_t{2500}, xml_put_time_ms); }},
        {"3", [] { return written_text(std::int64_t{3999}, xml_put_time_ms); }},
        {"-1", [] { return written_text(std::int64_t{-1500}, xml_put_time_ms); }},
        {"1,-2,3",
         [] {
             // Int lists put commas between the numbers, with none after the last.
             return written_text(std::vector<int>{1, -2, 3}, xml_put_int_vector);
         }},
        {"", [] { return written_text(std::vector<int>{}, xml_put_int_vector); }},
        {"0.500000;1.000000;",
         [] {
             // Float lists use six decimals and end each number with a semicolon, the last one
             // too.
             return written_text(std::vector<float>{0.5f, 1.0f}, xml_put_float_vector);
         }},
        {"-0.250000;", [] { return written_text(std::vector<float>{-0.25f}, xml_put_float_vector); }},
        {"", [] { return written_text(std::vector<float>{}, xml_put_float_vector); }},
    };
    // The rows carry no name, so the index tells which one failed.
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].write(), cases[i].expected) << "case " << i;
}

TEST(XmlValues, NumberReadersTakeTheLeadingNumberOrKeepTheTarget) {
    // double: as scanf "%lf"
    EXPECT_DOUBLE_EQ(read_text("1.5abc", 9.0, xml_get_double), 1.5);
    // Leading blanks are skipped and an exponent is understood.
    EXPECT_DOUBLE_EQ(read_text(" -2e3", 9.0, xml_get_double), -2000.0);
    EXPECT_DOUBLE_EQ(read_text("abc", 9.0, xml_get_double), 9.0);
    // An empty attribute holds no number, so it counts as unreadable and the 9 stays.
    EXPECT_DOUBLE_EQ(read_text("", 9.0, xml_get_double), 9.0);
    EXPECT_FLOAT_EQ(read_text("0.25", 9.0f, xml_get_float), 0.25f);
    EXPECT_FLOAT_EQ(read_text("x", 9.0f, xml_get_float), 9.0f);
    // int: as scanf "%d"
    EXPECT_EQ(read_text("12abc", 9, xml_get_int), 12);
    // Reading stops at the point, so the fraction is cut off and not rounded.
    EXPECT_EQ(read_text("1.5", 9, xml_get_int), 1);
    EXPECT_EQ(read_text("-3", 9, xml_get_int), -3);
    EXPECT_EQ(read_text("abc", 9, xml_get_int), 9);
    // bool: exactly 1 is true; no number keeps the target
    EXPECT_TRUE(read_text("1", false, xml_get_bool));
    // These targets start as true, so false shows that the number was taken and the target
    // overwritten.
    EXPECT_FALSE(read_text("2", true, xml_get_bool));
    EXPECT_FALSE(read_text("-1", true, xml_get_bool));
    EXPECT_FALSE(read_text("0", true, xml_get_bool));
    // Neither word holds a number. One target starts true and the other false, and both stay as
    // they were, so the words themselves are not interpreted.
    EXPECT_TRUE(read_text("true", true, xml_get_bool));
    EXPECT_FALSE(read_text("yes", false, xml_get_bool));
    // unsigned: atoi whenever the attribute exists
    EXPECT_EQ(read_text("-1", std::uint32_t{9}, xml_get_uint), 4294967295u);
    // Negative texts wrap back to the upper half of the unsigned range, which undoes what
    // xml_put_uint stores for values above 2147483647.
    EXPECT_EQ(read_text("-2147483648", std::uint32_t{9}, xml_get_uint), 2147483648u);
    // Unlike xml_get_int, a text without a number replaces the target with 0 and does not keep the
    // 9.
    EXPECT_EQ(read_text("abc", std::uint32_t{9}, xml_get_uint), 0u);
    EXPECT_EQ(read_text("42", std::uint32_t{9}, xml_get_uint), 42u);
}

TEST(XmlValues, TimeReadersNeedAWholeInt32Text) {
    // 777 is not a multiple of 1000, so no successful read of whole seconds can produce it by
    // chance.
    const std::int64_t kept = 777;
    EXPECT_EQ(read_text("2", kept, xml_get_time_ms), 2000);
    EXPECT_EQ(read_text("-1", kept, xml_get_time_ms), -1000);
    // The largest accepted number of seconds gives more milliseconds than 32 bits hold, so the
    // multiplication has to be done in 64 bits.
    EXPECT_EQ(read_text("2147483647", kept, xml_get_time_ms), 2147483647000);
    // The last two texts lie one step outside the int32 range on either side. Trailing characters
    // and fractions are refused as a whole here, where xml_get_int would take the leading number.
    for (const char* bad : {"2x", "1.5", "", "abc", "2147483648", "-2147483649"})
        EXPECT_EQ(read_text(bad, kept, xml_get_time_ms), kept) << bad;

    const wxDateTime noon = at_seconds(1700000000);
    EXPECT_EQ(read_text("1700000000", wxDateTime(), xml_get_datetime), noon);
    // 0 is a valid date, the start of 1970, and not a mark for "no date".
    EXPECT_EQ(read_text("0", noon, xml_get_datetime), at_seconds(0));
    // -1 is the stored form of "no date": it overwrites a valid target with an invalid one,
    // whereas the malformed texts below leave the target alone.
    EXPECT_FALSE(read_text("-1", noon, xml_get_datetime).IsValid());
    for (const char* bad : {"1700000000s", "", "2147483648"})
        EXPECT_EQ(read_text(bad, noon, xml_get_datetime), noon) << bad;
}

TEST(XmlValues, DatesOutsideTheStoredRangeAreWrittenAsMinusOne) {
    // A default-constructed wxDateTime is invalid, and it shares the text -1 with dates before
    // 1970.
    EXPECT_EQ(written_text(wxDateTime(), xml_put_datetime), "-1");
    EXPECT_EQ(written_text(at_seconds(-10), xml_put_datetime), "-1");
    // The int32 maximum itself already falls outside the range; the largest second that is stored
    // is 2147483646, as the next check shows.
    EXPECT_EQ(written_text(at_seconds(2147483647), xml_put_datetime), "-1");
    EXPECT_EQ(written_text(at_seconds(2147483646), xml_put_datetime), "2147483646");
    EXPECT_EQ(written_text(at_seconds(0), xml_put_datetime), "0");
    // Milliseconds are dropped.
    EXPECT_EQ(written_text(wxDateTime(wxLongLong(1700000000999)), xml_put_datetime), "1700000000");
    // The full trip of an invalid date: it is written as -1 and read back as invalid, although the
    // target started with a valid one.
    EXPECT_FALSE(
        read_text(written_text(wxDateTime(), xml_put_datetime).c_str(), at_seconds(5), xml_get_datetime).IsValid());
}

TEST(XmlValues, ListReaders) {
    // Int lists are appended to; empty pieces are skipped, pieces without a
    // number give 0.
    EXPECT_EQ(read_text("1,,2", std::vector<int>{9}, xml_get_int_vector), (std::vector<int>{9, 1, 2}));
    // "a" has no number and gives 0, while "3x" gives its leading 3.
    EXPECT_EQ(read_text("a,3x,-4", std::vector<int>{}, xml_get_int_vector), (std::vector<int>{0, 3, -4}));
    // An empty text has no pieces, so nothing is appended and the 9 stays.
    EXPECT_EQ(read_text("", std::vector<int>{9}, xml_get_int_vector), (std::vector<int>{9}));
    EXPECT_EQ(read_text(nullptr, std::vector<int>{9}, xml_get_int_vector), (std::vector<int>{9}));
    // Float lists are emptied first, even when the attribute is missing.
    EXPECT_EQ(read_text("0.5;;1", std::vector<float>{9}, xml_get_float_vector), (std::vector<float>{0.5f, 0, 1}));
    // The closing semicolon ends the last number and does not open another piece, so the writer's
    // own form reads back with the same length.
    EXPECT_EQ(read_text("0.5;1;", std::vector<float>{9}, xml_get_float_vector), (std::vector<float>{0.5f, 1}));
    // One semicolon closes one empty piece, which gives a single 0.
    EXPECT_EQ(read_text(";", std::vector<float>{9}, xml_get_float_vector), (std::vector<float>{0}));
    EXPECT_EQ(read_text("", std::vector<float>{9}, xml_get_float_vector), (std::vector<float>{}));
    // A value set before the read does not survive a missing attribute, so a default for a float
    // list has to be put in after reading.
    EXPECT_EQ(read_text(nullptr, std::vector<float>{9}, xml_get_float_vector), (std::vector<float>{}));
}

// The targets start from values other than zero or empty, so a reader that reset them would show.
// Float lists are not among them, because their reader clears the target even without an
// attribute.
TEST(XmlValues, MissingAttributesLeaveEveryTargetUnchanged) {
    EXPECT_DOUBLE_EQ(read_text(nullptr, 9.5, xml_get_double), 9.5);
    EXPECT_FLOAT_EQ(read_text(nullptr, 9.5f, xml_get_float), 9.5f);
    EXPECT_EQ(read_text(nullptr, 9, xml_get_int), 9);
    EXPECT_TRUE(read_text(nullptr, true, xml_get_bool));
    EXPECT_EQ(read_text(nullptr, std::uint32_t{9}, xml_get_uint), 9u);
    EXPECT_EQ(read_text(nullptr, wxString("kept"), xml_get_string), "kept");
    EXPECT_EQ(read_text(nullptr, wxString("kept"), xml_get_translated_string), "kept");
    EXPECT_EQ(read_text(nullptr, std::int64_t{9}, xml_get_time_ms), 9);
    EXPECT_EQ(read_text(nullptr, at_seconds(9), xml_get_datetime), at_seconds(9));
}

TEST(XmlValues, PlainTextsAreUtf8) {
    // The literals are split where a letter that is also a hex digit follows an escape: "\x9fe"
    // would be read as one longer escape. The text also holds a three-byte character and the
    // markup characters <, & and ".
    const wxString text = wxString::FromUTF8(
        "Gr\xc3\xbc\xc3\x9f"
        "e \xe2\x9c\x93 <&\">");
    // The attribute holds the markup characters as they are; escaping them is left to the printing
    // of the document.
    EXPECT_EQ(written_text(text, xml_put_string),
              "Gr\xc3\xbc\xc3\x9f"
              "e \xe2\x9c\x93 <&\">");
    EXPECT_EQ(read_text("Gr\xc3\xbc\xc3\x9f"
                        "e",
                        wxString("kept"), xml_get_string),
              wxString::FromUTF8("Gr\xc3\xbc\xc3\x9f"
                                 "e"));
    // An attribute that is present but empty is a value and replaces "kept"; only a missing one
    // leaves the target alone.
    EXPECT_EQ(read_text("", wxString("kept"), xml_get_string), "");
    // Bytes that are not UTF-8 read as the empty text.
    EXPECT_EQ(read_text("caf\xe9", wxString("kept"), xml_get_string), "");
    // A code point UTF-8 cannot carry is stored as the empty text.
    EXPECT_EQ(written_text(wxString(wchar_t(0xD800)) + "x", xml_put_string), "");
}

// Without a UI language translate and untranslate leave texts alone, so
// the UI text helpers store and read them as they are (the German case is in
// kvn_xml_translated_values_test.cpp).
TEST(XmlValues, UiTextsWithoutAUiLanguagePassThrough) {
    EXPECT_EQ(written_text(wxString("Fade"), xml_put_untranslated_string), "Fade");
    // The target starts empty, so "Fade" can only have come from the attribute.
    EXPECT_EQ(read_text("Fade", wxString(), xml_get_translated_string), "Fade");
}

// Every writer replaces an existing attribute where it stands and appends a
// new one.
TEST(XmlValues, WritersReplaceInPlaceAndAppendNewAttributes) {
    // The attribute to be replaced stands between two others: removing and adding it again would
    // move b behind c and show up in the order of names.
    TiXmlElement element("e");
    element.SetAttribute("a", "x");
    element.SetAttribute("b", "x");
    element.SetAttribute("c", "x");
    TiXmlElement* e = &element;
    const int b = 5;
    const double d = 0.5;
    // The inner call runs first and hands the element pointer on to the outer one, so b is written
    // before d.
    xml_put_double(xml_put_int(e, {"b", &b}), {"d", &d});
    EXPECT_EQ(attribute_names(element), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_STREQ(element.Attribute("b"), "5");
    EXPECT_STREQ(element.Attribute("d"), "0.5");
}

// A record written as one chain reads back through the same chain of
// readers, each value rounded only as its text form says.
TEST(XmlValues, RecordRoundTripsThroughOneChain) {
    // Each default differs from the value written below, so a field that was not read back would
    // fail its comparison.
    struct record {
        double speed = 0;
        float gain = 0;
        int count = 0;
        bool loop = false;
        std::uint32_t colour = 0;
        wxString name;
        std::int64_t duration_ms = 0;
        wxDateTime saved;
        std::vector<int> cues;
        std::vector<float> levels;
    };
    // The values are picked to show what the text form does: speed has seven digits and loses one,
    // the colour lies above the int32 maximum and is stored as -8388353, and the duration loses
    // its 999 milliseconds.
    const record out{0.1234567,   -2.5f,
                     -42,         true,
                     0xFF8000FFu, wxString::FromUTF8("Sc\xc3\xa8ne 1"),
                     61999,       at_seconds(1234567890),
                     {3, 1, 2},   {0.25f, 1.5f}};

    TiXmlElement element("clip");
    TiXmlElement* e = &element;
    // Arguments are evaluated before the call they belong to, so the innermost writer comes first:
    // speed is stored first and levels last.
    TiXmlElement*& result = xml_put_float_vector(
        xml_put_int_vector(
            xml_put_datetime(
                xml_put_time_ms(
                    xml_put_string(
                        xml_put_uint(xml_put_bool(xml_put_int(xml_put_float(xml_put_double(e, {"speed", &out.speed}),
                                                                            {"gain", &out.gain}),
                                                              {"count", &out.count}),
                                                  {"loop", &out.loop}),
                                     {"colour", &out.colour}),
                        {"name", &out.name}),
                    {"duration", &out.duration_ms}),
                {"saved", &out.saved}),
            {"cues", &out.cues}),
        {"levels", &out.levels});
    // The addresses are compared, not the pointers: the chain returns a reference to the caller's
    // own variable and not to a copy of it.
    EXPECT_EQ(&result, &e);
    EXPECT_EQ(attribute_names(element), (std::vector<std::string>{"speed", "gain", "count", "loop", "colour", "name",
                                                                  "duration", "saved", "cues", "levels"}));

    // Through the document's own text, as a file would carry it.
    TiXmlPrinter printer;
    // Printing escapes the values and parsing undoes it, so this step covers more than reading the
    // same element again would.
    element.Accept(&printer);
    TiXmlDocument document;
    document.Parse(printer.CStr(), nullptr, TIXML_ENCODING_UTF8);
    ASSERT_FALSE(document.Error()) << document.ErrorDesc();
    // The element belongs to the document, so the document has to stay alive until the readers are
    // done.
    TiXmlElement* in_element = document.RootElement();

    record in;
    // Filled before the read to show that the int list grows and is not replaced; the 7 stays in
    // front.
    in.cues = {7};
    // The readers nest like the writers, but each one finds its attribute by name.
    xml_get_float_vector(
        xml_get_int_vector(
            xml_get_datetime(
                xml_get_time_ms(
                    xml_get_string(
                        xml_get_uint(
                            xml_get_bool(xml_get_int(xml_get_float(xml_get_double(in_element, {"speed", &in.speed}),
                                                                   {"gain", &in.gain}),
                                                     {"count", &in.count}),
                                         {"loop", &in.loop}),
                            {"colour", &in.colour}),
                        {"name", &in.name}),
                    {"duration", &in.duration_ms}),
                {"saved", &in.saved}),
            {"cues", &in.cues}),
        {"levels", &in.levels});
    // 0.1234567 was stored with six significant digits, and this is the value that text stands
    // for.
    EXPECT_DOUBLE_EQ(in.speed, 0.123457);
    EXPECT_FLOAT_EQ(in.gain, -2.5f);
    EXPECT_EQ(in.count, -42);
    EXPECT_TRUE(in.loop);
    // Written as a negative number and wrapped back, so all 32 bits survive.
    EXPECT_EQ(in.colour, 0xFF8000FFu);
    EXPECT_EQ(in.name, out.name);
    EXPECT_EQ(in.duration_ms, 61000);  // whole seconds
    EXPECT_EQ(in.saved, out.saved);
    EXPECT_EQ(in.cues, (std::vector<int>{7, 3, 1, 2}));  // appended
    EXPECT_EQ(in.levels, out.levels);
}

TEST(XmlPoints, ComponentsAreNamedAfterThePrefix) {
    TiXmlElement element("camera");
    const float eye[3] = {1.5f, -2.0f, 0.1234567f};
    const float colour[4] = {0.1f, 0.2f, 0.3f, 1.0f};
    // The point helpers take the element by reference and one name prefix, and add ".x" to ".w"
    // themselves, so they are called one by one and not as a chain.
    xml_put_vec3(element, "eye", eye);
    xml_put_vec4(element, "tint", colour);
    EXPECT_EQ(attribute_names(element),
              (std::vector<std::string>{"eye.x", "eye.y", "eye.z", "tint.x", "tint.y", "tint.z", "tint.w"}));
    EXPECT_STREQ(element.Attribute("eye.x"), "1.5");
    EXPECT_STREQ(element.Attribute("eye.z"), "0.123457");

    // The nines would show any component that was not written by the readers.
    float eye_in[3] = {9, 9, 9};
    float colour_in[4] = {9, 9, 9, 9};
    xml_get_vec3(element, "eye", eye_in);
    xml_get_vec4(element, "tint", colour_in);
    EXPECT_FLOAT_EQ(eye_in[0], 1.5f);
    EXPECT_FLOAT_EQ(eye_in[1], -2.0f);
    // The third component had seven digits and comes back rounded to six.
    EXPECT_FLOAT_EQ(eye_in[2], 0.123457f);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(colour_in[i], colour[i]) << i;
}

// These readers differ from the single number readers: a component that cannot be read becomes 0
// and does not keep the caller's value.
TEST(XmlPoints, MissingOrNonNumericComponentsReadAsZero) {
    TiXmlElement element("camera");
    element.SetAttribute("eye.x", "1");
    element.SetAttribute("eye.y", "2");
    element.SetAttribute("up.x", "abc");
    element.SetAttribute("up.w", "4");
    float eye[3] = {9, 9, 9};
    xml_get_vec3(element, "eye", eye);
    // z has no attribute, so its 9 turns into 0 while x and y are read.
    EXPECT_EQ(std::vector<float>(eye, eye + 3), (std::vector<float>{1, 2, 0}));
    float up[4] = {9, 9, 9, 9};
    xml_get_vec4(element, "up", up);
    // x holds no number, y and z are missing, and the w after them is still read: one bad
    // component does not stop the others.
    EXPECT_EQ(std::vector<float>(up, up + 4), (std::vector<float>{0, 0, 0, 4}));
    float matrix[16];
    std::fill(matrix, matrix + 16, 9.0f);
    // With no matching attribute the whole matrix becomes zero, not the identity, so a caller
    // cannot preset a default matrix.
    xml_get_mat4(element, "nothing", matrix);
    EXPECT_EQ(std::vector<float>(matrix, matrix + 16), std::vector<float>(16, 0.0f));
}

TEST(XmlPoints, MatrixIsFourRowGroupsInStorageOrder) {
    float matrix[16];
    // Sixteen different multiples of one half, from -3 to 4.5, so a swapped component would show.
    // Each is exact in binary and short in decimal, which allows the exact comparison after the
    // round trip.
    for (int i = 0; i < 16; ++i) matrix[i] = 0.5f * static_cast<float>(i) - 3.0f;
    TiXmlElement element("projector");
    xml_put_mat4(element, "calib_proj", matrix);

    const std::vector<std::string> names = attribute_names(element);
    ASSERT_EQ(names.size(), 16u);
    EXPECT_EQ(names.front(), "calib_proj_v1.x");
    // Index 5 is one group of four plus one, so it is the second component of the second group.
    // Its value is 0.5 * 5 - 3 = -0.5.
    EXPECT_EQ(names[5], "calib_proj_v2.y");
    EXPECT_EQ(names.back(), "calib_proj_v4.w");
    EXPECT_STREQ(element.Attribute("calib_proj_v2.y"), "-0.5");  // float 5

    float back[16] = {};
    xml_get_mat4(element, "calib_proj", back);
    EXPECT_EQ(std::vector<float>(back, back + 16), std::vector<float>(matrix, matrix + 16));
}

TEST(XmlValues, MissingElementOrTargetIsACallerFault) {
    // A null pointer in a named variable, since the helpers bind to the variable.
    TiXmlElement* none = nullptr;
    int value = 0;
    EXPECT_THROW(xml_get_int(none, {"v", &value}), std::invalid_argument);
    EXPECT_THROW(xml_put_int(none, {"v", &value}), std::invalid_argument);
    TiXmlElement element("e");
    TiXmlElement* e = &element;
    // The element has no attribute "v", and the null target still throws: it is checked even when
    // there is nothing to read.
    EXPECT_THROW(xml_get_int(e, {"v", static_cast<int*>(nullptr)}), std::invalid_argument);
    EXPECT_THROW(xml_get_vec3(element, "eye", nullptr), std::invalid_argument);
}

}  // namespace
