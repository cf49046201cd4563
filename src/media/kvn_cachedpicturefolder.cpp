/*
 * Plays numbered pictures as one media, where frame n is picture_files[n]. openVerifyInit lists
 * and sorts the pictures, notes the newest file time of each chunk, takes the frame size from the
 * first picture, sets up the frames, asks the compression question and then sets the frame rate. A
 * failing step ends the opening, as later steps use what earlier ones stored. During play,
 * loadFrameIntoTexture has prepare_frame decode a picture into its frame record before the base
 * class loads it.
 */
#include "media/kvn_cachedpicturefolder.h"

#include <wx/filename.h>
#include <wx/log.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "foundation/config/kvn_config.h"
#include "foundation/files/kvn_freeimage.h"
#include "media/kvn_cachedmediaframe.h"
#include "media/kvn_image_sequence.h"
#include "media/kvn_media_factory.h"

namespace {

// 40 ms is 25 frames a second; setup_frames gets this value before apply_frame_rate puts the
// configured one in place.
constexpr float default_sequence_frame_duration = 40.0f;

struct picture_unloader {
    void operator()(FIBITMAP* picture) const { FreeImage_Unload(picture); }
};
using picture_ptr = std::unique_ptr<FIBITMAP, picture_unloader>;

// One picture decode at a time in the whole process, for every picture
// folder on every thread.
std::mutex& picture_folder_load_lock() {
    static std::mutex lock;
    return lock;
}

FREE_IMAGE_FORMAT picture_format_of(const wxString& path) {
    return FreeImage_GetFIFFromFilename(static_cast<const char*>(path.fn_str()));
}

picture_ptr load_picture(const wxString& path) {
    const FREE_IMAGE_FORMAT format = picture_format_of(path);
    if (format == FIF_UNKNOWN) return nullptr;
    picture_ptr picture(FreeImage_Load(format, static_cast<const char*>(path.fn_str()), 0));
    // FreeImage can answer a bitmap with a header but no pixels; it counts as a failed load.
    if (picture && !FreeImage_HasPixels(picture.get())) return nullptr;
    return picture;
}

// The picture as bottom-up B, G, R, A rows of width x height pixels.
picture_ptr decode_frame_picture(const wxString& path, int width, int height) {
    // Declared outside the block so that the loaded picture is freed before rescaling makes
    // another full-size copy.
    picture_ptr converted;
    {
        picture_ptr loaded = load_picture(path);
        if (!loaded) return nullptr;
        converted.reset(FreeImage_ConvertTo32Bits(loaded.get()));
    }
    if (!converted || !FreeImage_HasPixels(converted.get())) return nullptr;
    if (static_cast<int>(FreeImage_GetWidth(converted.get())) == width &&
        static_cast<int>(FreeImage_GetHeight(converted.get())) == height)
        return converted;
    // Stretches to the exact size without keeping proportions: a 1000 x 1000 picture among 1920 x
    // 1080 frames becomes 1920 x 1080. Null when the rescale fails.
    return picture_ptr(FreeImage_Rescale(converted.get(), width, height, FILTER_BILINEAR));
}

wxDateTime modification_time_of(const wxString& path) {
    wxLogNull quiet;  // a picture whose time cannot be read is passed over
    return wxFileName(path).GetModificationTime();
}

}  // namespace

kvn_cachedpicturefolder::kvn_cachedpicturefolder(kvn_compression_settings_question question)
    : compression_question(std::move(question)) {}

kvn_cachedpicturefolder::~kvn_cachedpicturefolder() = default;

// The factory keeps its own copy of the question and copies it into each new media, but holds
// dialogs by reference, so dialogs must outlive the factory's use of it.
void kvn_cachedpicturefolder::register_kind(kvn_media_factory& factory, kvn_modal_dialogs& dialogs,
                                            kvn_compression_settings_question question) {
    factory.register_constructor(kvn_media_kind::picture_folder, [question = std::move(question)] {
        return std::make_unique<kvn_cachedpicturefolder>(question);
    });
    factory.detect_image_sequence = [&dialogs](const wxFileName& file) { return detect_image_sequence(file, dialogs); };
}

int kvn_cachedpicturefolder::get_media_kind() const { return kvn_media_kind::picture_folder; }

bool kvn_cachedpicturefolder::supports_slow_motion_shader() const { return true; }

// Rounds the frame down to the first one of its chunk, which is the map's key: with chunks of 100,
// frame 257 looks up 200. An unknown chunk gives the epoch, a valid time that collect_chunk_times
// can start comparing from.
wxDateTime kvn_cachedpicturefolder::get_cache_chunk(unsigned frame) {
    const auto found = chunk_source_times.find(static_cast<int>(frame - frame % chunk_frames));
    if (found == chunk_source_times.end()) return wxDateTime(static_cast<time_t>(0));
    return found->second;
}

