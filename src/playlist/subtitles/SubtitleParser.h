// SubtitleParser: reads a subtitle file into its entries, in file order.
// The parser owns the entries; get_subtitles hands out pointers that live
// as long as the parser. A file that cannot be read leaves the list empty
// and says why in get_error.
//
// Not shared between threads.
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "playlist/subtitles/SubtitleEntry.h"

class SubtitleParser {
public:
    explicit SubtitleParser(std::string file_name) : file_name_(std::move(file_name)) {}
    SubtitleParser(const SubtitleParser&) = delete;
    SubtitleParser& operator=(const SubtitleParser&) = delete;
    virtual ~SubtitleParser() = default;

    // Reads the file; true when it was read whole. On false the list is
    // empty and get_error holds the reason.
    virtual bool parse(const std::string& file_name) = 0;

    std::vector<SubtitleEntry*> get_subtitles() const {
        std::vector<SubtitleEntry*> list;
        list.reserve(entries_.size());
        for (const auto& entry : entries_) list.push_back(entry.get());
        return list;
    }
    const std::string& get_file_name() const { return file_name_; }
    // Why the file was not read ("line 7: bad time stamp ..."); empty when
    // it was.
    const std::string& get_error() const { return error_; }

protected:
    std::vector<std::unique_ptr<SubtitleEntry>> entries_;
    std::string error_;

private:
    std::string file_name_;
};
