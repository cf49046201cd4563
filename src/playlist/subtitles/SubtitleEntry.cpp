/*
 * Builds a subtitle entry from the texts of one block: the two time stamps become milliseconds,
 * and the raw text is cleaned into dialogue. The cleaning masks tags and bracketed remarks, erases
 * the masked characters, removes speaker names and then collapses white space. Parsing is lenient
 * and yields 0 for missing parts, so is_valid_srt_time is the strict check to make beforehand.
 * split_by_char and parse_leading_int serve both.
 */
#include "playlist/subtitles/SubtitleEntry.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <utility>

namespace {
// White space of the cleaning; bytes of 0x80 and above never are.
bool is_subtitle_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool is_ascii_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// Every character from an opening mark to its closing mark (both
// included) becomes '~'; an unclosed mark takes the rest of the text.
void mask_enclosed(std::string& text, char open, char close) {
    // Counts nesting, so "a(b(c)d)e" is masked from the first "(" to the last ")" and leaves "ae".
    // A closing mark at depth 0 stays.
    int depth = 0;
    for (char& c : text) {
        if (c == open) {
            c = '~';
            ++depth;
        } else if (depth > 0) {
            if (c == close) --depth;
            c = '~';
        }
    }
}

// Where the speaker name before the colon at i starts; -1 when the colon
// marks no speaker.
long speaker_name_start(const std::string& text, long i) {
    // A single space before the colon is stepped over, so "BOB :" is treated like "BOB:".
    long j = (i > 0 && text[static_cast<std::size_t>(i - 1)] == ' ') ? i - 2 : i;
    if (j < 0) return 0;
    long name_start = 0;
    bool several_words = false;
    for (;;) {
        const char c = text[static_cast<std::size_t>(j)];
        const bool stop = c == '.' || c == '!' || c == ',' || c == '?' || c == '\n' || c == ' ';
        if (!stop && j > 0) {
            --j;
        } else if (c == ' ' && j > 0) {
            // Walking back past a space, the word just passed must begin with a capital. In "at
            // noon: go" it does not, so the colon is left alone.
            if (!is_ascii_upper(text[static_cast<std::size_t>(j + 1)])) return -1;
            // The start is the space itself, so it is removed with the name. In "Hi. BOB: Yes" the
            // walk notes the space at 3, stops at the full stop and returns 3; the text becomes
            // "Hi. Yes".
            name_start = j;
            several_words = true;
            --j;
        } else if (c == '\n' && j > 0) {
            return name_start;
        } else if (j > 0) {
            return j + 1;
        } else if (several_words && is_ascii_upper(text[0])) {
            return 0;
        } else {
            return name_start;
        }
    }
}

void remove_speaker_names(std::string& text) {
    for (long i = 0; i < static_cast<long>(text.size());) {
        if (text[static_cast<std::size_t>(i)] != ':') {
            ++i;
            continue;
        }
        const long start = speaker_name_start(text, i);
        if (start < 0) {
            ++i;
            continue;
        }
        const auto from = static_cast<std::size_t>(start);
        text.erase(from, static_cast<std::size_t>(i - start));
        // The colon now stands at from; it goes too when a space follows.
        if (from + 1 < text.size() && text[from + 1] == ' ') text.erase(from, 1);
        // The text has shrunk, so the scan resumes just after the place of the removal, which also
        // steps over a colon that was kept.
        i = start + 1;
    }
}

// Digits only, at least min and at most max of them.
bool is_digits(const std::string& text, std::size_t min, std::size_t max) {
    // parse_leading_int would accept signs, leading blanks and trailing text; this test rules them
    // out.
    return text.size() >= min && text.size() <= max && std::all_of(text.begin(), text.end(), is_ascii_digit);
}
}  // namespace

SubtitleEntry::SubtitleEntry(int number_, const std::string& start_text, const std::string& end_text, std::string text)
    : number(number_),
      start_ms(parse_srt_time(start_text)),
      end_ms(parse_srt_time(end_text)),
      raw_text(std::move(text)) {
    extract_dialogue(false, false, false);
}

