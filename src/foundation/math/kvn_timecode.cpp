/*
 * Converts between times, frame counts and their texts. parse_timecode picks its reader by the
 * number of ':' fields: exactly four go to parse_four_fields, anything else to parse_readable. The
 * timecode form of format_timecode and parse_four_fields share program_frame_duration, while the
 * frame functions work from the duration passed in. Sums are kept in double or 64-bit integers, so
 * that parse_timecode can clamp an oversized time through truncate_to and timecode_to_frames can
 * refuse an oversized count with -1.
 */
#include "foundation/math/kvn_timecode.h"

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <wx/datetime.h>

#include "foundation/config/kvn_config.h"
#include "foundation/text/kvn_number_text.h"
#include "foundation/text/kvn_split_fields.h"

namespace {

constexpr int fallback_frame_rate = 30;

// Frame duration of the program's frame rate, computed in single precision
// as the frame clock does (33.33333206 ms at 30 frames per second).
double program_frame_duration(kvn_config& config) {
    int rate = config.get(kvn_settings::performance_framerate);
    if (rate <= 0) rate = fallback_frame_rate;
    return static_cast<double>(1000.0f / static_cast<float>(rate));
}

// Clamps to the range of Int before converting, because casting an out-of-range double is
// undefined; NaN gives 0. For 64 bits the upper limit rounds up to 2^63 as a double, so the
// comparison has to include equality.
template <typename Int>
Int truncate_to(double value) {
    if (std::isnan(value)) return 0;
    constexpr auto low = static_cast<double>(std::numeric_limits<Int>::min());
    constexpr auto high = static_cast<double>(std::numeric_limits<Int>::max());
    if (value <= low) return std::numeric_limits<Int>::min();
    if (value >= high) return std::numeric_limits<Int>::max();
    return static_cast<Int>(value);
}

std::vector<std::string> split_words(const std::string& text) {
    std::vector<std::string> words;
    std::string::size_type start = 0;
    while ((start = text.find_first_not_of(" \t\r\n", start)) != std::string::npos) {
        const auto end = text.find_first_of(" \t\r\n", start);
        // For the last word end is npos: substr then takes the rest of the text, and the next
        // search from npos ends the loop.
        words.push_back(text.substr(start, end - start));
        start = end;
    }
    return words;
}

// Returns the index of the first character from at on that is no digit, or the text's size.
std::size_t skip_digits(std::string_view text, std::size_t at) {
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    return at;
}

// A whole text that is one decimal number: sign, digits with an optional
// '.' fraction, optional exponent.
bool is_decimal_number(std::string_view text) {
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    const std::size_t whole_end = skip_digits(text, at);
    std::size_t digits = whole_end - at;
    at = whole_end;
    if (at < text.size() && text[at] == '.') {
        const std::size_t fraction_end = skip_digits(text, at + 1);
        // Digits on both sides of the point are counted together, so "5." and ".5" pass while "."
        // alone does not.
        digits += fraction_end - at - 1;
        at = fraction_end;
    }
    if (digits == 0) return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        const std::size_t exponent_end = skip_digits(text, at);
        if (exponent_end == at) return false;
        at = exponent_end;
    }
    return at == text.size();
}

std::optional<double> whole_number(const std::string& text) {
    // The whole text has to match first, so that "5m" is left to the unit handling instead of
    // being read as 5.
    if (!is_decimal_number(text)) return std::nullopt;
    return kvn_number_text::scan_double(text.c_str());
}

std::int32_t parse_four_fields(kvn_config& config, const std::vector<std::string_view>& fields) {
    const std::int64_t hours = kvn_number_text::to_int(fields[0]);
    const std::int64_t minutes = kvn_number_text::to_int(fields[1]);
    const std::int64_t seconds = kvn_number_text::to_int(fields[2]);
    const int frames = kvn_number_text::to_int(fields[3]);
    // The fields are widened to 64 bits beforehand, so large hours cannot overflow the product. At
    // 30 frames per second "00:00:02:10" gives 2000 + 333.33, truncated to 2333.
    const std::int64_t whole = hours * 3600000 + minutes * 60000 + seconds * 1000;
    return truncate_to<std::int32_t>(std::trunc(static_cast<double>(whole) + frames * program_frame_duration(config)));
}

struct time_unit {
    std::string_view suffix;
    double milliseconds;
};
// "ms" has to come before "s", because the search stops at the first matching suffix: "500ms"
// tested against "s" first would leave "500m", which is no number, and be lost.
constexpr std::array<time_unit, 4> unit_suffixes{{{"ms", 1}, {"s", 1000}, {"m", 60000}, {"h", 3600000}}};

// "2m 30s", "1 h 30 m", "1.5 s", "500ms"; a number waits for a unit word
// that may follow it and counts as milliseconds otherwise.
std::int32_t parse_readable(const std::string& text) {
    double sum = 0;
    double pending = 0;
    for (const std::string& word : split_words(text)) {
        if (const auto number = whole_number(word)) {
            // Two numbers in a row: the earlier one got no unit and is added as milliseconds.
            sum = std::trunc(sum + pending);
            pending = *number;
        } else if (word == "s" || word == "m" || word == "h") {
            const double unit = word == "s" ? 1000 : word == "m" ? 60000 : 3600000;
            // "1 h 30 m" adds 3600000 at "h" and 1800000 at "m", 5400000 in all.
            sum = std::trunc(pending * unit + sum);
            pending = 0;
        } else {
            // Reached by words such as "30s" or "ms". The waiting number is settled as
            // milliseconds, which is also how "500 ms" comes to 500.
            sum = std::trunc(sum + pending);
            pending = 0;
        }
        for (const time_unit& unit : unit_suffixes) {
            if (!std::string_view(word).ends_with(unit.suffix)) continue;
            // A bare unit word leaves an empty prefix here, which is no number, so it is not
            // counted a second time.
            if (const auto number = whole_number(word.substr(0, word.size() - unit.suffix.size()))) {
                sum = std::trunc(sum + *number * unit.milliseconds);
            }
            break;
        }
    }
    // A number at the end of the text is still waiting and is added here.
    return truncate_to<std::int32_t>(std::trunc(sum + pending));
}

