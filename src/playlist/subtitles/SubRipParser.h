// SubRipParser: reads a SubRip file ("*.srt"): blocks of a number line, a
// time line ("00:00:01,000 --> 00:00:04,000") and text lines, separated by
// blank lines. Read as bytes: a UTF-8 byte order mark is skipped, CR is
// dropped from every line, blank lines outside a block are skipped, and a
// block whose blank line is missing ends where a number line is followed by
// the next time line. The text lines of a block are joined with one space.
//
// A file that cannot be opened, holds no block, has a bad time stamp or a
// block without a time line, or ends inside a block's number line is not
// read: no entry is kept and get_error names the line.
//
// Not shared between threads.
#pragma once
#include <istream>
#include <string>

#include "playlist/subtitles/SubtitleParser.h"

class SubRipParser : public SubtitleParser {
public:
    // Reads the file at once.
    explicit SubRipParser(const std::string& file_name);

    bool parse(const std::string& file_name) override;
    // Reads SubRip text from a stream (the file's bytes).
    bool parse_stream(std::istream& in);
};