void SubtitleEntry::extract_dialogue(bool keep_tags, bool keep_non_dialogue, bool keep_speaker_names) {
    std::string text = raw_text;
    // Tags are masked first, so a parenthesis inside a tag is already '~' and cannot open a
    // remark.
    if (!keep_tags) mask_enclosed(text, '<', '>');
    if (!keep_non_dialogue) mask_enclosed(text, '(', ')');
    // Removes each '~' in the text, whether it came from the masking or not.
    std::erase(text, '~');
    if (!keep_speaker_names) remove_speaker_names(text);
    for (const char c : text) {
        // The first character of a white space run is kept and the rest dropped; this also closes
        // the gaps left by removed parts.
        if (is_subtitle_space(c) && !dialogue.empty() && is_subtitle_space(dialogue.back())) continue;
        dialogue.push_back(c);
    }
    const auto first = std::find_if_not(dialogue.begin(), dialogue.end(), is_subtitle_space);
    dialogue.erase(dialogue.begin(), first);
    while (!dialogue.empty() && is_subtitle_space(dialogue.back())) dialogue.pop_back();
}

std::int32_t SubtitleEntry::parse_srt_time(const std::string& text) {
    const std::vector<std::string> parts = split_by_char(text, ':');
    const auto part = [](const std::vector<std::string>& pieces, std::size_t index) {
        return index < pieces.size() ? parse_leading_int(pieces[index]) : 0;
    };
    const std::vector<std::string> seconds = split_by_char(parts.size() > 2 ? parts[2] : std::string(), ',');
    // The sum is made in 64 bits and limited afterwards. "00:01:02,500" gives 60000 + 2000 + 500 =
    // 62500. The last part counts as plain milliseconds, so ",5" is 5 and not 500.
    const std::int64_t total = std::int64_t{part(parts, 0)} * 3600000 + std::int64_t{part(parts, 1)} * 60000 +
                               std::int64_t{part(seconds, 0)} * 1000 + part(seconds, 1);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(total, INT32_MIN, INT32_MAX));
}

bool SubtitleEntry::is_valid_srt_time(const std::string& text) {
    const std::vector<std::string> parts = split_by_char(text, ':');
    // split_by_char drops an empty last piece, so a trailing delimiter does not show in the count
    // and is tested separately.
    if (parts.size() != 3 || text.back() == ':') return false;
    const std::vector<std::string> seconds = split_by_char(parts[2], ',');
    if (seconds.size() != 2 || parts[2].back() == ',') return false;
    // Hours end at 595 because 595:59:59,999 is 2145599999 ms, which fits 32 bits, while hour 596
    // would pass the limit partway through.
    return is_digits(parts[0], 1, 3) && parse_leading_int(parts[0]) < 596 && is_digits(parts[1], 1, 2) &&
           parse_leading_int(parts[1]) < 60 && is_digits(seconds[0], 1, 2) && parse_leading_int(seconds[0]) < 60 &&
           is_digits(seconds[1], 1, 3);
}

std::vector<std::string> split_by_char(const std::string& text, char delimiter) {
    std::vector<std::string> pieces;
    std::size_t from = 0;
    // Empty pieces at the front or in the middle are kept, but not at the end: ",a," gives "" and
    // "a". An empty text gives no pieces.
    while (from < text.size()) {
        const std::size_t at = text.find(delimiter, from);
        if (at == std::string::npos) {
            pieces.push_back(text.substr(from));
            break;
        }
        pieces.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    return pieces;
}

int parse_leading_int(const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    const long long value = std::strtoll(begin, &end, 10);
    // Nothing was converted, as for an empty text or one that starts with a letter. "12abc" gives
    // 12.
    if (end == begin) return 0;
    // strtoll stops at the limits of long long on overflow, and this narrows the value to those of
    // int without wrapping.
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}
