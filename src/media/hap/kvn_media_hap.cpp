/*
 * Plays block-compressed movies by letting a decode thread fill pixel buffers that the drawing
 * thread copies into textures. openVerifyInit reads the container and starts the thread; each
 * later draw schedules a window of frames, waits briefly for the wanted one and uploads it. The
 * frame queues join the two sides, and wanted_frames collects what draws asked for until
 * release_unused_frames runs. The thread ends with the last active clip and returns at the next
 * draw, while queues and pixel buffers stay.
 */
#include "media/hap/kvn_media_hap.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "foundation/config/kvn_config.h"
#include "foundation/gl/kvn_gl_limits.h"
#include "foundation/glsl/kvn_glslproxy.h"
#include "foundation/report/kvn_report.h"
#include "media/hap/kvn_hap_decode_pool.h"
#include "media/hap/kvn_hap_decode_thread.h"
#include "media/hap/kvn_hap_prefetch_window.h"
#include "media/hap/kvn_hap_probe.h"
#include "media/hap/kvn_hapq_alpha_composer.h"
#include "media/kvn_clip_speeds.h"
#include "media/kvn_media_factory.h"
#include "media/textures/kvn_texture_pool.h"
#include "platform/display/kvn_worker_gl_context.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

constexpr float hap_lowest_speed = -5.0f;
constexpr float hap_highest_speed = 5.0f;
constexpr float hap_window_span = 2.0f;

// avformat_close_input wants the address of a pointer and nulls it; here that is the deleter's own
// copy.
struct hap_input_closer {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};

// Milliseconds of one output frame at the configured frame rate.
double hap_output_frame_ms(kvn_config& config) {
    // A rate of zero or less gives 0 instead of a division; 30 frames a second gives about 33.3
    // ms.
    const double rate = config.get_double("/performance/", "framerate", 30.0);
    return rate > 0.0 ? 1000.0 / rate : 0.0;
}

}  // namespace

// Touches neither the file nor GL; size, codec and thread come with openVerifyInit.
kvn_media_hap::kvn_media_hap(kvn_hap_decode_pool& pool, kvn_clip_speeds& speeds, kvn_config& config,
                             gl_support_source gl)
    : kvn_cached_media(config), pool(pool), speeds(speeds), gl(std::move(gl)) {}

kvn_media_hap::~kvn_media_hap() {
    // The decode thread first: nothing touches the records after it.
    decode_thread.reset();
    // The queues go before the buffers, so no queued record still names a deleted buffer.
    queues.reset();
    if (!pixel_buffers.empty()) glDeleteBuffers(static_cast<GLsizei>(pixel_buffers.size()), pixel_buffers.data());
    for (auto& [clip, table] : clip_textures) delete_clip_textures(table);
}

void kvn_media_hap::register_kind(kvn_media_factory& factory, kvn_hap_decode_pool& pool, kvn_clip_speeds& speeds,
                                  kvn_config& config, gl_support_source gl) {
    // gl is captured by value and copied into each media; the other three are references and must
    // outlive the factory's use of them.
    factory.register_constructor(kvn_media_kind::hap, [&pool, &speeds, &config, gl] {
        return std::make_unique<kvn_media_hap>(pool, speeds, config, gl);
    });
    factory.hap_probe = [&pool, gl](const wxFileName& file) {
        return kvn_hap_probe(pool, gl()).probe_file(file.GetFullPath().utf8_string());
    };
}

int kvn_media_hap::get_media_kind() const { return kvn_media_kind::hap; }

// The order matters: the tag picks the codec, read_container asks the codec about alpha,
// frame_bytes needs the size that was read, and start_decoding needs frame_bytes and decode_path.
bool kvn_media_hap::openVerifyInit(const wxString& name) {
    set_filename(wxFileName(name));
    const std::string path = get_filename().GetFullPath().utf8_string();
    std::string tag;
    if (!kvn_hap_probe(pool, gl()).basic_check(path, tag)) return false;
    codec_ = kvn_hap_codec(tag);
    if (!read_container(path)) return false;
    // One compressed frame's size, used again for the pixel buffers, the texture storage and each
    // compressed upload.
    frame_bytes = compressed_image_size(width, height, 1, codec_.upload_format());
    // A setting of 0 or below becomes 1, so the window is never asked for no frames.
    prefetch_count = std::max(1, config_.get_int("/media/hap/", "hap_prefetch_frame_count", 3));
    // Kept because a draw may have to start the thread again long after opening.
    decode_path = path;
    if (!start_decoding()) return false;
    video_info = wxString::FromUTF8(tag) + " accelerated playback";
    pixel_format_info.clear();
    audio_info = "(No audio supported)";
    return true;
}

