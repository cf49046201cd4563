// kvn_virtual_camera_writer: the master output's writer of the virtual
// camera's frame block, which camfeed reads. open() sizes and opens the
// block from the camera settings of the registry configuration
// ("/media/virtual/width", "height"; 320 x 240, a size that is not above 0
// on either side leaves the block at 4096 x 4096 and the readback without
// buffers). As an output sink, while /media/virtual/ pure_internal is
// clear, each frame scales the composed or the mapped output (as the
// program's "Record before keystone" says) to the camera size, reads it
// back one frame late, and copies it under the block's lock, bottom row
// first, clipped to the block's payload, and hands the whole frame to the
// frame sink it was given (the master output's recorder). A block that cannot be opened or
// locked is reported; the master output works on and the next frame tries
// again.
//
// Who calls: the GUI thread with the program's GL context current (open,
// send_frame and close; close deletes the GL objects).
#pragma once
#include <GL/glew.h>

#include <cstdint>
#include <string>
#include <utility>

#include "foundation/gldraw/kvn_pixel_pack_reader.h"
#include "platform/kvn_shared_frame_buffer.h"
#include "render/kvn_output_sink.h"

class kvn_camera_frame_sink;
class kvn_render_services;

class kvn_virtual_camera_writer : public kvn_output_sink {
public:
    static constexpr int unset_size = 4096;
    static constexpr std::uint32_t lock_timeout_ms = 5000;
    static constexpr const char* open_failed_message = "cannot create inter process memory";
    static constexpr const char* lock_failed_message =
        "Cannot open capture driver. - Please re-open capturing applications.";

    // services answers "Record before keystone"; frames (may be null) takes
    // every copied frame. Both outlive the writer's frames.
    explicit kvn_virtual_camera_writer(kvn_render_services& services, kvn_camera_frame_sink* frames = nullptr);
    ~kvn_virtual_camera_writer() override;
    kvn_virtual_camera_writer(const kvn_virtual_camera_writer&) = delete;
    kvn_virtual_camera_writer& operator=(const kvn_virtual_camera_writer&) = delete;

    // Opens the block named name (by default the camera filter's class, or
    // what KVN_CAMERA_BLOCK names).
    void open(const std::string& name = default_block_name());
    void close();
    void send_frame(const kvn_output_frame& frame) override;

    // The camera size of the block (4096 x 4096 until a valid size is read).
    std::pair<int, int> camera_size() const { return camera_size_; }
    const SharedFrameBuffer& memory() const { return memory_; }
    static std::string default_block_name();

private:
    const unsigned char* scale_and_read(GLuint source, int width, int height);
    void ensure_target(int width, int height);
    void delete_gl_objects();

    kvn_render_services& services_;
    kvn_camera_frame_sink* frames_;
    SharedFrameBuffer memory_;
    std::pair<int, int> camera_size_{unset_size, unset_size};
    // The registry's size as read, which the readback takes.
    int read_width_ = 0;
    int read_height_ = 0;
    kvn_pixel_pack_reader reader_;
    GLuint source_framebuffer_ = 0;
    GLuint target_framebuffer_ = 0;
    GLuint target_texture_ = 0;
    int target_width_ = 0;
    int target_height_ = 0;
};
