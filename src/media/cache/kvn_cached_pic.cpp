/*
 * Decodes one still picture on its own joinable thread and hands it to OpenGL from the GUI thread.
 * openVerifyInit starts the loader and returns before the picture is read; Entry waits for a
 * decode slot, runs load_picture and publishes pixels and size, or an error text, through the
 * atomic state. take_loader_result, reached from drawing and from release_unused_frames, takes
 * that result over once. An internal picture or one within the byte limit is uploaded once into a
 * kept texture; a larger one is held as DXT5 blocks and uploaded again at each draw.
 */
#include "media/cache/kvn_cached_pic.h"

#include <GL/glew.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <new>
#include <type_traits>

#include "foundation/config/kvn_config.h"
#include "foundation/files/kvn_freeimage.h"
#include "foundation/gl/kvn_gl_limits.h"
#include "foundation/report/kvn_crash_dumps.h"
#include "foundation/report/kvn_report.h"
#include "kvn_mt_utils.h"
#include "media/kvn_media_factory.h"
#include "media/textures/kvn_texture_pool.h"

namespace {

constexpr int picture_thread_priority = 10;
constexpr float picture_frame_duration = 1000.0f;
constexpr int picture_default_max_static_bytes = 64 * 1024 * 1024;

// Shared by the live picture media: made with the first, deleted with the
// last (both on the GUI thread, while no loader of another picture runs).
std::unique_ptr<wxSemaphore> picture_load_semaphore;

// How many loaders decode now, and the most that did at once.
std::atomic<int> pictures_decoding{0};
std::atomic<int> pictures_decoding_peak{0};

// /media/images/ image_maxbytes_for_static_texture, read once (again only
// while the kept value is 0). GUI thread.
std::uint32_t picture_max_static_bytes = 0;

struct picture_bitmap_unloader {
    void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};
using picture_bitmap = std::unique_ptr<FIBITMAP, picture_bitmap_unloader>;

// Counts a decode in and out and keeps the peak.
class picture_decode_count {
public:
    picture_decode_count() {
        const int now = ++pictures_decoding;
        int peak = pictures_decoding_peak.load();
        // A failed exchange reloads peak with the current value, so the loop ends once this thread
        // has stored its count or another has stored one at least as high. If 3 and 4 race, the
        // peak ends at 4 in either order.
        while (now > peak && !pictures_decoding_peak.compare_exchange_weak(peak, now)) {
        }
    }
    ~picture_decode_count() { --pictures_decoding; }
    picture_decode_count(const picture_decode_count&) = delete;
    picture_decode_count& operator=(const picture_decode_count&) = delete;
};

// One sample as a byte: 0 up to the type's largest value (1 for floating
// point) spans 0..255; values below (NaN too) are 0, above 255.
template <typename sample>
BYTE picture_sample_to_byte(sample value) {
    if constexpr (std::is_floating_point_v<sample>) {
        // Written as a negated comparison because NaN fails every comparison and so ends here as
        // 0.
        if (!(value > sample{0})) return 0;
        if (value >= sample{1}) return 255;
        return static_cast<BYTE>(static_cast<double>(value) * 255.0 + 0.5);
    } else {
        if (value <= sample{0}) return 0;
        constexpr std::uint64_t top = std::numeric_limits<sample>::max();
        // Adding top / 2 rounds to the nearest byte: for 16-bit unsigned samples 32768 gives
        // (8355840 + 32767) / 65535 = 128. The 64-bit product keeps 32-bit samples from
        // overflowing.
        return static_cast<BYTE>((static_cast<std::uint64_t>(value) * 255 + top / 2) / top);
    }
}

// A picture of samples other than bytes as 32-bit BGRA: channels 1 (grey),
// 3 (red, green, blue) or 4 (with alpha); null when out of memory.
template <typename sample>
picture_bitmap picture_samples_to_32_bits(FIBITMAP* source, unsigned channels) {
    const unsigned width = FreeImage_GetWidth(source);
    const unsigned height = FreeImage_GetHeight(source);
    picture_bitmap converted(FreeImage_Allocate(static_cast<int>(width), static_cast<int>(height), 32));
    if (!converted) return converted;
    for (unsigned y = 0; y < height; ++y) {
        // Rows are fetched one by one because the library pads them to its own pitch. The in
        // pointer counts samples, not bytes, so channels must match the picture's type or the
        // reading drifts through the row.
        const auto* in = reinterpret_cast<const sample*>(FreeImage_GetScanLine(source, static_cast<int>(y)));
        BYTE* out = FreeImage_GetScanLine(converted.get(), static_cast<int>(y));
        for (unsigned x = 0; x < width; ++x, in += channels, out += 4) {
            const BYTE red = picture_sample_to_byte(in[0]);
            out[FI_RGBA_RED] = red;
            // A grey picture has a single sample per pixel; in[1] would already be the next pixel,
            // so the converted value is repeated.
            out[FI_RGBA_GREEN] = channels == 1 ? red : picture_sample_to_byte(in[1]);
            out[FI_RGBA_BLUE] = channels == 1 ? red : picture_sample_to_byte(in[2]);
            out[FI_RGBA_ALPHA] = channels == 4 ? picture_sample_to_byte(in[3]) : 255;
        }
    }
    return converted;
}

// Every kind of picture the library reads as 32-bit BGRA. Its own
// conversion serves the byte pictures (1, 2, 4, 8, 16, 24 and 32 bits, with
// or without a palette) and the 16-bit colour ones; the grey pictures of
// wider samples and the floating-point ones are converted here. Null for a
// missing picture, a kind no file holds (complex numbers) and when out of
// memory.
picture_bitmap picture_to_32_bits(FIBITMAP* bitmap) {
    // The result is a separate bitmap in each case; the caller still owns the source and has to
    // unload it.
    if (bitmap == nullptr) return nullptr;
    switch (FreeImage_GetImageType(bitmap)) {
        case FIT_BITMAP:
        case FIT_RGB16:
        case FIT_RGBA16: return picture_bitmap(FreeImage_ConvertTo32Bits(bitmap));
        case FIT_UINT16: return picture_samples_to_32_bits<std::uint16_t>(bitmap, 1);
        case FIT_INT16: return picture_samples_to_32_bits<std::int16_t>(bitmap, 1);
        case FIT_UINT32: return picture_samples_to_32_bits<std::uint32_t>(bitmap, 1);
        case FIT_INT32: return picture_samples_to_32_bits<std::int32_t>(bitmap, 1);
        case FIT_FLOAT: return picture_samples_to_32_bits<float>(bitmap, 1);
        case FIT_DOUBLE: return picture_samples_to_32_bits<double>(bitmap, 1);
        case FIT_RGBF: return picture_samples_to_32_bits<float>(bitmap, 3);
        case FIT_RGBAF: return picture_samples_to_32_bits<float>(bitmap, 4);
        default: return nullptr;
    }
}

// Red and blue swapped in bands small enough for the library's int sizes.
void picture_flip_red_blue(BYTE* bits, std::uint64_t row_bytes, unsigned rows) {
    // With rows of 65536 bytes a band holds 1073741823 / 65536 = 16383 rows, so 20000 rows go in
    // bands of 16383 and 3617. The minimum of 1 keeps the loop moving when a single row exceeds
    // the band size.
    const std::uint64_t band_rows = std::max<std::uint64_t>(1, (INT_MAX / 2) / row_bytes);
    for (std::uint64_t row = 0; row < rows; row += band_rows) {
        const std::uint64_t count = std::min<std::uint64_t>(band_rows, rows - row);
        mt_flip_it_bgra(reinterpret_cast<char*>(bits + row * row_bytes), static_cast<int>(count * row_bytes));
    }
}

}  // namespace

