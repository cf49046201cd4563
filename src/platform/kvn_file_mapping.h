// file_mapping: an open file ready to be mapped into memory in views. The
// file is held exclusively while it is open: a second open of the same path
// in this process fails (a table of held paths), and another process is kept
// away by an exclusive advisory lock. Writers that must not touch a held
// file ask is_held first.
//
// Threads: open, map_view and close of one object on one thread at a time;
// the table of held paths has its own lock.
#pragma once
#include <cstdint>
#include <string>

class mapped_view;

// The granule views are aligned to (the page size), read once and kept.
std::uint64_t allocation_granularity();

class file_mapping {
public:
    file_mapping() = default;
    ~file_mapping();
    file_mapping(const file_mapping&) = delete;
    file_mapping& operator=(const file_mapping&) = delete;

    // flags bit 0: read-write, else read only. hint 1: sequential reading,
    // 2: random access, 3: the whole view is read soon (sequential reading,
    // and every page of a view is mapped in as it is made, in one go rather
    // than one fault at a time), other: none. True when the file is open
    // and held.
    bool open(const std::string& path, int flags, int hint);
    // Maps a window from offset (a multiple of the granularity) of at least
    // length bytes; true when the view now maps that window.
    bool map_view(mapped_view& view, std::uint64_t offset, std::uint64_t length);
    // Releases the file and its hold.
    void close();

    bool is_open() const { return file_handle >= 0; }
    std::uint64_t get_file_size() const { return file_size; }
    int get_view_access() const { return view_access; }

    // True while some file_mapping of this process holds path.
    static bool is_held(const std::string& path);

private:
    int view_access = 0;
    int file_handle = -1;
    std::uint64_t window_offset = 0;
    std::uint64_t window_length = 0;
    std::uint64_t file_size = 0;
    int hint_value = 0;
    std::string held_path;
};
