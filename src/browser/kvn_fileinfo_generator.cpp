/*
 * Makes a record by trying sources in turn: a stored record, then FreeImage, then the FFmpeg core.
 * generate_fileinfo is the gate that turns away hidden and failed paths and remembers new
 * failures; generate does the work and fills the identity fields before either reader runs. Both
 * readers end in stretched_pixels, so a thumbnail has the same size and row order from either. A
 * record can be valid without a thumbnail, for example for a file with sound only. Nothing here
 * saves the record to disk.
 */
#include "browser/kvn_fileinfo_generator.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <system_error>

#include <wx/filename.h>
#include <wx/intl.h>
// FreeImage after the toolkit: its header defines names the toolkit tests.
#include <FreeImage.h>

#include "browser/kvn_fileinfo.h"
#include "browser/kvn_hidden_file_filter.h"
#include "foundation/files/kvn_app_folders.h"
#include "media/ffmpeg/kvn_ffmpeg_decoder_core.h"

namespace {

constexpr int thumbnail_side = static_cast<int>(kvn_fileinfo::thumbnail_side);
// Frames decoded after the seek to 10 % of the duration.
constexpr int frames_after_seek = 8;

// A FreeImage bitmap that is unloaded when it goes.
struct bitmap_holder {
    FIBITMAP* bitmap = nullptr;
    explicit bitmap_holder(FIBITMAP* b) : bitmap(b) {}
    ~bitmap_holder() {
        if (bitmap != nullptr) FreeImage_Unload(bitmap);
    }
    // A copy would unload the same bitmap twice.
    bitmap_holder(const bitmap_holder&) = delete;
    bitmap_holder& operator=(const bitmap_holder&) = delete;
};

// The 196608 bytes of a 24-bit bitmap stretched to 256 x 256 (Catmull-Rom).
std::vector<std::uint8_t> stretched_pixels(FIBITMAP* source) {
    bitmap_holder rescaled{FreeImage_Rescale(source, thumbnail_side, thumbnail_side, FILTER_CATMULLROM)};
    if (rescaled.bitmap == nullptr || !FreeImage_HasPixels(rescaled.bitmap)) return {};
    std::vector<std::uint8_t> pixels(kvn_fileinfo::thumbnail_bytes);
    const std::size_t row = thumbnail_side * 3;
    for (int y = 0; y < thumbnail_side; ++y) {
        // FreeImage counts scan lines from the bottom, so copying y upwards gives the bottom-first
        // order of the record. Each row is 768 bytes, and 256 of them fill the 196608.
        const BYTE* line = FreeImage_GetScanLine(rescaled.bitmap, y);
        std::copy(line, line + row, pixels.begin() + static_cast<std::ptrdiff_t>(y * row));
    }
    return pixels;
}

// Looks at the file name only, so a dot in a folder name does not count. "clip.tar.gz" gives "gz";
// ".profile" gives an empty text because its only dot comes first.
std::string extension_of(const std::string& path) {
    const std::string name = std::filesystem::path(path).filename().string();
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot + 1);
}

std::string size_text_of(const std::string& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return wxGetTranslation("Not available").utf8_string();
    // The traditional form steps by 1024 and keeps one decimal here, so 1536 bytes read as 1.5 KB.
    return wxFileName::GetHumanReadableSize(wxULongLong(size), wxGetTranslation("Not available"), 1,
                                            wxSIZE_CONV_TRADITIONAL)
        .utf8_string();
}

}  // namespace

bool fileinfo_modification_seconds(const std::string& path, std::int64_t& seconds) {
    std::error_code error;
    const auto stamp = std::filesystem::last_write_time(path, error);
    if (error) return false;
    const auto system = std::chrono::file_clock::to_sys(stamp);
    // floor rounds towards the past, so half a second before 1970 gives -1 and is caught below;
    // plain truncation would give 0, a time that looks valid.
    const std::int64_t whole = std::chrono::floor<std::chrono::seconds>(system.time_since_epoch()).count();
    seconds = whole < 0 || whole >= 0x7fffffffLL ? -1 : whole;
    return true;
}

std::vector<std::uint8_t> fileinfo_thumbnail_from_rows(const std::uint8_t* rows, int width, int height, int pitch) {
    if (rows == nullptr || width <= 0 || height <= 0) return {};
    // FreeImage copies the rows into its own bitmap, so the const_cast leads to no write. The last
    // argument says that the top row comes first; FreeImage then stores the rows bottom up, as
    // stretched_pixels expects.
    bitmap_holder wrapped{FreeImage_ConvertFromRawBits(const_cast<BYTE*>(rows), width, height, pitch, 24, 0xFF0000,
                                                       0x00FF00, 0x0000FF, TRUE)};
    if (wrapped.bitmap == nullptr) return {};
    return stretched_pixels(wrapped.bitmap);
}

kvn_fileinfo_generator::kvn_fileinfo_generator(const kvn_hidden_file_filter& filter) : filter_(filter) {}