kvn_cached_pic::kvn_cached_pic(kvn_config& config) : kvn_cached_media(config), wxThread(wxTHREAD_JOINABLE) {
    // The count already includes this object, so 1 means the first live picture. The semaphore
    // starts with one slot per processor: with 8 processors and 20 pictures opened together, 8
    // decode and 12 wait in Entry.
    if (live_count() == 1) {
        const unsigned processors = static_cast<unsigned>(std::max(1, wxThread::GetCPUCount()));
        picture_load_semaphore =
            std::make_unique<wxSemaphore>(static_cast<int>(processors), static_cast<int>(processors));
    }
}

kvn_cached_pic::~kvn_cached_pic() {
    // The loader uses this object's members and the shared semaphore, so it must have ended before
    // either goes. The wait lasts as long as the decoding does, including the time spent queueing
    // for a slot.
    if (thread_started) Wait();
    release_pooled_texture(picture_texture);
    if (live_count() == 1) picture_load_semaphore.reset();
}

void kvn_cached_pic::register_kind(kvn_media_factory& factory, kvn_config& config) {
    // The constructor function keeps a reference to config, which therefore has to live as long as
    // the factory can call it.
    factory.register_constructor(kvn_media_kind::picture,
                                 [&config] { return std::make_unique<kvn_cached_pic>(config); });
}

