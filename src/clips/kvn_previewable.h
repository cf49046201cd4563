// kvn_previewable: a show object's picture of what it currently shows, as a
// texture that the owner renders its output into on demand at the size the
// caller asks for. Panels draw it small, mapping elements use it at the
// output's render size, remote clients get it as a JPEG image.
//
// The owner (clip, layer, track, patch, master output) derives from it
// beside its widget base and implements update_preview by calling
// render_preview with its own source texture; layer and track wrap the
// drawing in their preview shader through apply_preview_shading. Code that
// holds only a widget reaches the preview by a run-time cast.
//
// Every preview renders through one framebuffer object shared by all
// instances; it lives from the first instance (or, without GL, the first
// render) to the last. Preview textures come from the texture pool (kept,
// GL_RGBA8) and stay with their object until a size change or a release.
//
// Threads: GUI thread only (it owns the GL context).
#pragma once
#include <GL/glew.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

class FramebufferObject;
class kvn_osc_received_message;
struct FIMEMORY;

// A preview size: a negative width mirrors the picture left to right, a
// negative height turns it upside down.
struct kvn_preview_size {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

inline constexpr kvn_preview_size kvn_default_preview_size{128, 128};

class kvn_previewable {
public:
    kvn_previewable();
    virtual ~kvn_previewable();
    kvn_previewable(const kvn_previewable&) = delete;
    kvn_previewable& operator=(const kvn_previewable&) = delete;

    // The owner renders its current picture through render_preview.
    virtual void update_preview(kvn_preview_size size, bool with_shading) = 0;
    // Binds GL_TEXTURE_2D to what get_preview_texture answers.
    virtual void bind_preview_texture();
    // Around the drawing of the source picture: true before, false after.
    // Nothing here; owners with a preview shader switch it on and off.
    virtual void apply_preview_shading(bool begin);

    // True when the texture is real (not 0, not the shared black texture).
    bool has_preview_texture() const;
    // Without a size the shared black texture (nothing acquired); otherwise
    // the preview texture, acquired from the pool when there is none.
    GLuint get_preview_texture();
    // Back to the pool; the next get or render acquires a new one.
    void release_preview_texture();

    // Draws source over the whole preview at size. A source that is not a
    // real texture, or a zero width or height, draws nothing.
    void render_preview(GLuint source, kvn_preview_size size, bool with_shading);
    void render_preview_default(GLuint source, bool with_shading);
    void update_preview_default();

    // JPEG of the preview texture as it is (nothing is rendered first);
    // empty without a size. The bytes belong to this object and stay valid
    // until its next encode or send, or its destruction.
    std::span<const std::uint8_t> encode_preview_image();
    // Renders a 128 x 128 preview and sends it as a JPEG blob in a reply
    // to message; nothing without an OSC reply sender or when the owner
    // had nothing to render.
    void send_preview_image(const kvn_osc_received_message& message, std::string id);

    // The stored size (absolute values); 0 x 0 until the first render.
    int preview_width() const { return width_; }
    int preview_height() const { return height_; }

    // The framebuffer every preview renders through; null while no
    // instance lives.
    static FramebufferObject* shared_preview_framebuffer();

private:
    void draw_into_preview(GLuint source, bool mirror_x, bool mirror_y, bool with_shading);
    // The current preview as a JPEG in image memory (replacing what it held).
    std::span<const std::uint8_t> encode_into_image_memory();
    void close_image_memory();

    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    GLuint texture_ = 0;
    FIMEMORY* image_memory_ = nullptr;
};

// True for a texture name that stands for a picture: neither 0 nor the
// shared black texture.
bool is_real_preview_texture(GLuint texture);
