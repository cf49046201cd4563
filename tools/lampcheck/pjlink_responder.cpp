/*
 * Turns a parsed request into reply text by its command. POWR, INPT and AVMT also accept numbers
 * that change the shared state, and POWR and AVMT then call the host. Unknown commands, and
 * numbers given to query-only commands, get a bare ERR1; a number that a settable command does not
 * accept gets ERR2 behind the command's prefix. On a set, the state changes before the host call,
 * and OK does not depend on how that call went.
 */
#include "pjlink_responder.h"

#include <array>
#include <charconv>
#include <optional>
#include <string_view>

namespace lampcheck {
namespace {

constexpr std::string_view error_unknown = "ERR1";

// The set form's number; nothing when it does not fit a 32-bit integer.
std::optional<int32_t> set_value(const std::string& argument)
{
    int32_t value = 0;
    const auto* end = argument.data() + argument.size();
    const auto result = std::from_chars(argument.data(), end, value);
    // from_chars stops at the first character it cannot use, so the end check refuses trailing
    // text. 99999999999 is out of range and gives nothing, which the callers answer with ERR2.
    if (result.ec != std::errc() || result.ptr != end)
        return std::nullopt;
    return value;
}

std::string prefixed(const pjlink_request& request, std::string_view body)
{
    return "%1" + request.command + "=" + std::string(body);
}

std::string answer_power(const pjlink_request& request, projector_state& state, host_actions& host)
{
    if (request.argument == "?")
        return prefixed(request, std::to_string(state.power.load()));
    const auto value = set_value(request.argument);
    // An empty optional equals no number, so an overflowing argument falls through both tests to
    // ERR2.
    if (value == 1) {
        state.power.exchange(1);
        host.wake_displays();
        return prefixed(request, "OK");
    }
    if (value == 0) {
        state.power.exchange(0);
        host.sleep_displays();
        return prefixed(request, "OK");
    }
    return prefixed(request, "ERR2");
}

// The query always reports 11, and 11 is the only input that can be set.
std::string answer_input(const pjlink_request& request, projector_state& state)
{
    if (request.argument == "?")
        return prefixed(request, "11");
    // Compared as a number, so 011 selects input 11 too.
    if (set_value(request.argument) == 11) {
        state.input.exchange(11);
        return prefixed(request, "OK");
    }
    return prefixed(request, "ERR2");
}

std::string answer_mute(const pjlink_request& request, projector_state& state, host_actions& host)
{
    if (request.argument == "?") {
        // The query asks the host for its switch instead of trusting the stored value; a switch
        // that cannot be read counts as unmuted.
        const int32_t mute = host.audio_muted().value_or(false) ? 21 : 30;
        state.mute.exchange(mute);
        return prefixed(request, std::to_string(mute));
    }
    const auto value = set_value(request.argument);
    if (value == 20) {
        // From 31 only the audio part is lifted, leaving 11.
        state.mute.exchange(state.mute.load() == 31 ? 11 : 30);
        host.set_audio_muted(false);
        return prefixed(request, "OK");
    }
    if (value == 21) {
        // Muting audio on top of a muted picture (11) gives 31.
        state.mute.exchange(state.mute.load() == 11 ? 31 : 21);
        host.set_audio_muted(true);
        return prefixed(request, "OK");
    }
    return prefixed(request, "ERR2");
}

std::string answer_lamp(const pjlink_request& request, const projector_state& state)
{
    const int32_t power = state.power.load();
    // Warming (3) counts as lit, cooling (2) does not: 120 hours at power 1 give "%1LAMP=120 1".
    const bool lamp_on = power == 1 || power == 3;
    return prefixed(request, std::to_string(state.lamp_hours.load()) + (lamp_on ? " 1" : " 0"));
}

struct fixed_answer {
    std::string_view command;
    std::string_view body;
};

// Replies that need neither state nor host. A further entry needs a larger array size, and its
// command must have four characters to get past the length check.
constexpr std::array<fixed_answer, 7> fixed_answers{{
    {"ERST", "000000"},
    {"NAME", "USENDA LTI5518H"},
    {"INFO", "USENDA LTI5518H"},
    {"INF1", "USENDA"},
    {"INF2", "LTI5518H"},
    {"CLSS", "1"},
    {"INST", "11"},
}};

}  // namespace

std::string answer_pjlink_request(const pjlink_request& request, projector_state& state, host_actions& host)
{
    // A request that did not match has an empty command and ends here too.
    if (request.command.size() != 4)
        return std::string(error_unknown);
    if (request.command == "POWR")
        return answer_power(request, state, host);
    if (request.command == "INPT")
        return answer_input(request, state);
    if (request.command == "AVMT")
        return answer_mute(request, state, host);
    // The remaining commands have a query form only.
    const bool query = request.argument == "?";
    if (request.command == "LAMP")
        return query ? answer_lamp(request, state) : std::string(error_unknown);
    for (const auto& answer : fixed_answers) {
        if (request.command == answer.command)
            return query ? prefixed(request, answer.body) : std::string(error_unknown);
    }
    return std::string(error_unknown);
}

}  // namespace lampcheck