int kvn_cached_pic::most_decodes_at_once() { return pictures_decoding_peak.load(); }

// Restarts from the number decoding now, not from 0, so that loaders already at work still count
// towards the new peak.
void kvn_cached_pic::reset_most_decodes_at_once() { pictures_decoding_peak = pictures_decoding.load(); }

int kvn_cached_pic::get_media_kind() const { return kvn_media_kind::picture; }

bool kvn_cached_pic::supports_reload() const { return true; }

void kvn_cached_pic::release_unused_frames() {
    kvn_cached_media::release_unused_frames();
    // Collects the result for a picture that is not being drawn too, so its real size or its error
    // does not have to wait for a draw.
    take_loader_result();
}

// Returning true means that the loader runs, not that the picture is readable: a damaged file is
// reported later by take_loader_result.
bool kvn_cached_pic::openVerifyInit(const wxString& name) {
    set_filename(wxFileName(name));
    if (!config_.get_bool("/media/images/", "open", true)) {
        error_text = "do not open pics by prefs";
        return false;
    }
    if (!filename.FileExists()) {
        error_text = "ME009: File does not exist";
        return false;
    }
    setup_frames(1, 1, 1, picture_frame_duration, false);
    if (picture_max_static_bytes == 0)
        picture_max_static_bytes = static_cast<std::uint32_t>(
            config_.get_int("/media/images/", "image_maxbytes_for_static_texture", picture_default_max_static_bytes));
    // Both limits are copied into members before Run, so the loader needs neither the settings nor
    // OpenGL on its own thread.
    max_static_bytes = picture_max_static_bytes;
    max_texture_side = get_max_texture_size();
    if (Create() != wxTHREAD_NO_ERROR) {
        error_text = "cannot start the picture loader";
        return false;
    }
    SetPriority(picture_thread_priority);
    if (Run() != wxTHREAD_NO_ERROR) {
        error_text = "cannot start the picture loader";
        return false;
    }
    // Set only after Run has succeeded, because the destructor must not wait for a thread that
    // never ran.
    thread_started = true;
    return true;
}

wxThread::ExitCode kvn_cached_pic::Entry() {
    install_se_translator();
    picture_load_semaphore->Wait();
    std::unique_ptr<unsigned char[]> pixels;
    try {
        // Lives inside the try block, so the count drops before the slot is given back, also when
        // load_picture throws. The peak therefore cannot exceed the number of slots.
        picture_decode_count counted;
        pixels = load_picture();
    } catch (const std::exception& error) {
        load_error = wxString::Format("exception while loading the picture: %s", error.what());
    } catch (...) {
        load_error = "exception while loading the picture";
    }
    // Reached on every path because both handlers swallow the exception; a slot that was not
    // returned would be lost to all later pictures.
    picture_load_semaphore->Post();
    if (pixels) {
        loader_pixels = std::move(pixels);
        // The release store comes last: whoever reads the new state with acquire also sees
        // loader_pixels, the loader's size and load_error. Anything written after it would not be
        // covered.
        state.store(load_state::loaded, std::memory_order_release);
    } else {
        if (load_error.empty()) load_error = "cannot open image format ";
        state.store(load_state::failed, std::memory_order_release);
    }
    return nullptr;
}

