// SubtitleEntry: one block of a subtitle file (its number, start and end
// time and text), with the cleaned text a subtitle cell shows.
//
// Plain data; any thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class SubtitleEntry {
public:
    // Converts both time texts (parse_srt_time) and fills dialogue with
    // the text's tags, bracketed parts and speaker names removed.
    SubtitleEntry(int number, const std::string& start_text, const std::string& end_text, std::string text);

    // Appends raw_text, cleaned, to dialogue: tags ("<...>") stripped unless
    // keep_tags, bracketed text ("(...)") unless keep_non_dialogue, speaker
    // names before a colon ("JOHN: ", "Elon Musk: ") unless
    // keep_speaker_names; runs of white space become one and the ends of
    // dialogue are trimmed.
    void extract_dialogue(bool keep_tags, bool keep_non_dialogue, bool keep_speaker_names);

    // "HH:MM:SS,mmm" in milliseconds; each missing or non-numeric part
    // counts as 0 (is_valid_srt_time tells whether the form is right).
    static std::int32_t parse_srt_time(const std::string& text);
    // Whether the text is hours, minutes (0-59) and seconds (0-59) joined
    // by ":", then "," and 1 to 3 digits of milliseconds, hours below 596
    // (so the milliseconds fit 32 bits).
    static bool is_valid_srt_time(const std::string& text);

    int number = 0;
    std::int32_t start_ms = 0;
    std::int32_t end_ms = 0;
    std::string raw_text;  // the block's lines joined with one space, bytes as read
    std::string dialogue;
};

// The pieces of the text between delimiters: an empty piece between two
// adjacent delimiters stays, a delimiter at the end adds none, an empty
// text gives none.
std::vector<std::string> split_by_char(const std::string& text, char delimiter);

// The integer a line starts with after leading white space (an optional
// sign, then digits up to the first other character); 0 when none.
int parse_leading_int(const std::string& text);