bool kvn_cachedpicturefolder::openVerifyInit(const wxString& name) {
    set_filename(wxFileName(name));
    if (!collect_pictures()) return false;
    collect_chunk_times();
    int picture_width = 0;
    int picture_height = 0;
    if (!read_first_picture_size(picture_width, picture_height)) return false;
    if (!setup_frames(picture_width, picture_height, static_cast<unsigned>(picture_files.size()),
                      default_sequence_frame_duration, true)) {
        error_text = "setDimensions failed";
        return false;
    }
    // Asked after setup_frames, so the question sees a media with its size and frame count. An
    // empty question is passed over; a "no" fails the opening.
    if (compression_question && !compression_question(*this)) {
        error_text = "User Canceled";
        return false;
    }
    // Reads the configuration last, so that a rate changed during the question still counts.
    return apply_frame_rate();
}

bool kvn_cachedpicturefolder::collect_pictures() {
    picture_files.Clear();
    chunk_source_times.clear();
    collect_sequence_files(get_filename(), picture_files);
    if (picture_files.empty()) {
        error_text = "Fileslist is empty for: " + get_filename().GetFullPath();
        return false;
    }
    // Sorting fixes the frame order; zero-padded numbers then play in counting order, shot_0009
    // before shot_0010.
    picture_files.Sort();
    return true;
}

void kvn_cachedpicturefolder::collect_chunk_times() {
    for (size_t frame = 0; frame < picture_files.size(); ++frame) {
        const wxDateTime picture_time = modification_time_of(picture_files[frame]);
        const wxDateTime chunk_time = get_cache_chunk(static_cast<unsigned>(frame));
        // A picture without a readable time leaves its chunk's time as it was.
        if (!picture_time.IsValid() || !chunk_time.IsValid()) continue;
        const int chunk = static_cast<int>(frame - frame % chunk_frames);
        // Keeps the running maximum: times 10:00, 10:05 and 10:02 in one chunk leave 10:05.
        chunk_source_times[chunk] = picture_time.IsLaterThan(chunk_time) ? picture_time : chunk_time;
    }
}

bool kvn_cachedpicturefolder::read_first_picture_size(int& picture_width, int& picture_height) {
    const wxString& first = picture_files[0];
    // load_picture would also answer null here; testing the format first gives this case its own
    // error text.
    if (picture_format_of(first) == FIF_UNKNOWN) {
        error_text = "do not know image format, fif == FIF_UNKNOWN";
        return false;
    }
    const picture_ptr picture = load_picture(first);
    if (!picture) {
        error_text = "cannot open pic";
        return false;
    }
    picture_width = static_cast<int>(FreeImage_GetWidth(picture.get()));
    picture_height = static_cast<int>(FreeImage_GetHeight(picture.get()));
    return true;
}

bool kvn_cachedpicturefolder::apply_frame_rate() {
    // A complete cache needs no configured rate, so the frame duration stays as it is.
    if (is_cache_complete()) return true;
    int choice = 0;
    {
        kvn_config_ref config;
        choice = config->get(kvn_settings::compression_framespersecond);
    }
    const std::optional<float> duration = sequence_frame_duration(choice);
    if (!duration) {
        error_text = "Wrong FPS";
        return false;
    }
    frame_duration = *duration;
    return true;
}

void kvn_cachedpicturefolder::prepare_frame(int frame, int /*frames_ahead*/) {
    if (frame < 0 || static_cast<size_t>(frame) >= picture_files.size()) return;
    kvn_cachedmediaframe* record = get_cached_frame(static_cast<unsigned>(frame));
    // A filled record is left alone, and a complete cache makes decoding the pictures needless.
    if (!record || record->get_format() != 0 || is_cache_complete()) return;
    const int frame_w = frame_width();
    const int frame_h = frame_height();
    // Widened before multiplying, since 32768 x 16384 x 4 is 2147483648, one more than a 32-bit
    // int holds. Rows of 4-byte pixels have no padding in FreeImage, so this is the whole block.
    const std::uint64_t bytes = static_cast<std::uint64_t>(frame_w) * static_cast<std::uint64_t>(frame_h) * 4u;
    if (bytes == 0) return;
    picture_ptr picture;
    {
        std::lock_guard hold(picture_folder_load_lock());
        picture = decode_frame_picture(picture_files[static_cast<size_t>(frame)], frame_w, frame_h);
    }
    if (!picture) return;
    record->set_data(FreeImage_GetBits(picture.get()), static_cast<std::size_t>(bytes), kvn_frame_format::bgra);
    std::lock_guard hold(picture_folder_load_lock());
    // Freed by hand while the lock is held: locals die in reverse order, so without this line the
    // lock would go first and the picture would be unloaded outside it.
    picture.reset();
}

void kvn_cachedpicturefolder::loadFrameIntoTexture(unsigned& frame, clip_ref clip, int offset) {
    // Must come before the base call, which is made even if no picture could be decoded.
    // prepare_frame ignores the 4.
    prepare_frame(static_cast<int>(frame), 4);
    kvn_pooledmedia::loadFrameIntoTexture(frame, clip, offset);
}