// Writes load_error and not error_text, which belongs to the GUI thread until take_loader_result
// copies the text over.
void kvn_cached_pic::fail_loading(const wxString& text) { load_error = text; }

std::unique_ptr<unsigned char[]> kvn_cached_pic::load_picture() {
    const wxString full_path = filename.GetFullPath();
    const wxCharBuffer path = full_path.fn_str();
    // The file's content decides first, so a picture with a wrong extension still loads; the name
    // is only asked when the content shows no known signature.
    FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path.data(), 0);
    if (format == FIF_UNKNOWN) format = FreeImage_GetFIFFromFilename(path.data());
    if (format == FIF_UNKNOWN) {
        fail_loading("unknown image format ");
        return nullptr;
    }
    if (!FreeImage_FIFSupportsReading(format)) {
        fail_loading("cannot open image format ");
        return nullptr;
    }
    // The size first, where the format tells it without the pixels: a
    // picture no texture can hold is refused before anything is decoded.
    if (FreeImage_FIFSupportsNoPixels(format)) {
        picture_bitmap header(FreeImage_Load(format, path.data(), FIF_LOAD_NOPIXELS));
        // A header that cannot be read is no failure here; the full load below decides.
        if (header && (FreeImage_GetWidth(header.get()) > static_cast<unsigned>(max_texture_side) ||
                       FreeImage_GetHeight(header.get()) > static_cast<unsigned>(max_texture_side))) {
            fail_loading(wxString::Format("picture of %u x %u pixels is larger than the largest texture (%d)",
                                          FreeImage_GetWidth(header.get()), FreeImage_GetHeight(header.get()),
                                          max_texture_side));
            return nullptr;
        }
    }
    // JPEG's default in the library is its fast, inexact decoding.
    const int load_flags = format == FIF_JPEG ? JPEG_ACCURATE : 0;
    picture_bitmap bitmap(FreeImage_Load(format, path.data(), load_flags));
    picture_bitmap b32 = picture_to_32_bits(bitmap.get());
    // The source is freed before the result buffer is allocated, so that a large picture is not
    // held three times at once.
    bitmap.reset();
    if (!b32 || FreeImage_GetBits(b32.get()) == nullptr) {
        fail_loading("cannot open image format ");
        return nullptr;
    }
    // These locals hide the media's width and height on purpose of the thread rule: the members
    // change only on the GUI thread, in take_loader_result.
    const unsigned width = FreeImage_GetWidth(b32.get());
    const unsigned height = FreeImage_GetHeight(b32.get());
    if (width == 0 || height == 0) {
        fail_loading("cannot open image format ");
        return nullptr;
    }
    // Repeats the size check for formats that cannot give their header alone.
    if (width > static_cast<unsigned>(max_texture_side) || height > static_cast<unsigned>(max_texture_side)) {
        fail_loading(wxString::Format("picture of %u x %u pixels is larger than the largest texture (%d)", width,
                                      height, max_texture_side));
        return nullptr;
    }
    // The first factor is 64-bit so that the whole product is: 32768 x 32768 x 4 is exactly 2^32
    // and would become 0 in 32 bits.
    const std::uint64_t bgra_bytes = std::uint64_t{width} * height * 4;
    std::unique_ptr<unsigned char[]> result(new (std::nothrow) unsigned char[bgra_bytes]);
    if (!result) {
        fail_loading("not enough memory for the picture");
        return nullptr;
    }
    // The full size is reported even if the blocks below are made from a rounded one, so the GUI
    // thread computes the same byte count and takes the same compression decision.
    loader_width = static_cast<int>(width);
    loader_height = static_cast<int>(height);

    if (needs_dxt5_compression(bgra_bytes)) {
        // DXT5 works on blocks of 4 x 4 pixels, so both sides are rounded down to a multiple of 4:
        // 4102 x 4099 is scaled to 4100 x 4096.
        const unsigned width4 = width & ~3u;
        const unsigned height4 = height & ~3u;
        if (width4 != width || height4 != height) {
            b32.reset(
                FreeImage_Rescale(b32.get(), static_cast<int>(width4), static_cast<int>(height4), FILTER_BILINEAR));
            if (!b32) {
                fail_loading("cannot scale the picture");
                return nullptr;
            }
        }
        BYTE* bits = FreeImage_GetBits(b32.get());
        // A compressed upload cannot name a channel order as the plain one does with GL_BGRA, so
        // red and blue change places before compression. Rows of 32-bit pixels have no padding,
        // which lets the bitmap be treated as one block.
        picture_flip_red_blue(bits, std::uint64_t{width4} * 4, height4);
        mt_compress_dxt5_stb(reinterpret_cast<const char*>(bits), reinterpret_cast<char*>(result.get()),
                             static_cast<int>(width4), static_cast<int>(height4));
        return result;
    }
    const std::uint64_t row_bytes = std::uint64_t{width} * 4;
    for (unsigned y = 0; y < height; ++y)
        std::memcpy(result.get() + y * row_bytes, FreeImage_GetScanLine(b32.get(), static_cast<int>(y)), row_bytes);
    return result;
}