bool kvn_media_hap::read_container(const std::string& path) {
    AVFormatContext* opened = nullptr;
    // On failure FFmpeg frees the context itself, so this return has nothing to close.
    if (avformat_open_input(&opened, path.c_str(), nullptr, nullptr) != 0) {
        error_text = wxString::FromUTF8("kvn_media_hap::openVerifyInit: cannot open " + path);
        return false;
    }
    // From here each return closes the input.
    const std::unique_ptr<AVFormatContext, hap_input_closer> container(opened);
    // The result is not checked; a missing stream, rate or duration is caught by the tests below.
    avformat_find_stream_info(opened, nullptr);
    const int video = av_find_best_stream(opened, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVStream* stream = video >= 0 ? opened->streams[video] : nullptr;
    const double rate = stream && stream->r_frame_rate.den > 0 ? av_q2d(stream->r_frame_rate) : 0.0;
    // The duration is in microseconds, and an unknown one is negative, which becomes 0 and fails
    // the frame test.
    const double duration_us = opened->duration > 0 ? static_cast<double>(opened->duration) : 0.0;
    // Ten seconds at 25 frames a second give 10000000 * 25 / 1000000 = 250 frames; a part frame at
    // the end is dropped.
    const double frames = std::trunc(duration_us * rate / 1000000.0);
    // The tests run left to right, so a missing stream is never dereferenced. The upper bound
    // keeps the count within a 32-bit unsigned, and 25 frames a second pass on a frame duration of
    // 40 ms.
    const bool set_up = stream && rate > 0.0 && frames >= 1.0 && frames < 4.0e9 &&
                        setup_frames(stream->codecpar->width, stream->codecpar->height, static_cast<unsigned>(frames),
                                     static_cast<float>(1000.0 / rate), codec_.has_alpha());
    if (!set_up || width <= 0 || height <= 0) {
        error_text = wxString::FromUTF8("kvn_media_hap::openVerifyInit: no frames, frame rate or size in " + path);
        return false;
    }
    return true;
}

// Makes the decode thread (and, the first time, the frame queues and the
// Hap Q Alpha program). GUI thread, its GL context current.
bool kvn_media_hap::start_decoding() {
    const std::string& path = decode_path;
    std::string reason;
    // Sharing objects with the current context lets the decode thread fill buffers and set fences
    // that the drawing thread then uses.
    std::unique_ptr<kvn_worker_gl_context> context = kvn_worker_gl_context::share_current(reason);
    if (!context) {
        error_text = wxString::FromUTF8("kvn_media_hap::openVerifyInit: no GL context for decoding: " + reason);
        return false;
    }
    std::unique_ptr<kvn_hapq_alpha_composer> composer;
    // Two textures per frame need a composer that joins them into one RGBA picture; other codecs
    // leave it null.
    if (codec_.texture_count() == 2) {
        if (!hapq_alpha_program) {
            auto program = std::make_unique<kvn_glslproxy>();
            if (!program->load("kvn_media_hap::openVerifyInit", "shaders/media/hapqalpha_decode.vert",
                               "shaders/media/hapqalpha_decode.frag")) {
                error_text = "kvn_media_hap::openVerifyInit: the Hap Q Alpha shaders do not build";
                return false;
            }
            // Stored only after a successful build, so a failed one is tried again at the next
            // start. The composer gets just the program's number, so this object has to outlive
            // it.
            hapq_alpha_program = std::move(program);
        }
        composer = std::make_unique<kvn_hapq_alpha_composer>(pool, width, height, hapq_alpha_program->get_program());
    }
    // The records keep their pixel buffers across restarts of the thread.
    if (!queues) queues = std::make_unique<kvn_hap_frame_queues>([this] { return make_record(); });
    // The queues must exist by now and must outlive the thread, which works on them.
    decode_thread = std::make_unique<kvn_hap_decode_thread>(path, *queues, pool, std::move(context), frame_bytes,
                                                            std::move(composer));
    if (!decode_thread->start(reason)) {
        // A thread that did not start is dropped, so a non-null decode_thread means a running one,
        // as loadFrameIntoTexture assumes.
        decode_thread.reset();
        error_text = wxString::FromUTF8("kvn_media_hap::openVerifyInit: could not create worker thread " + path);
        return false;
    }
    return true;
}

kvn_hap_frame_queues::record kvn_media_hap::make_record() {
    auto record = std::make_shared<t_hap_decoded_frame>();
    // Composed pictures take 4 bytes a pixel: 1920 by 1080 needs 8294400 bytes. The casts come
    // before the multiplication so that it is not done in int.
    const std::size_t bytes = codec_.texture_count() == 2
                                  ? static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4
                                  : frame_bytes;
    glGenBuffers(1, &record->pbo);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, record->pbo);
    // The null pointer reserves storage without filling it.
    glBufferData(GL_PIXEL_UNPACK_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STREAM_DRAW);
    // While an unpack buffer is bound, GL reads texture data pointers as offsets into it, which
    // would upset later uploads from memory.
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    // The destructor deletes the buffers from this list, and pixel_buffers_made counts them by it.
    pixel_buffers.push_back(record->pbo);
    return record;
}