wxString readable_time(int hours, int minutes, int seconds, int rest) {
    wxString text;
    const auto append = [&text](int value, const char* unit) {
        if (!text.empty()) text += " ";
        text += wxString::Format("%d%s", value, unit);
    };
    if (hours > 0) append(hours, "h");
    if (minutes > 0) append(minutes, "m");
    if (seconds > 0) append(seconds, "s");
    // Parts that are 0 are left out, so 3600004 gives "1h 4ms", but a time of 0 still shows "0ms".
    if (rest > 0 || (hours == 0 && minutes == 0 && seconds == 0)) append(rest, "ms");
    return text;
}

}  // namespace

wxString format_timecode(kvn_config& config, std::int32_t milliseconds, int kind) {
    if (kind == kvn_time_milliseconds) return wxString::Format("%ld", static_cast<long>(milliseconds));
    if (kind != kvn_time_readable && kind != kvn_time_timecode) return wxString();
    const int hours = milliseconds / 3600000;
    const int minutes = (milliseconds / 60000) % 60;
    const int seconds = (milliseconds / 1000) % 60;
    const int rest = milliseconds % 1000;
    if (kind == kvn_time_readable) return readable_time(hours, minutes, seconds, rest);
    // At 30 frames per second a rest of 500 ms is 500 / 33.33333206, just above 15, and gives
    // frame 15.
    const int frames = static_cast<int>(rest / program_frame_duration(config));
    return wxString::Format("%.2i:%.2i:%.2i:%.2i", hours, minutes, seconds, frames);
}

std::int32_t parse_timecode(kvn_config& config, const wxString& text) {
    const std::string utf8 = text.utf8_string();
    const std::vector<std::string_view> fields = kvn_split_fields(utf8, ':');
    // Other field counts fall to the readable form, where "01:30" is neither a number nor a unit
    // and adds nothing.
    if (fields.size() == 4) return parse_four_fields(config, fields);
    return parse_readable(utf8);
}

std::int64_t parse_colon_fields(const wxString& text) {
    const std::string utf8 = text.utf8_string();
    const std::vector<std::string_view> fields = kvn_split_fields(utf8, ':');
    std::array<std::int64_t, 3> values{};
    // Fields fill from the left, so "1:30" is one hour and thirty minutes, 5400000 ms. Fields
    // after the third are ignored.
    for (std::size_t i = 0; i < values.size() && i < fields.size(); ++i) values[i] = kvn_number_text::to_int(fields[i]);
    return ((values[0] * 60 + values[1]) * 60 + values[2]) * 1000;
}

wxString format_time_with_frame(std::int32_t frame, float frame_duration_ms) {
    if (frame_duration_ms == 0) return wxString();
    const float span = static_cast<float>(frame) * frame_duration_ms;
    wxString text = wxTimeSpan::Milliseconds(truncate_to<std::int64_t>(span)).Format("%H:%M:%S");
    text += ":";
    // Whole frames per second. At 40 ms this is 25, so frame 60 lies at 2400 ms and reads as
    // second 2, frame 10.
    const int fps = truncate_to<int>(1000.0f / frame_duration_ms);
    // A frame longer than a second truncates fps to 0; the test avoids a division by zero and
    // shows the frame as "00".
    const int frame_part = fps <= 0 ? 0 : frame % fps;
    if (fps <= 0 || frame_part < 10) text += "0";
    text += wxString::Format("%d", frame_part);
    return text;
}

std::int32_t timecode_to_frames(const wxString& text, float frame_duration_ms) {
    // The negated comparison also catches NaN, which then takes the fallback duration like 0 or
    // less.
    if (!(frame_duration_ms > 0) || !std::isfinite(frame_duration_ms))
        frame_duration_ms = 1000.0f / fallback_frame_rate;
    const double fps = 1000.0 / frame_duration_ms;
    // Frames, seconds, minutes, hours, days.
    const std::array<double, 5> field_weight{1, fps, 60 * fps, 3600 * fps, 86400 * fps};
    const std::string utf8 = text.utf8_string();
    std::int64_t sum = 0;
    std::size_t field = 0;
    double position_scale = 1;
    // Reads from the right, since the last field is always frames and the leading ones may be
    // missing. At 40 ms "1:05" gives 5 frames plus 1 * 25, so 30.
    for (auto c = utf8.rbegin(); c != utf8.rend(); ++c) {
        if (*c == ':') {
            ++field;
            position_scale = 1;
            continue;
        }
        if (*c < '0' || *c > '9' || field >= field_weight.size()) return -1;
        // Zeros are skipped, so a long run of leading zeros stays valid however large
        // position_scale grows.
        if (const int digit = *c - '0'; digit > 0) {
            // Each digit's share is truncated on its own: at 80 ms, 12.5 frames per second,
            // "11:00" gives 12 + 125 = 137.
            const double term = std::trunc(digit * field_weight[field] * position_scale);
            // Checked while still a double, so the cast below is defined; checking the sum after
            // each digit keeps it far from overflow.
            if (!(term <= std::numeric_limits<std::int32_t>::max())) return -1;
            sum += static_cast<std::int64_t>(term);
            if (sum > std::numeric_limits<std::int32_t>::max()) return -1;
        }
        position_scale *= 10;
    }
    return static_cast<std::int32_t>(sum);
}
