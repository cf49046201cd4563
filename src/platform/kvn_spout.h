// The texture-sharing library as the program uses it: a library object per
// sender, which creates one named sender of a size, sends a GL texture
// through it, names the senders known on the machine by index, and
// releases its sender.
//
// Backends: kvn_spout_null_library (this system has no such library:
// creating a sender reports so) and, in tests, a fake. Failures throw
// kvn_platform_unavailable or std::runtime_error with the reason.
//
// GUI thread only, with the program's GL context current.
#pragma once
#include <GL/glew.h>

#include <memory>
#include <optional>
#include <string>

class kvn_spout_library {
public:
    // Releases the sender and the object.
    virtual ~kvn_spout_library() = default;
    // Creates this object's sender; throws when it cannot.
    virtual void create_sender(const std::string& name, int width, int height, unsigned format) = 0;
    // Sends the texture (target, width x height) through this object's
    // sender; inverted turns it upside down on the way; host_framebuffer
    // is the framebuffer to bind again afterwards. Throws on failure.
    virtual void send_texture(GLuint texture, GLenum target, int width, int height, bool inverted,
                              GLuint host_framebuffer) = 0;
    // The name of sender index in the machine-wide list (at most 256
    // bytes); none past its end.
    virtual std::optional<std::string> sender_name(int index) = 0;
    // Releases this object's sender (nothing without one).
    virtual void release_sender() noexcept = 0;
};

// Makes library objects: one per sender.
class kvn_spout_runtime {
public:
    virtual ~kvn_spout_runtime() = default;
    // A new library object; throws when there is no library.
    virtual std::unique_ptr<kvn_spout_library> create_library() = 0;
};