std::vector<unsigned> kvn_media_hap::prefetch_window(float frame, double speed) {
    // The step between window frames follows from the clip's speed and the movie's and output's
    // frame times, so a fast clip need not fetch frames it will skip.
    const float step =
        kvn_hap_prefetch_window::step(static_cast<float>(speed), get_frame_duration(), hap_output_frame_ms(config_));
    return kvn_hap_prefetch_window::frames(frame, step, prefetch_count, hap_window_span,
                                           [this](float position) { return wrap_frame_index(position); });
}

kvn_media_hap::clip_texture& kvn_media_hap::texture_for(const clip_ref& clip, int offset) {
    // Indexing creates a missing entry with texture 0, which the next line takes as "not made
    // yet". Map references survive later insertions, so callers may keep the slot.
    clip_texture& slot = clip_textures[clip.target()][offset];
    if (slot.texture == 0) slot.texture = create_clip_texture();
    return slot;
}

GLuint kvn_media_hap::create_clip_texture() const {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    if (codec_.texture_count() == 2) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    } else {
        glHint(GL_TEXTURE_COMPRESSION_HINT, GL_NICEST);
        // Only storage is reserved, which needs no unpack buffer bound. GL rejects the call unless
        // frame_bytes is exactly the size it works out from format, width and height.
        glCompressedTexImage2D(GL_TEXTURE_2D, 0, codec_.upload_format(), width, height, 0,
                               static_cast<GLsizei>(frame_bytes), nullptr);
    }
    // The default minifying filter expects mipmaps; with this single level the texture would be
    // incomplete and could not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

void kvn_media_hap::upload(kvn_hap_frame_queues::record record, GLuint texture) const {
    if (record->fence != nullptr) {
        if (glIsSync(record->fence)) {
            // This makes the GPU, not the calling thread, wait until the commands before the fence
            // are done, so the copy does not read a half-written buffer.
            glWaitSync(record->fence, 0, GL_TIMEOUT_IGNORED);
            glDeleteSync(record->fence);
        }
        // Cleared so that a reused record is not waited on through a deleted fence.
        record->fence = nullptr;
        glFlush();
    }
    // With this buffer bound, the null data pointers below mean offset 0 in it.
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, record->pbo);
    glBindTexture(GL_TEXTURE_2D, texture);
    if (codec_.texture_count() == 2) {
        // Rows are read without padding, matching the buffer size of width * height * 4.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    } else {
        glCompressedTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, codec_.upload_format(),
                                  static_cast<GLsizei>(frame_bytes), nullptr);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
}

