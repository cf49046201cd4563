/*
 * Plays a sequence of picture files as a video, one file per frame. openVerifyInit lists and sorts
 * the files, notes the newest modification time of each chunk, takes the frame size from the first
 * picture and settles the frame duration. After that, loadFrameIntoTexture has prepare_frame
 * decode a frame that is still missing into BGRA and copy it into its frame record, then passes
 * control to the pooled base class. The decoded pixels go through one reused buffer, guarded by a
 * process-wide lock.
 */
#include "media/cache/kvn_cachedpicturefolder.h"

#include <wx/filename.h>
#include <wx/log.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "foundation/config/kvn_config.h"
#include "foundation/files/kvn_freeimage.h"
#include "media/cache/kvn_cachedmediaframe.h"
#include "media/kvn_image_sequence.h"
#include "media/kvn_media_factory.h"
#include "startup/kvn_process_locks.h"

namespace {

// Only a starting value for setup_frames; apply_frame_rate replaces it unless the cache is already
// complete.
constexpr float default_sequence_frame_duration = 40.0f;

// FreeImage allocates its bitmaps itself, so they must go back through FreeImage_Unload and not
// delete.
struct picture_unloader {
    void operator()(FIBITMAP* picture) const { FreeImage_Unload(picture); }
};
using picture_ptr = std::unique_ptr<FIBITMAP, picture_unloader>;

// One picture decode at a time in the whole process, for every picture
// folder on every thread.
std::recursive_mutex& picture_folder_load_lock() { return kvn_process_locks::media_picture_folders(); }

// Judges by the file name's extension alone; the file is not opened, so a known format does not
// mean that the picture will decode.
FREE_IMAGE_FORMAT picture_format_of(const wxString& path) {
    return FreeImage_GetFIFFromFilename(static_cast<const char*>(path.fn_str()));
}

picture_ptr load_picture(const wxString& path) {
    const FREE_IMAGE_FORMAT format = picture_format_of(path);
    if (format == FIF_UNKNOWN) return nullptr;
    picture_ptr picture(FreeImage_Load(format, static_cast<const char*>(path.fn_str()), 0));
    // FreeImage can return a bitmap that has only a header; reading rows from it would fail, so it
    // counts as not loaded.
    if (picture && !FreeImage_HasPixels(picture.get())) return nullptr;
    return picture;
}

unsigned char clipped_channel(float value) {
    // Written as a negated test so that NaN, which fails every comparison, also gives 0.
    if (!(value > 0.0f)) return 0;
    if (value >= 1.0f) return 255;
    // Adding 0.5 rounds to the nearest value: 0.5 gives 127.5 + 0.5 = 128. The tests above keep
    // the cast within 0 to 255.
    return static_cast<unsigned char>(value * 255.0f + 0.5f);
}

// A float or 16-bit picture as 8 bits a channel, each clipped to 0..1;
// null when FreeImage cannot read it as RGBA floats.
picture_ptr clipped_to_32_bits(FIBITMAP* picture) {
    const picture_ptr floats(FreeImage_ConvertToRGBAF(picture));
    if (!floats) return nullptr;
    const unsigned width = FreeImage_GetWidth(floats.get());
    const unsigned height = FreeImage_GetHeight(floats.get());
    picture_ptr converted(FreeImage_Allocate(static_cast<int>(width), static_cast<int>(height), 32));
    if (!converted) return nullptr;
    for (unsigned y = 0; y < height; ++y) {
        // The address is asked for again on each row because FreeImage may pad rows, so the rows
        // need not follow one another directly.
        const auto* from = reinterpret_cast<const FIRGBAF*>(FreeImage_GetScanLine(floats.get(), static_cast<int>(y)));
        BYTE* to = FreeImage_GetScanLine(converted.get(), static_cast<int>(y));
        for (unsigned x = 0; x < width; ++x, to += 4) {
            to[FI_RGBA_RED] = clipped_channel(from[x].red);
            to[FI_RGBA_GREEN] = clipped_channel(from[x].green);
            to[FI_RGBA_BLUE] = clipped_channel(from[x].blue);
            to[FI_RGBA_ALPHA] = clipped_channel(from[x].alpha);
        }
    }
    return converted;
}

// Whether the picture's rows are already B, G, R (and A) bytes.
bool is_plain_bgr(FIBITMAP* picture) {
    const unsigned bits = FreeImage_GetBPP(picture);
    // Bit depth alone is not enough, since other image types have their own pixel layouts. Palette
    // pictures fail the depth test and get converted.
    return FreeImage_GetImageType(picture) == FIT_BITMAP && (bits == 24 || bits == 32);
}

// Decodes the picture at path into pixels: bottom-up B, G, R, A rows of
// width x height (scaled to that size when it differs). False, pixels
// unchanged, when it does not decode. pixels is reused from frame to frame,
// so decoding a frame touches no fresh memory.
bool decode_frame_picture(const wxString& path, int width, int height, std::vector<unsigned char>& pixels) {
    const picture_ptr loaded = load_picture(path);
    if (!loaded) return false;
    FIBITMAP* source = loaded.get();
    // converted and scaled own the intermediate pictures that source points to, so they have to
    // live until the raw copy at the end.
    picture_ptr converted;
    if (!is_plain_bgr(source)) {
        const bool bitmap = FreeImage_GetImageType(source) == FIT_BITMAP;
        // ConvertTo32Bits serves standard bitmaps such as palette pictures; the other image types
        // go through floats and are clipped.
        converted = bitmap ? picture_ptr(FreeImage_ConvertTo32Bits(source)) : clipped_to_32_bits(source);
        if (!converted) return false;
        source = converted.get();
    }
    picture_ptr scaled;
    if (static_cast<int>(FreeImage_GetWidth(source)) != width ||
        static_cast<int>(FreeImage_GetHeight(source)) != height) {
        scaled.reset(FreeImage_Rescale(source, width, height, FILTER_BILINEAR));
        if (!scaled) return false;
        source = scaled.get();
    }
    // Four bytes a pixel without row padding: 1920 x 1080 needs 8,294,400 bytes. Resized only
    // after every step that can fail, which keeps pixels unchanged on failure.
    pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u);
    // The pitch of width * 4 matches the buffer size above, and the final FALSE asks for bottom-up
    // rows.
    FreeImage_ConvertToRawBits(pixels.data(), source, width * 4, 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK,
                               FI_RGBA_BLUE_MASK, FALSE);
    return true;
}

