// kvn_fileinfo_generator: makes the file information of a media file. A
// current record on disk is read when there is one; otherwise pictures are
// read with FreeImage and everything else with the FFmpeg decoder core,
// whose frame at 10 % of the duration (plus eight frames) becomes the
// thumbnail. A file that failed once fails at once for the rest of the run;
// hidden kinds and names fail.
//
// Threads: the file-information worker's thread only.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "browser/kvn_fileinfo_source.h"

class kvn_hidden_file_filter;

class kvn_fileinfo_generator : public kvn_fileinfo_source {
public:
    explicit kvn_fileinfo_generator(const kvn_hidden_file_filter& filter);

    bool generate_fileinfo(kvn_fileinfo& record, const std::string& path) override;

    // Marks a path failed for the rest of the run.
    void mark_failed(const std::string& path) { failed_.insert(path); }
    bool has_failed(const std::string& path) const { return failed_.count(path) != 0; }

private:
    bool generate(kvn_fileinfo& record, const std::string& path);
    // 1: a picture was read; 0: not a picture; -1: a picture that failed.
    int read_picture(kvn_fileinfo& record, const std::string& path);
    bool read_movie(kvn_fileinfo& record, const std::string& path);

    const kvn_hidden_file_filter& filter_;
    std::set<std::string> failed_;
};

// The modification time of a file in whole seconds since 1970 (UTC), -1 for
// a time before 1970 or at or after 2^31 - 1 seconds. False when it cannot be
// read.
bool fileinfo_modification_seconds(const std::string& path, std::int64_t& seconds);

// Stretches 24-bit blue-green-red rows (top row first, row pitch in bytes)
// to the 256 x 256 thumbnail layout (bottom row first). Empty on failure.
std::vector<std::uint8_t> fileinfo_thumbnail_from_rows(const std::uint8_t* rows, int width, int height, int pitch);
