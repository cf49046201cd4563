/*
 * Carries each output frame from a GL texture to shared memory and on to an optional recorder.
 * open() fixes two sizes: the one read from the configuration drives the scaling and readback,
 * while the block keeps the last size that was valid. send_frame() blits the source into a texture
 * of the camera size, takes the pixels from the reader, copies them under the lock and unmaps them
 * last. GL objects are made at the first frame that needs them and dropped by close().
 */
#include "render/kvn_virtual_camera_writer.h"

#include <algorithm>
#include <cstring>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/gl/kvn_gl_capability_guard.h"
#include "foundation/report/kvn_report.h"
#include "foundation/system/kvn_camera_filter_registration.h"
#include "render/kvn_camera_frame_sink.h"
#include "render/kvn_render_services.h"
#include "render/kvn_virtual_camera_size.h"

namespace {

// Widening the first factor makes the whole product 64-bit: two sides of 1000000 give
// 4000000000000 bytes, far beyond an int.
std::int64_t camera_writer_bytes(int width, int height) { return std::int64_t{width} * height * 4; }

}  // namespace

kvn_virtual_camera_writer::kvn_virtual_camera_writer(kvn_render_services& services, kvn_camera_frame_sink* frames)
    : services_(services), frames_(frames) {}

// Only the block is released here. The framebuffers and the texture are deleted by close(), which
// has to run earlier, with the context current.
kvn_virtual_camera_writer::~kvn_virtual_camera_writer() { memory_.Close(); }

std::string kvn_virtual_camera_writer::default_block_name() {
    return SharedFrameBuffer::CameraBlockName(kvn_camera_filter::class_id);
}

void kvn_virtual_camera_writer::open(const std::string& name) {
    std::tie(read_width_, read_height_) = kvn_read_virtual_camera_size();
    // A configured width of 0 leaves camera_size_ as it was, at first 4096 x 4096 or 67108864
    // bytes, while read_width_ becomes 0 and stops the readback.
    if (read_width_ > 0 && read_height_ > 0) camera_size_ = {read_width_, read_height_};
    if (!memory_.Open(name, camera_writer_bytes(camera_size_.first, camera_size_.second), lock_timeout_ms))
        KVN_ERROR(open_failed_message);
}

void kvn_virtual_camera_writer::close() {
    memory_.Close();
    delete_gl_objects();
}

void kvn_virtual_camera_writer::send_frame(const kvn_output_frame& frame) {
    if (services_.config().get(kvn_settings::media_virtual_pure_internal)) return;
    const GLuint source = services_.is_record_before_keystone() ? frame.final_texture : frame.mapped_texture;
    // The GL work is done before the lock is taken, so readers of the block are not held up by it.
    // Pixels that are not null stay mapped, and each way out from here must unmap them.
    const unsigned char* pixels = scale_and_read(source, frame.width, frame.height);
    std::uint8_t* data = memory_.Lock();
    if (!data) {
        if (pixels) reader_.unmap();
        KVN_ERROR(lock_failed_message);
        return;
    }
    if (pixels) {
        const std::int64_t bytes = std::min(camera_writer_bytes(read_width_, read_height_), memory_.PayloadSize());
        std::memcpy(data, pixels, static_cast<std::size_t>(bytes));
    }
    memory_.Unlock();
    // The recorder gets the full frame outside the lock, from the mapped memory itself, so the
    // unmap has to follow this call.
    if (pixels && frames_)
        frames_->feed_recorder(pixels, static_cast<std::size_t>(camera_writer_bytes(read_width_, read_height_)),
                               read_width_, read_height_);
    if (pixels) reader_.unmap();
}

const unsigned char* kvn_virtual_camera_writer::scale_and_read(GLuint source, int width, int height) {
    if (read_width_ <= 0 || read_height_ <= 0) {
        reader_.resize(0, 0, GL_BGRA);
        return nullptr;
    }
    if (source == 0 || width <= 0 || height <= 0) return nullptr;
    // Must come before the reader's size test: rebuilding the target also sets the reader to 0 x
    // 0, and the test then gives it its buffers back.
    ensure_target(read_width_, read_height_);
    if (reader_.get_width() != read_width_ || reader_.get_height() != read_height_)
        reader_.resize(read_width_, read_height_, GL_BGRA);
    // The scissor test clips blits too; left on, it could leave part of the target unwritten.
    const gl_capability_guard no_scissor(GL_SCISSOR_TEST, false);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source_framebuffer_);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, source, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target_framebuffer_);
    glBlitFramebuffer(0, 0, width, height, 0, 0, read_width_, read_height_, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    // The source texture may go back to the pool: keep no attachment of it.
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target_framebuffer_);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    const unsigned char* pixels = reader_.read(0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return pixels;
}

void kvn_virtual_camera_writer::ensure_target(int width, int height) {
    if (target_texture_ && width == target_width_ && height == target_height_) return;
    delete_gl_objects();
    glGenFramebuffers(1, &source_framebuffer_);
    glGenFramebuffers(1, &target_framebuffer_);
    glGenTextures(1, &target_texture_);
    glBindTexture(GL_TEXTURE_2D, target_texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, target_framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target_texture_, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    target_width_ = width;
    target_height_ = height;
}

void kvn_virtual_camera_writer::delete_gl_objects() {
    reader_.resize(0, 0, GL_BGRA);
    if (source_framebuffer_) glDeleteFramebuffers(1, &source_framebuffer_);
    if (target_framebuffer_) glDeleteFramebuffers(1, &target_framebuffer_);
    if (target_texture_) glDeleteTextures(1, &target_texture_);
    // Zeroed names make a second call delete nothing and make ensure_target() build everything
    // anew.
    source_framebuffer_ = target_framebuffer_ = target_texture_ = 0;
    target_width_ = target_height_ = 0;
}
