// Message building and command-line rules, without sockets.
#include <gtest/gtest.h>

#include "osc_message_builder.h"
#include "osc_send_request.h"

namespace {

using namespace std::string_literals;
using oscsend::build_osc_message;
using oscsend::oscsend_error;
using oscsend::parse_send_request;

// Checks how type letters and value strings become an OSC message, and how an argument list with
// an optional configured destination becomes a send request. The byte rows pass through this
// helper, which builds the message, serialises it with a path and returns the raw bytes, so
// padding and byte order are compared as well. Refused input has to surface as oscsend_error, from
// the builder and the parser alike.
std::string serialised(const std::string& path, const std::string& types, const std::vector<std::string>& values)
{
    const auto message = build_osc_message(types, values);
    size_t size = 0;
    // With a null buffer liblo allocates the bytes itself, and the caller has to free them.
    void* bytes = lo_message_serialise(message.get(), path.c_str(), nullptr, &size);
    // The size is passed because the bytes contain zeros, at which a plain C string would end.
    std::string text(static_cast<const char*>(bytes), size);
    free(bytes);
    return text;
}

TEST(osc_message_builder, converts_each_value_by_its_type_letter)
{
    struct row {
        std::string types;
        std::vector<std::string> values;
        std::string bytes;  // after the path "/a\0\0"
    };
    const row rows[] = {
        {"s", {"hello"}, ",s\0\0hello\0\0\0"s},
        {"S", {"sym"}, ",S\0\0sym\0"s},
        {"i", {"-2"}, ",i\0\0\xff\xff\xff\xfe"s},
        {"h", {"4294967296"}, ",h\0\0\0\0\0\x01\0\0\0\0"s},
        {"f", {"1.5"}, ",f\0\0\x3f\xc0\0\0"s},
        {"d", {"-2"}, ",d\0\0\xc0\0\0\0\0\0\0\0"s},
        {"c", {"A"}, ",c\0\0\0\0\0A"s},
        {"TFNI", {}, ",TFNI\0\0\0"s},
        {"", {}, ",\0\0\0"s},
        {"sTi", {"x", "7"}, ",sTi\0\0\0\0x\0\0\0\0\0\0\x07"s},
    };
    for (const auto& r : rows)
        EXPECT_EQ(serialised("/a", r.types, r.values), "/a\0\0"s + r.bytes) << r.types;
}

TEST(osc_message_builder, refuses_values_that_do_not_fit_their_letter)
{
    // 2147483648 is one above the largest 32-bit integer. "12abc" and "1e" begin like numbers but
    // do not parse to their end, and c takes exactly one character.
    const std::pair<std::string, std::string> rows[] = {
        {"i", "12abc"}, {"i", ""},   {"i", "2147483648"}, {"i", "1.5"}, {"h", "x"},
        {"f", "one"},   {"d", "1e"}, {"c", ""},           {"c", "ab"},
    };
    for (const auto& [types, value] : rows)
        EXPECT_THROW(build_osc_message(types, {value}), oscsend_error) << types << " " << value;
    EXPECT_THROW(oscsend::values_for_types("b"), oscsend_error);
    // One unknown letter refuses the whole string, even after a valid s.
    EXPECT_THROW(oscsend::values_for_types("st"), oscsend_error);
    EXPECT_EQ(oscsend::values_for_types("ihfdsScTFNI"), 7u);
}

TEST(osc_send_request, destination_from_file_or_first_two_arguments)
{
    const oscsend::osc_destination file{"example.host", "9000"};
    // With a configured destination the first argument is already the path.
    const auto configured = parse_send_request({"/kvn/test", "s", "hello"}, file);
    EXPECT_EQ(configured.destination.host, "example.host");
    EXPECT_EQ(configured.destination.port, "9000");
    EXPECT_EQ(configured.path, "/kvn/test");
    EXPECT_EQ(configured.types, "s");
    EXPECT_EQ(configured.values, std::vector<std::string>{"hello"});

    const auto given = parse_send_request({"127.0.0.1", "7000", "/kvn/test", "s", "hello"}, std::nullopt);
    EXPECT_EQ(given.destination.host, "127.0.0.1");
    EXPECT_EQ(given.destination.port, "7000");
    EXPECT_EQ(given.path, "/kvn/test");
}

TEST(osc_send_request, refuses_missing_and_left_over_arguments)
{
    // In order: nothing, no port, no types, a missing value for s, a value left over after T, and
    // an unknown letter.
    const std::vector<std::vector<std::string>> bad{{},
                                                    {"127.0.0.1"},
                                                    {"127.0.0.1", "7000", "/a"},
                                                    {"127.0.0.1", "7000", "/a", "s"},
                                                    {"127.0.0.1", "7000", "/a", "T", "extra"},
                                                    {"127.0.0.1", "7000", "/a", "q", "1"}};
    for (const auto& arguments : bad)
        EXPECT_THROW(parse_send_request(arguments, std::nullopt), oscsend_error) << arguments.size();
    // T takes no value, so four arguments are complete.
    EXPECT_NO_THROW(parse_send_request({"127.0.0.1", "7000", "/a", "T"}, std::nullopt));
}

}  // namespace
