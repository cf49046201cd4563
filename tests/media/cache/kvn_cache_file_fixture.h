// Frame cache file tests: a picture-folder media of 120 small frames whose
// frames appear when prepared, files made byte by byte, and the shared
// cache files of one test.
#pragma once
#include <gtest/gtest.h>
#include <wx/log.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "media/cache/kvn_cache_files.h"
#include "media/cache/kvn_cachedmediaframe.h"
#include "media/cache/kvn_medialoader.h"
#include "media/hap/kvn_heap_frame_set.h"
#include "media/kvn_media_base_fake.h"

namespace kvn_test {

using cache_bytes = std::vector<char>;

// A picture folder of frames w x h (BGRA); prepare_frame fills a frame with
// a pattern unless starved.
class cache_test_media : public media_base_fake {
public:
    // The frame set and cache files are handed over by address, before the frames are set up. A
    // media local to a test body is destroyed before the fixture members it points to.
    cache_test_media(kvn_config& config, kvn_heap_frame_set& set, kvn_cache_files& cache_files,
                     const std::filesystem::path& file, unsigned frames = 120, int w = 16, int h = 16)
        : media_base_fake(config, kvn_media_kind::picture_folder) {
        attach_heap_frame_set(&set);
        attach_cache_files(&cache_files);
        set_filename(wxFileName(wxString::FromUTF8(file.string())));
        kvn_cached_media::setup_frames(w, h, frames, 40.0f, true);
    }
    void prepare_frame(int frame, int /*frames_ahead*/) override {
        // Counts every call, including those that fill nothing because the media is starved or the
        // frame is out of range.
        ++prepared;
        if (starved || frame < 0 || static_cast<unsigned>(frame) >= get_frame_count()) return;
        kvn_cachedmediaframe* record = get_cached_frame(static_cast<unsigned>(frame));
        // A frame that already holds data keeps it, so pixels attached from a cache file are not
        // replaced by the pattern.
        if (record->get_format() != 0) return;
        const cache_bytes pixels = pattern(frame);
        record->set_data(pixels.data(), pixels.size(), kvn_frame_format::bgra);
    }
    wxDateTime get_cache_chunk(unsigned /*frame*/) override { return source_time; }
    // Channels differ by 40, neighbouring pixels by 3 and successive frames by 11, so mixed-up
    // data shows. Byte 5 of frame 2 is channel 1 of pixel 1: 3 + 22 + 40 = 65.
    cache_bytes pattern(int frame) const {
        cache_bytes pixels(static_cast<std::size_t>(get_frame_bytes_bgra()));
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<char>((i / 4 * 3 + static_cast<std::size_t>(frame) * 11 + i % 4 * 40) % 256);
        return pixels;
    }
    std::string chunk_path(int frame) const { return cache_chunk_file_name(*this, frame).GetFullPath().utf8_string(); }

    // Set by a test to leave frames empty although they are asked for.
    bool starved = false;
    int prepared = 0;
    // The epoch is a valid date, unlike a default-constructed wxDateTime; get_cache_chunk returns
    // this one value for every frame.
    wxDateTime source_time = wxDateTime(static_cast<time_t>(0));
};

// Writes the low byte first on any host: 5014 is 0x1396 and becomes 96 13 00 00. The four bytes
// must already exist, since the index is not checked.
inline void cache_put32(cache_bytes& bytes, std::size_t at, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline std::int32_t cache_get32(const cache_bytes& bytes, std::size_t at) {
    std::uint32_t v = 0;
    // Without the step through unsigned char, a byte such as 0x96 could be sign-extended and set
    // all the higher bits.
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return static_cast<std::int32_t>(v);
}

// A file of frame_count header frames and the given records (each record's
// data; a record of empty data ends a chain).
struct cache_file_spec {
    // Separate from records, so a test can write a header that disagrees with the records that
    // follow it.
    std::int32_t frame_count = 50;
    std::int32_t records = 50;
    // Data bytes only; the 4-byte link in front of each record comes on top.
    std::int32_t record_size = 16;
    std::int32_t version = 7;
    std::int32_t software = 5014;
    const char* magic = "kovanta";
    // Needs at least four characters, because exactly four are copied, without a terminator.
    const char* tag = "kvn5";
    std::int32_t first_record = 333;
};

inline cache_bytes cache_file_bytes(const cache_file_spec& spec) {
    cache_bytes bytes(333, 0);
    std::memcpy(bytes.data(), spec.magic, std::strlen(spec.magic));
    cache_put32(bytes, 32, spec.version);
    cache_put32(bytes, 36, spec.software);
    cache_put32(bytes, 44, spec.frame_count);
    cache_put32(bytes, 48, spec.first_record);
    std::memcpy(bytes.data() + 52, spec.tag, 4);
    cache_put32(bytes, 64, 40000);
    // A first_record above 333 leaves a gap of zeros before the records; a smaller one cuts the
    // header short.
    bytes.resize(static_cast<std::size_t>(spec.first_record), 0);
    for (std::int32_t i = 0; i < spec.records; ++i) {
        const std::size_t at = bytes.size();
        // Fills the whole record with i + 1, so data read back tells which record it came from;
        // the link then overwrites the first four bytes.
        bytes.resize(at + 4 + static_cast<std::size_t>(spec.record_size), static_cast<char>(i + 1));
        // The link is the absolute offset just past this record. With the defaults, record 0
        // starts at 333 and links to 333 + 4 + 16 = 353; the last record links to 1333, the file's
        // size.
        cache_put32(bytes, at, static_cast<std::int32_t>(bytes.size()));
    }
    return bytes;
}

// Replaces an existing file, and the stream closes on return, so the file can be read straight
// afterwards.
inline void cache_write_file(const std::string& path, const cache_bytes& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty result, the same as an empty file.
inline cache_bytes cache_read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return cache_bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class CacheFileTest : public media_base_test {
protected:
    void SetUp() override {
        media_base_test::SetUp();
        folder = home.root() / "pictures";
        std::filesystem::create_directories(folder);
        previous_level = wxLog::GetLogLevel();
        // The log level is global to the process: it is opened fully so that lines_with can find
        // messages of every level, and TearDown puts the old one back.
        wxLog::SetLogLevel(wxLOG_Max);
    }
    void TearDown() override {
        // Runs after the test body's own media are gone and before the base class tears down what
        // it set up.
        files.registry.delete_all_cache_files();
        wxLog::SetLogLevel(previous_level);
        media_base_test::TearDown();
    }
    // Only builds the path; no picture is created there, as the frames come from prepare_frame.
    std::filesystem::path picture(const char* name = "shot_0000.png") const { return folder / name; }
    // Every log text of any level that contains part.
    std::vector<std::string> lines_with(const std::string& part) const {
        std::vector<std::string> found;
        for (const auto& record : log.records()) {
            if (record.text.find(part) != std::string::npos) found.push_back(record.text);
        }
        return found;
    }
    int attached_frames(cache_test_media& media) const {
        int count = 0;
        for (unsigned i = 0; i < media.get_frame_count(); ++i) {
            // Prepared frames are plain BGRA and do not count, so this gives the frames whose data
            // came compressed.
            if (kvn_frame_format::is_compressed(media.get_cached_frame(i)->get_format())) ++count;
        }
        return count;
    }

    // Declared before files, so it is destroyed after them.
    kvn_heap_frame_set set;
    kvn_cache_files files;
    std::filesystem::path folder;
    wxLogLevel previous_level = wxLOG_Max;
};

}  // namespace kvn_test
