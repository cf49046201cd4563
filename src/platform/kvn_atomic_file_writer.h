// Writes a file so that it is replaced in one step: the text goes to a new
// temporary file beside the target (same folder, name + ".XXXXXX"), private
// to the user (0600), through a stdio stream; commit() flushes it, syncs it
// to the disk, closes it and renames it over the target. A writer that is
// not committed, or whose commit fails, removes its temporary file, so the
// target is either the old file or the whole new one, never a part.
//
// Threads: one object per user, any thread; two writers of the same target
// at once each write their own temporary file, and the last rename wins.
#pragma once
#include <cstdio>
#include <filesystem>
#include <string>

class kvn_atomic_file_writer {
public:
    // Creates the temporary file; stream() is null when that fails.
    explicit kvn_atomic_file_writer(const std::filesystem::path& target);
    ~kvn_atomic_file_writer();
    kvn_atomic_file_writer(const kvn_atomic_file_writer&) = delete;
    kvn_atomic_file_writer& operator=(const kvn_atomic_file_writer&) = delete;

    // The stream to write to; null when the temporary file could not be made.
    std::FILE* stream() const { return stream_; }

    // Flushes, syncs and closes the stream, then renames the temporary file
    // over the target. True when all of it succeeded; on false the target is
    // untouched and the temporary file gone. The stream is closed either way.
    bool commit();

private:
    void discard();

    std::filesystem::path target_;
    std::string temporary_;
    std::FILE* stream_ = nullptr;
};