bool kvn_fileinfo_generator::generate_fileinfo(kvn_fileinfo& record, const std::string& path) {
    if (has_failed(path) || filter_.is_hidden_file(path)) {
        record.valid = false;
        return false;
    }
    std::error_code error;
    // A new record gives false here, but the path is not marked as failed, so a file that appears
    // later can still be read.
    if (!std::filesystem::is_regular_file(path, error)) return record.valid;
    if (generate(record, path)) return true;
    // generate sets media_path only after it has read the modification time. For a new record an
    // empty one means that step failed, and such a path may be tried again.
    if (!record.media_path.empty()) failed_.insert(record.media_path);
    record.valid = false;
    return false;
}

bool kvn_fileinfo_generator::generate(kvn_fileinfo& record, const std::string& path) {
    std::int64_t seconds = 0;
    if (!fileinfo_modification_seconds(path, seconds)) return false;
    const std::string record_path = get_thumbnail_path(wxString::FromUTF8(path)).utf8_string();
    record.version = kvn_fileinfo::current_version;
    record.media_path = path;
    record.thumbnail_path = record_path;
    record.modified = seconds;
    record.thumbnail_width = kvn_fileinfo::thumbnail_side;
    record.thumbnail_height = kvn_fileinfo::thumbnail_side;
    // Must be set before the readers run: set_thumbnail accepts only a buffer of exactly this
    // size.
    record.thumbnail_size = kvn_fileinfo::thumbnail_bytes;

    kvn_fileinfo stored;
    if (stored.load_header(record_path) && stored.load()) {
        stored.from_disk = true;
        stored.thumbnail_path = record_path;
        // Replaces the whole record, including the fields set above; valid comes along as true
        // from load_header.
        record = stored;
        return true;
    }
    const int picture = read_picture(record, path);
    if (picture < 0) return false;
    // Only 0, not a picture, goes on to FFmpeg. A picture that was recognised but could not be
    // read has already failed above.
    if (picture == 0 && !read_movie(record, path)) return false;
    record.size_text = size_text_of(path);
    record.valid = true;
    return true;
}

int kvn_fileinfo_generator::read_picture(kvn_fileinfo& record, const std::string& path) {
    // Judges by the file's leading bytes, not by its extension.
    const FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path.c_str(), 0);
    if (format == FIF_UNKNOWN) return 0;
    bitmap_holder loaded{FreeImage_Load(format, path.c_str(), 0)};
    if (loaded.bitmap == nullptr || !FreeImage_HasPixels(loaded.bitmap)) return -1;
    record.width = FreeImage_GetWidth(loaded.bitmap);
    record.height = FreeImage_GetHeight(loaded.bitmap);
    // A rate and count of 1 mark a still picture: the details text shows a rate or a length only
    // for values above 1.
    record.frame_rate = 1;
    record.frame_count = 1;
    record.video_codec = extension_of(path);
    record.audio_codec.clear();
    // stretched_pixels copies three bytes for each pixel, so palette, grey and 32-bit pictures
    // must be converted first.
    bitmap_holder converted{FreeImage_ConvertTo24Bits(loaded.bitmap)};
    if (converted.bitmap == nullptr) return -1;
    std::vector<std::uint8_t> pixels = stretched_pixels(converted.bitmap);
    if (pixels.empty()) return -1;
    record.set_thumbnail(std::move(pixels));
    return 1;
}

bool kvn_fileinfo_generator::read_movie(kvn_fileinfo& record, const std::string& path) {
    kvn_ffmpeg_decoder_core core(path);
    // A file that FFmpeg cannot open still counts as a success: generate adds the size text, and
    // the record has no codec, picture size or thumbnail.
    if (core.open() != kvn_ffmpeg_code::ok) return true;
    core.get_video_codec_name(record.video_codec);
    core.get_audio_codec_name(record.audio_codec);
    if (!core.has_video()) return true;
    if (core.decode_next_video() != kvn_ffmpeg_code::ok) return false;
    record.width = static_cast<std::uint64_t>(std::max(core.video_width(), 0));
    record.height = static_cast<std::uint64_t>(std::max(core.video_height(), 0));
    const double rate = core.frame_rate();
    const double duration = core.duration_seconds();
    // The stored rate loses its fraction, but the frame count uses the full one: 29.97 fps over 10
    // s gives a rate of 29 and 299 frames.
    record.frame_rate = rate > 0.0 ? static_cast<std::uint64_t>(rate) : 0;
    record.frame_count = rate > 0.0 && duration > 0.0 ? static_cast<std::uint64_t>(duration * rate) : 0;
    // A film of 60 s is sought to 6 s, past a possible dark opening; the frame used is the eighth
    // one decoded from there.
    if (core.seek_seconds(duration * 0.1) != kvn_ffmpeg_code::ok) return false;
    for (int i = 0; i < frames_after_seek; ++i)
        if (core.decode_next_video() != kvn_ffmpeg_code::ok) return false;
    int pitch = 0;
    const std::uint8_t* rows = core.get_video_frame(&pitch);
    // Without a duration or a frame the record stays valid and simply has no thumbnail.
    if (std::fabs(duration) < 1e-12 || rows == nullptr) return true;
    std::vector<std::uint8_t> pixels =
        fileinfo_thumbnail_from_rows(rows, core.video_width(), core.video_height(), pitch);
    if (pixels.empty()) return false;
    record.set_thumbnail(std::move(pixels));
    return true;
}