wxDateTime modification_time_of(const wxString& path) {
    wxLogNull quiet;  // a picture whose time cannot be read is passed over
    return wxFileName(path).GetModificationTime();
}

}  // namespace

kvn_cachedpicturefolder::kvn_cachedpicturefolder(kvn_config& config, kvn_compression_settings_question question)
    : kvn_pooledmedia(config), compression_question(std::move(question)) {}

kvn_cachedpicturefolder::~kvn_cachedpicturefolder() = default;

void kvn_cachedpicturefolder::register_kind(kvn_media_factory& factory, kvn_modal_dialogs& dialogs, kvn_config& config,
                                            kvn_compression_settings_question question) {
    // config is held by reference and must outlive the factory, as must dialogs below. The
    // question is kept by value and handed to each new media.
    factory.register_constructor(kvn_media_kind::picture_folder, [&config, question = std::move(question)] {
        return std::make_unique<kvn_cachedpicturefolder>(config, question);
    });
    factory.detect_image_sequence = [&dialogs, &config](const wxFileName& file) {
        return detect_image_sequence(config, file, dialogs);
    };
}

int kvn_cachedpicturefolder::get_media_kind() const { return kvn_media_kind::picture_folder; }

bool kvn_cachedpicturefolder::supports_slow_motion_shader() const { return true; }

bool kvn_cachedpicturefolder::supports_reload() const { return true; }

wxDateTime kvn_cachedpicturefolder::get_cache_chunk(unsigned frame) {
    // Rounds down to the chunk's first frame, which is the map key: with 25 frames to a chunk,
    // frame 60 looks up 50.
    const auto found = chunk_source_times.find(static_cast<int>(frame - frame % chunk_frames));
    // Time zero is a valid date earlier than ordinary file times, so collect_chunk_times can use
    // it as the start of its search for the newest.
    if (found == chunk_source_times.end()) return wxDateTime(static_cast<time_t>(0));
    return found->second;
}

