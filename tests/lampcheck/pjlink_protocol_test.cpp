// Request grammar and the reply table, without sockets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pjlink_request.h"
#include "pjlink_responder.h"

namespace {

using lampcheck::parse_pjlink_request;

// Records the calls that answering a request makes on the host, so tests can check side effects
// next to the reply text. Requests run from text through the parser to the responder, which reads
// and changes a projector state and calls this host. The parser is also tested alone, with an
// empty command marking a rejected line. State and host last for one test, so the order of
// requests within a test matters.
struct recording_host : lampcheck::host_actions {
    void wake_displays() override { calls.push_back("wake"); }
    void sleep_displays() override { calls.push_back("sleep"); }
    std::optional<bool> audio_muted() override { return muted; }
    // Keeps the new value as well as logging it, so a later mute query sees the switch as it was
    // last set.
    bool set_audio_muted(bool value) override
    {
        calls.push_back(value ? "mute" : "unmute");
        muted = value;
        return true;
    }
    std::vector<std::string> calls;
    std::optional<bool> muted = false;
};

TEST(pjlink_request, grammar_accepts_and_rejects)
{
    // Empty command and argument mean the line was rejected.
    struct row {
        std::string text;
        std::string command;
        std::string argument;
    };
    // The line may end in CR, in CR LF or in nothing; LF CR and a second line end are refused.
    const row rows[] = {
        {"%1POWR ?\r", "POWR", "?"},
        {"%1POWR 1\r\n", "POWR", "1"},
        {"%1INPT 31", "INPT", "31"},
        {"%1powr ?\r", "powr", "?"},       // matches; the table rejects it
        {"%1POWR  ?\r", "", ""},           // two spaces
        {"%1POWR ?\r%1POWR ?\r", "", ""},  // two requests in one line
        {"%1POWR ?\r\n\r\n", "", ""},
        {"0123abcd%1POWR ?\r", "", ""},  // authentication digest in front
        {"%2POWR ?\r", "", ""},
        {"%1POWR -1\r", "", ""},
        {"%1POWR\r", "", ""},
        {"%1POWR ?\n\r", "", ""},
        {"", "", ""},
    };
    for (const auto& r : rows) {
        const auto request = parse_pjlink_request(r.text);
        EXPECT_EQ(request.command, r.command) << r.text;
        EXPECT_EQ(request.argument, r.argument) << r.text;
    }
}

TEST(pjlink_request, text_ends_at_first_nul)
{
    using namespace std::string_literals;
    // The s suffix keeps the NUL and the text behind it in the string; a plain literal would be
    // cut at the NUL before the call.
    EXPECT_EQ(lampcheck::request_text("%1POWR ?\r\0garbage"s), "%1POWR ?\r");
    EXPECT_EQ(lampcheck::request_text("%1POWR ?\r"), "%1POWR ?\r");
}

class pjlink_responder_test : public ::testing::Test {
protected:
    std::string answer(const std::string& text)
    {
        // A rejected line is passed on too: its empty command draws ERR1 from the responder.
        return lampcheck::answer_pjlink_request(parse_pjlink_request(text), state, host);
    }
    lampcheck::projector_state state;
    recording_host host;
};

TEST_F(pjlink_responder_test, power_set_and_query)
{
    EXPECT_EQ(answer("%1POWR ?\r"), "%1POWR=1");
    EXPECT_EQ(answer("%1POWR 0\r"), "%1POWR=OK");
    EXPECT_EQ(answer("%1POWR ?\r"), "%1POWR=0");
    EXPECT_EQ(answer("%1POWR 2\r"), "%1POWR=ERR2");
    EXPECT_EQ(answer("%1POWR 99999999999\r"), "%1POWR=ERR2");
    // Still 0 from the accepted set: the two refused values left the state alone.
    EXPECT_EQ(state.power.load(), 0);
    EXPECT_EQ(answer("%1POWR 1\r"), "%1POWR=OK");
    EXPECT_EQ(state.power.load(), 1);
    // Queries and refused values do not reach the host, so six requests leave two calls.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"sleep", "wake"}));
}

TEST_F(pjlink_responder_test, input_query_always_reports_11)
{
    state.input = 34;
    // The reply stays 11 although the state holds 34, and 11 is also the value that a set accepts
    // here.
    EXPECT_EQ(answer("%1INPT ?\r"), "%1INPT=11");
    EXPECT_EQ(answer("%1INPT 31\r"), "%1INPT=ERR2");
    EXPECT_EQ(state.input.load(), 34);
    EXPECT_EQ(answer("%1INPT 11\r"), "%1INPT=OK");
    EXPECT_EQ(state.input.load(), 11);
}

TEST_F(pjlink_responder_test, numbers_beyond_32_bits_answer_err2)
{
    // Cut to 32 bits this would be 11, a valid input, so the range has to be checked before the
    // number is narrowed.
    EXPECT_EQ(answer("%1INPT 4294967307\r"), "%1INPT=ERR2");  // 11 + 2^32
    EXPECT_EQ(answer("%1AVMT 4294967317\r"), "%1AVMT=ERR2");  // 21 + 2^32
    EXPECT_EQ(answer("%1AVMT 123456789012345678901234567890\r"), "%1AVMT=ERR2");
    EXPECT_EQ(state.input.load(), 11);
    EXPECT_EQ(state.mute.load(), 30);
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(pjlink_responder_test, audio_mute_combines_with_video_mute)
{
    // 11 is video muted. Muting audio on top gives 31, and unmuting it returns to 11 rather than
    // to 30.
    state.mute = 11;
    EXPECT_EQ(answer("%1AVMT 21\r"), "%1AVMT=OK");
    EXPECT_EQ(state.mute.load(), 31);
    EXPECT_EQ(answer("%1AVMT 20\r"), "%1AVMT=OK");
    EXPECT_EQ(state.mute.load(), 11);
    // 30 is a state that queries report, but it is refused as a set value and reaches neither
    // state nor host.
    EXPECT_EQ(answer("%1AVMT 30\r"), "%1AVMT=ERR2");
    EXPECT_EQ(state.mute.load(), 11);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"mute", "unmute"}));
}