// frame comes in as a frame number and goes out as a texture name, on each path.
void kvn_media_hap::loadFrameIntoTexture(unsigned& frame, clip_ref clip, int offset) {
    // The thread stopped when the last clip did; a clip that draws again
    // starts it anew.
    if (queues && !decode_thread && !start_decoding()) {
        // Reported once: without queues the media draws black from now on.
        KVN_ERROR(error_text);
        queues.reset();
    }
    if (!queues || !decode_thread) {
        frame = blacktex();
        return;
    }
    // Saved because frame is overwritten with the texture name.
    const unsigned wanted = frame;
    const std::vector<unsigned> window = prefetch_window(static_cast<float>(wanted), speeds.speed_of(clip));
    // The thread is woken only when schedule returns true.
    if (queues->schedule(window)) decode_thread->notify();
    // Windows add up over all clips' draws, so releasing spares the frames each of them asked for.
    wanted_frames.insert(window.begin(), window.end());
    clip_texture& slot = texture_for(clip, offset);
    // An empty record means the wait ran out, and the older pictures below are tried.
    if (kvn_hap_frame_queues::record record = queues->wait_decoded(wanted, std::chrono::milliseconds(frame_wait_ms))) {
        upload(std::move(record), slot.texture);
        slot.has_picture = true;
        frame = slot.texture;
        return;
    }
    // Not decoded in time: the clip's last picture at this offset, else the
    // one at the offset before, else black.
    if (slot.has_picture) {
        frame = slot.texture;
        return;
    }
    const offset_textures& table = clip_textures[clip.target()];
    // find() adds no empty slot. Offset 1 without a picture falls back on offset 0's.
    const auto before = table.find(offset - 1);
    frame = before != table.end() && before->second.has_picture ? before->second.texture : blacktex();
}

void kvn_media_hap::delete_clip_textures(offset_textures& table) {
    // A slot whose texture was never made holds 0 and is skipped.
    for (auto& [offset, slot] : table)
        if (slot.texture != 0) glDeleteTextures(1, &slot.texture);
    table.clear();
}

void kvn_media_hap::set_user_active(bool active, clip_ref clip) {
    if (!active) {
        const auto found = clip_textures.find(clip.target());
        // A clip that never drew has no entry here.
        if (found != clip_textures.end()) {
            delete_clip_textures(found->second);
            clip_textures.erase(found);
        }
    }
    // This has to run before the count is read below, or the leaving clip would still be counted.
    // Activating starts no thread; the first draw does.
    kvn_cached_media::set_user_active(active, clip);
    // A media the cache keeps without a clip playing it holds no thread
    // (and no GL context of its own): a show that loads many files in turn
    // would otherwise keep one for each.
    if (!active && get_active_user_count() == 0) decode_thread.reset();
}

void kvn_media_hap::release_unused_frames() {
    // Frames asked for since the last call are kept; with no draw in between, the set is empty and
    // protects nothing.
    if (queues) queues->release_unused(wanted_frames);
    wanted_frames.clear();
}

void kvn_media_hap::get_speed_range(float& lowest, float& highest) {
    lowest = hap_lowest_speed;
    highest = hap_highest_speed;
}

void kvn_media_hap::set_speed(clip_ref /*clip*/, double& speed) {
    // Changes the caller's value in place: 7.5 becomes 5 and -8 becomes -5.
    speed = std::clamp(speed, static_cast<double>(hap_lowest_speed), static_cast<double>(hap_highest_speed));
}

// Answers for the media as a whole: a ready frame counts whichever clip asked for it.
bool kvn_media_hap::is_frame_ready(clip_ref /*clip*/) { return queues && !queues->ready_frames().empty(); }

bool kvn_media_hap::is_synchronizable() const { return true; }

bool kvn_media_hap::supports_slow_motion_shader() const { return true; }

// Every HAP frame goes through its pass: YCoCg turns RGB there, and the
// rows come out in the program's order.
bool kvn_media_hap::needs_conversion_shader() const { return true; }

// Depends on codec_, so it has meaning only after openVerifyInit has read the tag.
wxString kvn_media_hap::get_shader_name() const { return codec_.shader_name(); }

wxString kvn_media_hap::get_slow_motion_shader_name() const { return codec_.slow_motion_shader_name(); }