bool kvn_cachedpicturefolder::openVerifyInit(const wxString& name) {
    set_filename(wxFileName(name));
    if (!collect_pictures()) return false;
    // Needs the sorted list, because a picture's position decides its chunk.
    collect_chunk_times();
    int picture_width = 0;
    int picture_height = 0;
    if (!read_first_picture_size(picture_width, picture_height)) return false;
    if (!setup_frames(picture_width, picture_height, static_cast<unsigned>(picture_files.size()),
                      default_sequence_frame_duration, true)) {
        error_text = "setDimensions failed";
        return false;
    }
    // Asked after setup_frames, so the question receives a media whose frames are set up. An empty
    // question counts as consent.
    if (compression_question && !compression_question(*this)) {
        error_text = "User Canceled";
        return false;
    }
    return apply_frame_rate();
}

bool kvn_cachedpicturefolder::collect_pictures() {
    // Emptied first so that opening again does not add to the earlier list or keep old chunk
    // times.
    picture_files.Clear();
    chunk_source_times.clear();
    collect_sequence_files(get_filename(), picture_files);
    if (picture_files.empty()) {
        error_text = "Fileslist is empty for: " + get_filename().GetFullPath();
        return false;
    }
    // The sorted position is the frame number, for the chunk times and for prepare_frame alike.
    picture_files.Sort();
    return true;
}

void kvn_cachedpicturefolder::collect_chunk_times() {
    for (size_t frame = 0; frame < picture_files.size(); ++frame) {
        const wxDateTime picture_time = modification_time_of(picture_files[frame]);
        const wxDateTime chunk_time = get_cache_chunk(static_cast<unsigned>(frame));
        if (!picture_time.IsValid() || !chunk_time.IsValid()) continue;
        const int chunk = static_cast<int>(frame - frame % chunk_frames);
        // Keeps the later of the two times: pictures changed at 10:00, 12:00 and 11:00 leave 12:00
        // for their chunk.
        chunk_source_times[chunk] = picture_time.IsLaterThan(chunk_time) ? picture_time : chunk_time;
    }
}

// Decodes the whole first picture to learn its size. The video takes that size, and
// decode_frame_picture scales pictures that differ. Precondition: picture_files is not empty,
// which collect_pictures ensures.
bool kvn_cachedpicturefolder::read_first_picture_size(int& picture_width, int& picture_height) {
    const wxString& first = picture_files[0];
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
    // With a complete cache the setting is not consulted and frame_duration stays as it is.
    if (is_cache_complete()) return true;
    const int choice = config_.get(kvn_settings::compression_framespersecond);
    const std::optional<float> duration = sequence_frame_duration(choice);
    // No duration means that the configured choice is not a usable rate, and opening fails.
    if (!duration) {
        error_text = "Wrong FPS";
        return false;
    }
    frame_duration = *duration;
    return true;
}

void kvn_cachedpicturefolder::prepare_frame(int frame, int /*frames_ahead*/) {
    // The negative test comes first because the cast would turn -1 into a huge index.
    if (frame < 0 || static_cast<size_t>(frame) >= picture_files.size()) return;
    kvn_cachedmediaframe* record = get_cached_frame(static_cast<unsigned>(frame));
    // A filled record is left alone, so repeated calls for one frame decode it once. With a
    // complete cache the pictures are not read at all.
    if (!record || record->get_format() != 0 || is_cache_complete()) return;
    const int frame_w = frame_width();
    const int frame_h = frame_height();
    if (frame_w <= 0 || frame_h <= 0) return;
    // The decoded pixels stay in decoded_pixels, which the lock guards,
    // until the record has its copy.
    std::lock_guard hold(picture_folder_load_lock());
    // On failure the record stays empty, so the next call for this frame tries again.
    if (!decode_frame_picture(picture_files[static_cast<size_t>(frame)], frame_w, frame_h, decoded_pixels)) return;
    // set_data copies the bytes, so the buffer is free for another frame once the lock is
    // released.
    record->set_data(decoded_pixels.data(), decoded_pixels.size(), kvn_frame_format::bgra);
}

void kvn_cachedpicturefolder::loadFrameIntoTexture(unsigned& frame, clip_ref clip, int offset) {
    // Runs before the base class call so that the record can already hold its pixels by then.
    // prepare_frame above ignores the second argument.
    prepare_frame(static_cast<int>(frame), 4);
    kvn_pooledmedia::loadFrameIntoTexture(frame, clip, offset);
}
