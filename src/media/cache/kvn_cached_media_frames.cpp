// The media base's geometry: frame set-up, the compressed frame size, the
// frame store and frame index wrapping.
#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/config/kvn_config.h"
#include "foundation/gl/kvn_gl_limits.h"
#include "foundation/report/kvn_framerate_warnings.h"
#include "media/cache/kvn_cached_media.h"
#include "media/cache/kvn_cachedmediaframe.h"

// Sets the geometry for a kind's open or reload. A zero frame_count fails before any member but
// error_text changes, so the earlier geometry stays in place.
bool kvn_cached_media::setup_frames(int new_width, int new_height, unsigned new_frame_count, float new_frame_duration,
                                    bool new_alpha) {
    if (new_frame_count == 0) {
        error_text += "Cannot open media. Media has zero length\n";
        return false;
    }
    {
        // Other threads read width and height under media_lock, so the pair changes in one locked
        // step. The fields below it are written outside the lock.
        std::lock_guard<std::recursive_mutex> hold(media_lock);
        width = new_width;
        height = new_height;
    }
    frame_count = new_frame_count;
    frame_duration = new_frame_duration;
    alpha = new_alpha;
    // Reads width, height and alpha, so it has to follow all three assignments.
    compute_frame_size();
    // A still picture has no rate to compare.
    if (frame_count > 1) warn_media_framerate_mismatch(config_, frame_duration, wxFileName(filename));
    return true;
}

// Takes the size apart and leaves the checks to setup_frames. For example 0x0000043800000780 gives
// width 0x780 = 1920 and height 0x438 = 1080.
bool kvn_cached_media::setup_frames_packed(std::uint64_t packed_size, unsigned new_frame_count,
                                           float new_frame_duration, bool new_alpha) {
    const auto packed_width = static_cast<std::int32_t>(static_cast<std::uint32_t>(packed_size & 0xFFFFFFFFu));
    const auto packed_height = static_cast<std::int32_t>(static_cast<std::uint32_t>(packed_size >> 32));
    return setup_frames(packed_width, packed_height, new_frame_count, new_frame_duration, new_alpha);
}

std::int32_t kvn_cached_media::set_alpha(bool flag) {
    alpha = flag;
    compute_frame_size();
    return frame_size;
}

void kvn_cached_media::compute_frame_size() {
    // A DXT5 block takes 16 bytes and a DXT1 block 8, so switching alpha changes frame_size even
    // when width and height stay the same.
    const GLenum format = alpha ? GL_COMPRESSED_RGBA_S3TC_DXT5_EXT : GL_COMPRESSED_RGB_S3TC_DXT1_EXT;
    const std::size_t bytes = compressed_image_size(width, height, 0, format);
    // Beyond any texture size the driver takes; kept from wrapping negative.
    frame_size = static_cast<std::int32_t>(
        std::min<std::size_t>(bytes, static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())));
}

kvn_cachedmediaframe* kvn_cached_media::get_cached_frame(unsigned index) { return cached_frame_unlocked(index); }

kvn_cachedmediaframe* kvn_cached_media::cached_frame_unlocked(unsigned index) {
    if (frame_count == 0) return nullptr;  // never opened: no frames to hand out
    // The records are made together on the first request, each with its own index and a pointer
    // back to this media. Later calls only look up: with 10 frames, index 12 is cut to 9 and gives
    // the last record.
    if (frames.empty()) {
        frames.reserve(frame_count);
        for (unsigned i = 0; i < frame_count; ++i) {
            frames.push_back(std::make_unique<kvn_cachedmediaframe>(this, static_cast<std::int32_t>(i)));
        }
    }
    return frames[std::min<std::size_t>(index, frames.size() - 1)].get();
}

unsigned kvn_cached_media::wrap_frame_index(float position) const {
    if (frame_count == 0) return 0;
    // NaN and infinity have no remainder, and converting the result to an integer would be
    // undefined.
    if (!std::isfinite(position)) return 0;
    // The nearest whole number (halves away from zero) taken modulo 2^32,
    // so that adding frame_count wraps as unsigned 32-bit arithmetic does.
    constexpr double two_to_32 = 4294967296.0;
    double wrapped = std::fmod(std::round(static_cast<double>(position)), two_to_32);
    // fmod keeps the sign of its argument, so -1 arrives here as -1 and becomes 4294967295. With
    // 100 frames the sum below then wraps to 99, the last frame; position 250.4 rounds to 250 and
    // gives 350 % 100 = 50.
    if (wrapped < 0.0) wrapped += two_to_32;
    const auto rounded = static_cast<std::uint32_t>(wrapped);
    return static_cast<std::uint32_t>(rounded + frame_count) % frame_count;
}

bool kvn_cached_media::is_cache_complete() const {
    // Only kinds up to reserved_frame_cached depend on the flag; the others have no frame cache to
    // wait for.
    return get_media_kind() > kvn_media_kind::reserved_frame_cached ? true : cache_complete;
}

int kvn_cached_media::frame_width() const {
    std::lock_guard<std::recursive_mutex> hold(media_lock);
    return width;
}

int kvn_cached_media::frame_height() const {
    std::lock_guard<std::recursive_mutex> hold(media_lock);
    return height;
}

namespace {
std::uint64_t kvn_cached_media_pixel_count(std::int32_t w, std::int32_t h) {
    // A negative side counts as 0 instead of turning into a huge unsigned number.
    return static_cast<std::uint64_t>(std::max(w, 0)) * static_cast<std::uint64_t>(std::max(h, 0));
}
}  // namespace

std::uint64_t kvn_cached_media::get_frame_bytes_bgr() const {
    // One lock covers both reads, so width and height belong to the same picture. Calling
    // frame_width and then frame_height could mix an old side with a new one.
    std::lock_guard<std::recursive_mutex> hold(media_lock);
    return kvn_cached_media_pixel_count(width, height) * 3u;
}

std::uint64_t kvn_cached_media::get_frame_bytes_bgra() const {
    std::lock_guard<std::recursive_mutex> hold(media_lock);
    return kvn_cached_media_pixel_count(width, height) * 4u;
}
