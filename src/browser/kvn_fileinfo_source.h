// kvn_fileinfo_source: what the file-information worker asks to make the
// record of one media file. The program's source is kvn_fileinfo_generator.
#pragma once
#include <string>

class kvn_fileinfo;

class kvn_fileinfo_source {
public:
    virtual ~kvn_fileinfo_source() = default;
    // Fills a new record for the file at path (UTF-8); true on success.
    // Called on the worker thread only, one call at a time. May throw; the
    // worker then counts the path as failed.
    virtual bool generate_fileinfo(kvn_fileinfo& record, const std::string& path) = 0;
};
