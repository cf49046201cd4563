/*
 * Turns SubRip text into SubtitleEntry objects, one line at a time. parse opens the file and hands
 * it to parse_stream, which feeds numbered lines to an srt_reader and calls finish after the last
 * one. The reader gathers a block in block_ and appends an entry when the block ends. It writes
 * straight into the parser's entries_, so parse_stream empties that list again on failure.
 */
#include "playlist/subtitles/SubRipParser.h"

#include <algorithm>
#include <fstream>
#include <utility>

namespace {
constexpr const char* byte_order_mark = "\xEF\xBB\xBF";
constexpr const char* time_arrow = "-->";

bool is_line_space(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

std::string trimmed(const std::string& text) {
    const auto first = std::find_if_not(text.begin(), text.end(), is_line_space);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), is_line_space).base();
    // For a text of blanks only, first is the end and last the beginning; the comparison keeps
    // that reversed range from being used.
    return first < last ? std::string(first, last) : std::string();
}

// A line that holds only a whole number (the number line of a block).
bool is_number_line(const std::string& line) {
    const std::string number = trimmed(line);
    return !number.empty() && std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The block being read.
struct srt_block {
    // 1 means that only the number line was read; time and text lines raise it further.
    int lines = 0;  // 0: no block open
    int number = 0;
    bool has_time = false;
    std::string start_text;
    std::string end_text;
    std::string text;
    std::size_t text_before_last = 0;  // text's length before its last line
    bool last_line_is_number = false;
};

class srt_reader {
public:
    explicit srt_reader(std::vector<std::unique_ptr<SubtitleEntry>>& entries) : entries_(entries) {}

    // False with error() set when the line makes the file unreadable.
    bool read_line(std::string line, int line_number) {
        // The file is opened in binary mode, so CRLF endings leave a CR here; with it a blank line
        // would not be empty and would not end the block.
        std::erase(line, '\r');
        // Only a truly empty line ends a block. A line of spaces is skipped between blocks but
        // counts as text inside one.
        if (line.empty()) return end_block(line_number);
        if (block_.lines == 0) {
            if (trimmed(line).empty()) return true;
            block_ = srt_block{};
            // The first line of a block is taken as its number whatever it holds; without leading
            // digits the number is 0.
            block_.number = parse_leading_int(line);
            block_.lines = 1;
            return true;
        }
        if (line.find(time_arrow) != std::string::npos) {
            if (block_.has_time && !split_unseparated_block(line_number)) return false;
            if (!read_time_line(line, line_number)) return false;
        } else {
            // Taken before the joining space is added, so that cutting back to this length removes
            // the space as well.
            block_.text_before_last = block_.text.size();
            block_.last_line_is_number = is_number_line(line);
            if (!block_.text.empty()) block_.text += ' ';
            block_.text += line;
        }
        ++block_.lines;
        return true;
    }

    // The end of the input.
    bool finish(int line_number) {
        // Blank lines at the end leave no block open, and a last block without a blank line after
        // it is closed here.
        if (block_.lines == 1) return fail(line_number, "the file ends after a block's number line");
        if (block_.lines >= 2 && !end_block(line_number)) return false;
        if (entries_.empty()) return fail(line_number, "no subtitle block");
        return true;
    }

    const std::string& error() const { return error_; }

private:
    bool fail(int line_number, const std::string& what) {
        error_ = "line " + std::to_string(line_number) + ": " + what;
        return false;
    }

    bool end_block(int line_number) {
        if (block_.lines == 0) return true;
        if (!block_.has_time) return fail(line_number, "block " + std::to_string(block_.number) + " has no time line");
        entries_.push_back(
            std::make_unique<SubtitleEntry>(block_.number, block_.start_text, block_.end_text, block_.text));
        block_ = srt_block{};
        return true;
    }

    // A second time line in one block: when a number line came just
    // before it, the blank line between two blocks is missing and the
    // number line starts the next block.
    bool split_unseparated_block(int line_number) {
        if (!block_.last_line_is_number) return fail(line_number, "a second time line in one block");
        // With "Hello" and then "2" the text is "Hello 2" and text_before_last is 5: " 2" parses
        // as 2, and the resize leaves "Hello" for the block that ends.
        const int next_number = parse_leading_int(block_.text.substr(block_.text_before_last));
        block_.text.resize(block_.text_before_last);
        if (!end_block(line_number)) return false;
        // end_block has reset block_, so the next block opens here as if its number line had just
        // been read; the caller then reads the time line into it.
        block_.number = next_number;
        block_.lines = 1;
        return true;
    }

    bool read_time_line(const std::string& line, int line_number) {
        const std::size_t arrow = line.find(time_arrow);
        const std::string start = trimmed(line.substr(0, arrow));
        // Position marks may follow the end time ("X1:100 X2:600").
        const std::string after = trimmed(line.substr(arrow + 3));
        // When nothing follows the end time, find_first_of gives npos and the whole rest is taken.
        const std::string end = after.substr(0, after.find_first_of(" \t\v\f"));
        // Both stamps are checked before either is stored, since SubtitleEntry parses them without
        // reporting errors.
        for (const std::string& stamp : {start, end}) {
            if (!SubtitleEntry::is_valid_srt_time(stamp)) {
                return fail(line_number, "bad time stamp \"" + stamp + "\"");
            }
        }
        block_.start_text = start;
        block_.end_text = end;
        block_.has_time = true;
        // A number seen before this time line must not pass for the start of a next block.
        block_.last_line_is_number = false;
        return true;
    }

    std::vector<std::unique_ptr<SubtitleEntry>>& entries_;
    srt_block block_;
    std::string error_;
};
}  // namespace

// The result is not returned; after a failure entries_ is empty and error_ holds the reason.
SubRipParser::SubRipParser(const std::string& file_name) : SubtitleParser(file_name) { SubRipParser::parse(file_name); }

bool SubRipParser::parse(const std::string& file_name) {
    std::ifstream in(file_name, std::ios::binary);
    if (!in) {
        entries_.clear();
        error_ = "cannot be opened";
        return false;
    }
    return parse_stream(in);
}

bool SubRipParser::parse_stream(std::istream& in) {
    entries_.clear();
    error_.clear();
    srt_reader reader(entries_);
    std::string line;
    int line_number = 0;
    bool read = true;
    // read is tested first, so no further line is taken after a failure and line_number stays at
    // the line that failed.
    while (read && std::getline(in, line)) {
        ++line_number;
        if (line_number == 1 && line.rfind(byte_order_mark, 0) == 0) line.erase(0, 3);
        read = reader.read_line(std::move(line), line_number);
    }
    // Reaching the end of the input also stops getline, but only the bad state means a read error.
    if (read && in.bad()) {
        error_ = "line " + std::to_string(line_number) + ": read error";
        read = false;
    }
    if (read) read = reader.finish(line_number);
    if (!read) {
        // A read error has already set error_ and is kept; otherwise the reason comes from the
        // reader.
        if (error_.empty()) error_ = reader.error();
        entries_.clear();
    }
    return read;
}
