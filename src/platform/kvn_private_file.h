// A file made new for writing and private to the user (0600) from the
// start, for crash reports that describe the process's memory. Whatever is
// under the name already is removed first: a link planted there is removed,
// never followed. The file is closed when the object goes.
//
// Threads: one object per user; async-signal-safe (a fault handler makes
// its report file with it).
#pragma once

class kvn_private_file {
public:
    explicit kvn_private_file(const char* path);
    ~kvn_private_file();
    kvn_private_file(const kvn_private_file&) = delete;
    kvn_private_file& operator=(const kvn_private_file&) = delete;

    bool is_open() const { return fd_ >= 0; }
    // The open file's descriptor; -1 when it could not be made.
    int descriptor() const { return fd_; }

private:
    int fd_ = -1;
};