TEST_F(pjlink_responder_test, mute_query_reads_the_audio_switch)
{
    // The stored mute is still 30, so the 21 in the reply can only come from the host's switch.
    host.muted = true;
    EXPECT_EQ(answer("%1AVMT ?\r"), "%1AVMT=21");
    host.muted = std::nullopt;  // audio device out of reach
    EXPECT_EQ(answer("%1AVMT ?\r"), "%1AVMT=30");
    EXPECT_EQ(state.mute.load(), 30);
}

TEST_F(pjlink_responder_test, lamp_reports_hours_and_lamp_on_for_power_1_and_3)
{
    state.lamp_hours = 1234;
    const std::pair<int, std::string> rows[] = {
        {0, "%1LAMP=1234 0"}, {1, "%1LAMP=1234 1"}, {2, "%1LAMP=1234 0"}, {3, "%1LAMP=1234 1"}};
    for (const auto& [power, reply] : rows) {
        state.power = power;
        EXPECT_EQ(answer("%1LAMP ?\r"), reply) << power;
    }
}

TEST_F(pjlink_responder_test, query_only_commands)
{
    // An error value in the state does not show in the ERST reply, which stays at six zeros.
    state.error = 5;
    // A refusal here is a bare ERR1 without the command in front, unlike the ERR2 replies, which
    // name it. Setting a query-only command is refused the same way as an unknown command or a
    // malformed line.
    const std::pair<std::string, std::string> rows[] = {
        {"%1ERST ?\r", "%1ERST=000000"},
        {"%1NAME ?\r", "%1NAME=USENDA LTI5518H"},
        {"%1INFO ?\r", "%1INFO=USENDA LTI5518H"},
        {"%1INF1 ?\r", "%1INF1=USENDA"},
        {"%1INF2 ?\r", "%1INF2=LTI5518H"},
        {"%1CLSS ?\r", "%1CLSS=1"},
        {"%1INST ?\r", "%1INST=11"},
        {"%1NAME 1\r", "ERR1"},
        {"%1LAMP 5\r", "ERR1"},
        {"%1ERST 0\r", "ERR1"},
        {"%1powr ?\r", "ERR1"},
        {"%1POWRX ?\r", "ERR1"},
        {"%1XXXX ?\r", "ERR1"},
        {"%1POWR  ?\r", "ERR1"},
    };
    for (const auto& [request, reply] : rows)
        EXPECT_EQ(answer(request), reply) << request;
}

}  // namespace