bool kvn_cached_pic::needs_dxt5_compression(std::uint64_t bgra_bytes) const {
    if (internal) return false;
    // Exactly the limit still counts as small: with the default of 67108864 bytes, 4096 x 4096
    // stays plain and 4100 x 4096 (67174400 bytes) is compressed.
    return bgra_bytes > max_static_bytes;
}

// Asks with the size taken over from the loader. The answer must match the loader's own, since it
// tells whether loaded_pixels holds blocks or plain pixels.
bool kvn_cached_pic::needs_dxt5_compression() const { return needs_dxt5_compression(get_frame_bytes_bgra()); }

void kvn_cached_pic::take_loader_result() {
    if (result_taken) return;
    const load_state now = state.load(std::memory_order_acquire);
    if (now == load_state::loading) return;
    // Set before the outcome is looked at, so a failure is logged once and not at every draw.
    result_taken = true;
    if (now == load_state::failed) {
        error_text = load_error;
        KVN_ERROR(wxString::Format("Cannot open %s\n\n%s", filename.GetFullPath(), error_text));
        return;
    }
    // The real size replaces 1 x 1 here, on the GUI thread, before the pixels become visible to
    // loadFrameIntoTexture, which sizes its texture by it.
    setup_frames(loader_width, loader_height, 1, picture_frame_duration, false);
    loaded_pixels = std::move(loader_pixels);
}

void kvn_cached_pic::loadFrameIntoTexture(unsigned& frame, clip_ref /*clip*/, int /*offset*/) {
    take_loader_result();
    // Large pictures keep their blocks for the next draw. Small ones lose their pixels after the
    // upload, so later draws fall through to picture_texture; while loading, or after a failure,
    // that is 0 and the black texture is shown.
    if (loaded_pixels && needs_dxt5_compression()) {
        frame = upload_dxt5_blocks();
        return;
    }
    if (loaded_pixels) upload_plain_pixels();
    frame = picture_texture != 0 ? picture_texture : blacktex();
}

unsigned kvn_cached_pic::upload_dxt5_blocks() {
    // A one-frame texture goes back to the pool at the next update and may
    // then be lent to anyone: it is used for this frame only and never
    // remembered.
    GLuint texture =
        acquire_pooled_texture(width, height, kvn_texture_usage::one_frame, kvn_texture_kind::dxt5, GL_RGBA8);
    // The same rounding as in load_picture, because the blocks were made for these sides. DXT5
    // stores 16 bytes per 16 pixels, so width4 * height4 is also the byte count.
    const int width4 = width & ~3;
    const int height4 = height & ~3;
    glBindTexture(GL_TEXTURE_2D, texture);
    glCompressedTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width4, height4, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT,
                              width4 * height4, loaded_pixels.get());
    return texture;
}

void kvn_cached_pic::upload_plain_pixels() {
    picture_texture =
        acquire_pooled_texture(width, height, kvn_texture_usage::kept, kvn_texture_kind::uncompressed, GL_RGBA8);
    glBindTexture(GL_TEXTURE_2D, picture_texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, loaded_pixels.get());
    // The kept texture now holds the picture; freeing the pixels also stops the next draw from
    // acquiring a second texture.
    loaded_pixels.reset();
}
