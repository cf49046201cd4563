// kvn_output_sink: a receiver of the master output's finished frames (the
// virtual camera memory, network senders, the recorder, the frame grab).
// Each sink is built by its own subsystem and registers itself with the
// master output (kvn_render::add_output_sink); the master output hands it
// every frame while /media/virtual/ open is set, after the mapped output
// was drawn, in registration order.
//
// Who calls: the GUI thread, inside the master output's draw, with the
// program's GL context current and the window framebuffer bound. A sink
// that needs the pixels reads them itself (asynchronously, never waiting
// for the graphics card) and must not keep the texture names past the
// call: both textures may return to the pool at the next frame.
#pragma once
#include <GL/glew.h>

#include <cstdint>

struct kvn_output_frame {
    GLuint final_texture = 0;   // the composed output after the final effect
    GLuint mapped_texture = 0;  // the mapped output drawn by the keystone editor
    int width = 0;              // render size in pixels
    int height = 0;
    std::int32_t frame_number = 0;  // the shell's rendered-frame counter
};

class kvn_output_sink {
public:
    virtual ~kvn_output_sink() = default;
    // One frame; exceptions propagate to the caller of the master output's draw.
    virtual void send_frame(const kvn_output_frame& frame) = 0;
};
